#include <unistd.h>

#include <QApplication>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPixmap>
#include <QSocketNotifier>
#include <QTimer>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/connection_memory.h"
#include "app/core/restore_at_exit.h"
#include "app/core/spooler_port_guard.h"
#include "app/main_window.h"
#include "app/tool_windows.h"
#include "app/ui_port_alerts.h"
#include "app/window_icon.h"
#include "platform/linux/linux_platform.h"
#include "platform/linux/spooler_linux.h"
#include "port/byte_trace.h"
#include "port/printer_port.h"
#include "preview/label_files.h"
#include "ui/responsive_clock.h"
#include "ui/services.h"
#include "ui/stored_settings.h"

using namespace tagwright;

namespace {

QtMessageHandler qtHandler = nullptr;

// --render prints nothing when all goes well: Qt's note that it picked a
// runtime folder of its own is no concern of a drawing run.
void RenderMessages(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if (type == QtWarningMsg && message.startsWith(QStringLiteral("QStandardPaths: XDG_RUNTIME_DIR"))) return;
  if (qtHandler)
    qtHandler(type, context, message);
  else
    std::fprintf(stderr, "%s\n", qPrintable(message));
}

}  // namespace

int main(int argc, char** argv) {
  // The options are read before the display is opened, so that --help and
  // --version work without one.
  // Kept as bytes: a device path need not be text in any encoding.
  std::vector<std::string> arguments(argv, argv + argc);
  CommandLineOptions options;
  QString error;
  if (!ParseCommandLine(arguments, options, error, StoredConnection)) {
    std::fprintf(stderr, "tagwright: %s\n", ToArgument(error).c_str());
    return 2;
  }
  if (options.showHelp) {
    std::printf("%s", qPrintable(options.helpText));
    return 0;
  }
  if (options.showVersion) {
    std::printf("tagwright %s\n", PROGRAM_VERSION);
    return 0;
  }

  if (!options.renderFile.isEmpty()) {
    // Drawing needs fonts but no screen: it works without a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    qtHandler = qInstallMessageHandler(RenderMessages);
    QGuiApplication renderApp(argc, argv);
    std::string errors;
    const int status = RenderCommandFile(options.renderFile, options.renderFolder, errors);
    std::fputs(errors.c_str(), stderr);
    return status;
  }

  // The trace file is made before the display is opened, so that a wrong
  // path is reported on any terminal.
  std::FILE* traceFile = nullptr;
  if (!options.traceFile.isEmpty()) {
    traceFile = options.traceFile == QStringLiteral("-")
                    ? stderr
                    : linux_platform::OpenPrivateFile(ToArgument(options.traceFile));
    if (!traceFile) {
      const int error = errno;
      std::fprintf(stderr, "tagwright: cannot write the trace to %s: %s\n", ToArgument(options.traceFile).c_str(),
                   error == ENXIO ? "it is a pipe that nobody reads (start its reader first)" : std::strerror(error));
      return 1;
    }
  }

  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Tagwright"));
  QApplication::setApplicationVersion(QString::fromLatin1(PROGRAM_VERSION));
  // Lets the desktop match the windows to the installed desktop entry and its icon.
  QGuiApplication::setDesktopFileName(QStringLiteral("org.tagwright.Tagwright"));
  SetWindowIconWhenShown(QStringLiteral(":/tagwright/tagwright.png"));

  if (!linux_platform::PrepareProcessForSockets()) {
    ui::Messages().Show(nullptr, QStringLiteral("Tagwright cannot prepare its network connections and will close."),
                        ui::APPLICATION_NAME, ui::MessageIcon::Error);
    return 1;
  }

  linux_platform::LinuxPlatform platform;
  // Waits on the printer keep the windows painted.
  ui::ResponsiveClock clock;
  platform.SetClock(&clock);
  for (const auto& [name, device] : options.portOverrides) platform.Names().SetOverride(name, device);
  // Ctrl+C, a terminal that closes and kill give the queues back too: the
  // handler only wakes the event loop below, which restores and quits.
  const int quitSignals = linux_platform::InstallQuitSignals();

  // The spooler's queues that earlier runs left on the null device (killed,
  // or crashed) go back to their devices before anything else happens.
  linux_platform::CupsSpooler spooler(SystemClock());
  linux_platform::FileSpoolerJournal journal(linux_platform::FileSpoolerJournal::DefaultFolder());
  linux_platform::LinuxPortDeviceNames deviceNames(platform.Names());
  RecoverSpoolerJournals(spooler, journal, deviceNames);
  SpoolerPortGuard guard(spooler, journal, deviceNames);
  RestoreAtExit restoreAtExit(guard);

  UiPortAlerts alerts;
  PrinterPort port(platform.Get(), alerts);
  std::unique_ptr<JsonLineTrace> trace;
  if (traceFile) {
    trace = std::make_unique<JsonLineTrace>(
        traceFile, SystemClock(),
        options.traceFile == QStringLiteral("-") ? std::string("standard error") : ToArgument(options.traceFile));
    port.SetTraceSink(trace.get());
  }

  ui::SetStoredValuesIgnored(options.useDefaults);
  ToolWindowTable tools;
  RegisterToolWindows(tools, port);
  MainWindow window(
      port, tools, &guard, [&platform](const std::string& name) { return platform.Names().DeviceFor(name); },
      options.preset);
  window.SetOpenedHandler(StoreConnection);
  window.SetDeviceDescriber([](const std::string& device) {
    return DeviceDescription{::access(device.c_str(), F_OK) == 0, linux_platform::SerialDeviceName(device)};
  });
  window.SetPortRescan([&platform] { platform.Names().Rescan(); });
  // Serial adapters plugged in or out show in the COM list.
  linux_platform::SerialHotplugMonitor hotplug;
  std::unique_ptr<QSocketNotifier> hotplugNotifier;
  if (hotplug.Fd() >= 0) {
    hotplugNotifier = std::make_unique<QSocketNotifier>(hotplug.Fd(), QSocketNotifier::Read);
    QObject::connect(hotplugNotifier.get(), &QSocketNotifier::activated, &window, [&] {
      if (hotplug.TakeEvents()) window.RefreshPortList();
    });
  }
  if (!options.screenshotFile.isEmpty()) {
    window.show();
    QApplication::processEvents();
    return window.grab().save(options.screenshotFile) ? 0 : 1;
  }
  int quitCode = 0;
  std::unique_ptr<QSocketNotifier> quitNotifier;
  if (quitSignals >= 0) {
    quitNotifier = std::make_unique<QSocketNotifier>(quitSignals, QSocketNotifier::Read);
    QObject::connect(quitNotifier.get(), &QSocketNotifier::activated, [&] {
      const int signal = linux_platform::TakeQuitSignal(quitSignals);
      if (signal == 0) return;
      guard.Restore();
      quitCode = 128 + signal;
      // Leaves every event loop, the tool windows' and message boxes' too.
      QCoreApplication::exit(quitCode);
    });
  }
  if (options.connectAtStart) QTimer::singleShot(0, &window, &MainWindow::Connect);
  window.exec();
  return quitCode;
}

// The same job run from a window and from tagwright-cli puts the same bytes
// on the wire: each row drives the window against one virtual printer and
// the command line against another, and compares what each printer
// received, connection by connection.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <functional>

#include "calibration/calibration_manager.h"
#include "calibration/printer_status_window.h"
#include "calibration/sensing_page.h"
#include "calibration/status_page.h"
#include "cli_runner.h"
#include "download/file_transfer_window.h"
#include "download/pcx_downloader_window.h"
#include "e2e_fixture.h"
#include "rfid/rfid_config_window.h"
#include "rfid/rfid_read_window.h"
#include "window_driver.h"

namespace tagwright {
namespace {

using test::WindowDriver;

// Since 131 is odd, 256 bytes in a row within a block of 4096 take every value once. The term i /
// 4096 shifts each block by one, so byte 0 is 0 and byte 4096 is 1. A block that is sent twice,
// left out or swapped therefore changes the stream.
std::string Pattern(size_t size) {
  std::string s(size, '\0');
  for (size_t i = 0; i < size; ++i) s[i] = static_cast<char>((i * 131 + i / 4096) & 0xFF);
  return s;
}

// The window function and the args must describe the same job, since the test compares nothing but
// the bytes the two printers received.
struct ParityCase {
  std::string name;
  bool serial;
  // Drives the window on the connected port; files go in folder.
  std::function<void(PrinterPort& port, ui::RecordingServices& services, const QString& folder)> window;
  // The subcommand's words; "{folder}" stands for the folder.
  std::vector<std::string> args;
  // Both printers are started from these options, so a difference on the wire cannot come from a
  // different printer state.
  test::VirtualPrinterOptions printer;
};

// The QFile is local, so it is closed and flushed on return, before the window or the program
// reads the file.
QString WriteFile(const QString& folder, const QString& name, const std::string& bytes) {
  QFile file(folder + "/" + name);
  EXPECT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(bytes.data(), static_cast<qint64>(bytes.size()));
  return file.fileName();
}

class CliWindowParity : public EndToEndTest, public ::testing::WithParamInterface<ParityCase> {
 protected:
  // What the printer received: one entry a connection (the pty is one),
  // its size and a checksum of its bytes, so that a difference reads short.
  static std::vector<std::string> Wire(const test::VirtualPrinter& printer) {
    std::vector<std::string> out;
    for (const auto& [conn, bytes] : printer.ReadLog().received) {
      // Each byte is xored in and the sum multiplied, so the result depends on the order of the
      // bytes as well as their values. Unsigned overflow wraps by definition, and the start value
      // only has to be the same for both printers.
      uint64_t hash = 1469598103934665603ULL;
      for (unsigned char c : bytes) hash = (hash ^ c) * 1099511628211ULL;
      std::string head = bytes.substr(0, 12);
      // Control and non-ASCII bytes become dots so that a failure message stays readable; the
      // checksum above has already used the real bytes.
      for (char& c : head)
        if (static_cast<unsigned char>(c) < 32 || static_cast<unsigned char>(c) > 126) c = '.';
      out.push_back(std::to_string(bytes.size()) + " bytes " + head + " #" + std::to_string(hash % 100000));
    }
    return out;
  }
  // Waits until the printer has taken everything in (its log no longer
  // grows for a while, within a bound), then stops it.
  static void Settle(test::VirtualPrinter& printer) {
    // No real byte count equals this value, so the first pass can never end the loop. Two equal
    // counts about 100 ms apart are needed, and 50 passes bound the wait to about 5 seconds. A
    // printer that got nothing ends it on the second pass.
    size_t last = static_cast<size_t>(-1);
    for (int i = 0; i < 50; ++i) {
      size_t now = 0;
      for (const auto& [conn, bytes] : printer.ReadLog().received) now += bytes.size();
      if (now == last) break;
      last = now;
      SystemClock().SleepMs(100);
    }
    printer.Stop();
  }
  QTemporaryDir folder;
};

TEST_P(CliWindowParity, SendsWhatTheWindowSends) {
  const ParityCase& c = GetParam();
  if (c.serial)
    ConnectSerial(c.printer);
  else
    ConnectEthernet(c.printer);
  c.window(*port, services, folder.path());
  // The port is closed first, so the window's side can add nothing more while Settle() waits for
  // the count to stand still.
  port->Close();
  Settle(*vp);
  const std::vector<std::string> fromWindow = Wire(*vp);

  // The copy always gets a pseudo-terminal because a serial row needs its path below; Ethernet
  // rows use the port number instead.
  test::VirtualPrinterOptions options = c.printer;
  options.pty = true;
  test::VirtualPrinter other(options);
  std::string error;
  ASSERT_TRUE(other.Start(&error)) << error;
  std::vector<std::string> args;
  if (c.serial)
    args = {"--serial", other.PtyPath()};
  else
    args = {"--ethernet", "127.0.0.1:" + std::to_string(other.Port())};
  for (std::string a : c.args) {
    // The 8 is the length of "{folder}", and only the first one in a word is replaced. The loop
    // works on a copy of the word, so the shared table keeps its placeholder.
    if (const size_t at = a.find("{folder}"); at != std::string::npos) a.replace(at, 8, folder.path().toStdString());
    args.push_back(a);
  }
  // The values go by position: args, input, stderrOnTerminal, when, then and limitMs. A new field
  // put among them in CliRun would shift them. The env is left out and so empty, which keeps this
  // process's environment.
  const test::CliResult r = test::RunCli(test::CliRun{args, {}, false, {}, {}, 60000});
  EXPECT_EQ(r.status, 0) << r.err;
  Settle(other);
  EXPECT_EQ(Wire(other), fromWindow);
  // Without this, two printers that both received nothing would compare equal and the row would
  // pass.
  EXPECT_FALSE(fromWindow.empty());
}

// At 5096 bytes the file runs past the first 4096-byte block of the pattern and ends in a partial
// one.
const std::string FILE_BYTES = Pattern(4096 + 1000);

// The path is queued as the answer before "..." is pressed, so that it is there when the window
// asks for a file. The file stays in the folder under the name the table's args use, and the
// program reads the same one afterwards.
void WindowSend(PrinterPort& port, ui::RecordingServices& services, const QString& folder) {
  FileTransferWindow w(port);
  services.files.answers.push_back(WriteFile(folder, "data.bin", FILE_BYTES));
  WindowDriver::Press(w, "...");
  WindowDriver::Press(w, "DownLoad");
}

// The file begins with a real PCX image and goes on with 6000 bytes of pattern, which makes the
// transfer longer while the start is still a PCX header.
void WindowImageStore(PrinterPort& port, ui::RecordingServices& services, const QString& folder) {
  PcxDownloaderWindow w(port);
  QFile fixture(QStringLiteral(PCX_FIXTURE_DIR "/palette_8bit.pcx"));
  EXPECT_TRUE(fixture.open(QIODevice::ReadOnly));
  const QByteArray bytes = fixture.readAll();
  services.files.answers.push_back(
      WriteFile(folder, "logo.pcx", std::string(bytes.constData(), static_cast<size_t>(bytes.size())) + Pattern(6000)));
  WindowDriver::Press(w, "...");
  WindowDriver::Press(w, "DownLoad");
}

void WindowDeleteAllImages(PrinterPort& port, ui::RecordingServices&, const QString&) {
  PcxDownloaderWindow w(port);
  WindowDriver::Press(w, "Delete All Images");
}

// Every page of the status window the connection allows, in its tab order.
void WindowStatus(PrinterPort& port, ui::RecordingServices&, const QString&) {
  // The order of the presses matters, because the checksum in Wire() changes when the same
  // commands arrive in another order. The ^ee page is pressed on a serial connection only, so the
  // two status rows expect different traffic.
  PrinterStatusWindow w(port);
  WindowDriver::Press(*w.Page(PrinterStatusWindow::CP_PAGE), "^CP Command Test");
  WindowDriver::Press(*w.Page(PrinterStatusWindow::CU_PAGE), "^CU Command Test");
  if (port.GetKind() == PortKind::Serial)
    WindowDriver::Press(*w.Page(PrinterStatusWindow::EE_PAGE), "^ee Command Test");
  WindowDriver::Press(*w.Page(PrinterStatusWindow::CPS_PAGE), "CPS Command Test");
}

// The typed 5 matches "--length 5" in the table. The window's media choice is left as it starts,
// while the program is told "gap" outright, so the row also relies on that being the window's
// initial choice.
void WindowMeasure(PrinterPort& port, ui::RecordingServices&, const QString&) {
  CalibrationManager w(port);
  WindowDriver::Type(*w.Sensing(), "Label Length : (mm)", "5");
  WindowDriver::Press(*w.Sensing(), "Check Sensing Value");
}

void WindowCancelCalibration(PrinterPort& port, ui::RecordingServices&, const QString&) {
  CalibrationManager w(port);
  WindowDriver::Press(*w.Sensing(), "Cancel Calibration");
}

void WindowRfidConfig(PrinterPort& port, ui::RecordingServices&, const QString&) {
  RfidConfigWindow w(port);
  WindowDriver::Press(w, "Get");
}

void WindowRfidRead(PrinterPort& port, ui::RecordingServices&, const QString&) {
  RfidReadWindow w(port);
  WindowDriver::Press(w, "Read");
}

// The bool of each row selects the connection, and the Tcp or Pty in its name has to agree with it
// by hand. StatusPty adds --json, which also checks that the output format does not change what is
// sent. The last {} leaves the virtual printer at its default options.
INSTANTIATE_TEST_SUITE_P(
    Table, CliWindowParity,
    ::testing::Values(
        ParityCase{"SendTcp", false, WindowSend, {"send", "{folder}/data.bin"}, {}},
        ParityCase{"SendPty", true, WindowSend, {"send", "{folder}/data.bin"}, {}},
        ParityCase{"ImageStoreTcp", false, WindowImageStore, {"image", "store", "{folder}/logo.pcx"}, {}},
        ParityCase{"ImageStorePty", true, WindowImageStore, {"image", "store", "{folder}/logo.pcx"}, {}},
        ParityCase{"DeleteAllImagesTcp", false, WindowDeleteAllImages, {"image", "delete", "--all"}, {}},
        ParityCase{"StatusTcp", false, WindowStatus, {"status"}, {}},
        ParityCase{"StatusPty", true, WindowStatus, {"status", "--json"}, {}},
        ParityCase{"MeasurePty", true, WindowMeasure, {"calibrate", "measure", "--media", "gap", "--length", "5"}, {}},
        ParityCase{"CancelCalibrationPty", true, WindowCancelCalibration, {"calibrate", "cancel"}, {}},
        ParityCase{"RfidConfigTcp", false, WindowRfidConfig, {"rfid", "config", "get"}, {}},
        ParityCase{"RfidReadTcp", false, WindowRfidRead, {"rfid", "read"}, {}}),
    [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace tagwright

/*
 * Turns the raw bytes of the program's arguments into a CommandLineOptions, checking each value so
 * that main can act on the result before it opens a display. Arguments become text one byte to one
 * character, pass through Qt's parser, and go back to bytes where a device path, host or file name
 * needs them. The checks run in a fixed order and stop at the first error, with a message in error
 * and options only partly filled. The window's preset starts from the stored connection or the
 * defaults, and the interface options then overwrite single fields of it.
 */
#include "app/command_line.h"

#include <QCommandLineParser>
#include <QFile>
#include <QRegularExpression>
#include <optional>

#include "platform/network_address.h"

namespace tagwright {

namespace {

// Exact, case-sensitive match; -1 when the value is not listed, which the callers turn into an
// error.
int IndexOf(const QStringList& list, const QString& value) { return static_cast<int>(list.indexOf(value)); }

// Anchored at both ends of the whole text: "$" alone would also match
// before a final line feed.
QRegularExpression Whole(const QString& pattern) {
  // The anchors enclose the pattern as a group, so they hold for each alternative in it and not
  // just the outer two.
  return QRegularExpression(QRegularExpression::anchoredPattern(pattern));
}

}  // namespace

QString FromArgument(const std::string& bytes) {
  // Latin-1 maps bytes 0 to 255 onto U+0000 to U+00FF, so no byte can be invalid: 0xC3 becomes
  // U+00C3. Decoding as UTF-8 would replace malformed bytes and lose a device path.
  return QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

// Reverses FromArgument. Characters above U+00FF have no byte here, and main prints error through
// this method, so the messages below have to stay within Latin-1.
std::string ToArgument(const QString& text) {
  const QByteArray bytes = text.toLatin1();
  return std::string(bytes.constData(), static_cast<size_t>(bytes.size()));
}

bool ParseCommandLine(const std::vector<std::string>& argumentBytes, CommandLineOptions& options, QString& error,
                      const std::function<MainWindowPreset()>& stored) {
  QStringList arguments;
  for (const std::string& a : argumentBytes) arguments << FromArgument(a);
  QCommandLineParser parser;
  parser.setApplicationDescription(QStringLiteral("Tagwright: set up, calibrate and test thermal label printers."));
  QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")}, QStringLiteral("Show this help."));
  QCommandLineOption version({QStringLiteral("v"), QStringLiteral("version")}, QStringLiteral("Show the version."));
  QCommandLineOption port(QStringLiteral("port"),
                          QStringLiteral("Map a port name to a device, e.g. COM1:=/dev/ttyUSB3 or LPT1:=/dev/lp1. "
                                         "May be given more than once."),
                          QStringLiteral("NAME=DEVICE"));
  QCommandLineOption serial(QStringLiteral("serial"),
                            QStringLiteral("Open preset to the serial port NAME (COM1: to COM10:)."),
                            QStringLiteral("NAME"));
  QCommandLineOption baud(QStringLiteral("baud"), QStringLiteral("Serial speed: 9600, 19200, 38400, 57600 or 115200."),
                          QStringLiteral("RATE"));
  QCommandLineOption parallel(QStringLiteral("parallel"),
                              QStringLiteral("Open preset to the parallel port NAME (LPT1: to LPT4:)."),
                              QStringLiteral("NAME"));
  QCommandLineOption usb(QStringLiteral("usb"), QStringLiteral("Open preset to USB."));
  QCommandLineOption ethernet(
      QStringLiteral("ethernet"),
      QStringLiteral("Open preset to Ethernet at ADDRESS:PORT: an IPv4 address, an IPv6 address in "
                     "brackets or a host name, e.g. [::1]:9100."),
      QStringLiteral("ADDRESS:PORT"));
  QCommandLineOption defaults(QStringLiteral("defaults"),
                              QStringLiteral("Open with the default settings rather than those of the last "
                                             "connection, and start every window from its defaults."));
  QCommandLineOption connect(QStringLiteral("connect"), QStringLiteral("Press Connect as soon as the window opens."));
  QCommandLineOption screenshot(QStringLiteral("screenshot"),
                                QStringLiteral("Save a picture of the main window to FILE (PNG) and quit."),
                                QStringLiteral("FILE"));
  QCommandLineOption render(QStringLiteral("render"),
                            QStringLiteral("Draw the labels of the command file FILE to PNG files (label-1.png, ...) "
                                           "in the folder given by --output, and quit. Needs no display."),
                            QStringLiteral("FILE"));
  QCommandLineOption output(QStringLiteral("output"), QStringLiteral("The folder --render writes to."),
                            QStringLiteral("DIR"));
  QCommandLineOption trace(QStringLiteral("trace"),
                           QStringLiteral("Write every byte sent to and received from the printer to FILE, one JSON "
                                          "line per transfer (- for standard error). The trace holds whatever was "
                                          "sent, RFID passwords included."),
                           QStringLiteral("FILE"));
  parser.addOptions({help, version, port, serial, baud, parallel, usb, ethernet, defaults, connect, screenshot, trace,
                     render, output});

  // Only parses: unlike process(), it neither exits nor prints, and it needs no application
  // object, which main creates later. Help and version are therefore plain options that main
  // answers.
  if (!parser.parse(arguments)) {
    error = parser.errorText();
    return false;
  }
  // Without an application object Qt leaves this placeholder in the usage line.
  options.helpText = parser.helpText().replace(QStringLiteral("<executable_name>"), QStringLiteral("tagwright"));
  options.showHelp = parser.isSet(help);
  options.showVersion = parser.isSet(version);
  options.connectAtStart = parser.isSet(connect);
  // File names reach Qt in the file system's own encoding.
  auto fileName = [](const QString& argument) {
    // First back to the original bytes, then decoded as a file name; the Latin-1 text itself would
    // name another file as soon as a byte is above 127.
    return QFile::decodeName(QByteArray::fromStdString(ToArgument(argument)));
  };
  options.screenshotFile = fileName(parser.value(screenshot));
  // The inequality catches one option given without the other. Empty values are refused too,
  // because main recognises a drawing run by a renderFile that is not empty and would otherwise go
  // on to open the window.
  if (parser.isSet(render) != parser.isSet(output) ||
      (parser.isSet(render) && (parser.value(render).isEmpty() || parser.value(output).isEmpty()))) {
    error = QStringLiteral("--render FILE and --output DIR go together.");
    return false;
  }
  options.renderFile = fileName(parser.value(render));
  options.renderFolder = fileName(parser.value(output));
  options.traceFile = parser.value(trace);
  // An empty name means no trace to main, so an explicit but empty --trace has to be refused here.
  if (parser.isSet(trace) && options.traceFile.isEmpty()) {
    error = QStringLiteral("--trace wants a file name, or - for standard error.");
    return false;
  }
  if (!parser.positionalArguments().isEmpty()) {
    error = QStringLiteral("Unexpected argument: %1").arg(parser.positionalArguments().first());
    return false;
  }

  // Case and the colon both count: "COM10:" matches, "com1:", "COM0:" and "COM1" do not.
  static const QRegularExpression portName = Whole(QStringLiteral("(COM([1-9]|10)|LPT[1-4]):"));
  for (const QString& mapping : parser.values(port)) {
    // Splits at the first equals sign, so the device may contain more: "COM1:=/dev/a=b" gives
    // "COM1:" and "/dev/a=b". Without any sign eq is -1 and the test below refuses the mapping.
    int eq = static_cast<int>(mapping.indexOf(QLatin1Char('=')));
    QString name = mapping.left(eq);
    QString device = mapping.mid(eq + 1);
    if (eq <= 0 || device.isEmpty() || !portName.match(name).hasMatch()) {
      error = QStringLiteral("--port wants NAME=DEVICE with NAME one of COM1: to COM10:, LPT1: to LPT4:, not '%1'")
                  .arg(mapping);
      return false;
    }
    options.portOverrides.emplace_back(ToArgument(name), ToArgument(device));
  }

  // Counts kinds of interface, not occurrences: --serial given twice counts once, and value()
  // returns the last one. --baud is left out because it selects no interface.
  int interfaces = (parser.isSet(serial) ? 1 : 0) + (parser.isSet(parallel) ? 1 : 0) + (parser.isSet(usb) ? 1 : 0) +
                   (parser.isSet(ethernet) ? 1 : 0);
  if (interfaces > 1) {
    error = QStringLiteral("Choose one of --serial, --parallel, --usb and --ethernet.");
    return false;
  }
  options.useDefaults = parser.isSet(defaults);
  MainWindowPreset& preset = options.preset;
  // main sets the stored-values switch only after parsing, so --defaults has to be honoured here
  // by not calling stored at all. An empty stored function also gives the defaults.
  preset = options.useDefaults || !stored ? MainWindowPreset{} : stored();
  if (parser.isSet(serial)) {
    QStringList coms;
    // Built in ascending order, so the index is the port number less one: "COM3:" gives 2.
    for (int i = 1; i <= 10; ++i) coms << QStringLiteral("COM%1:").arg(i);
    int index = IndexOf(coms, parser.value(serial));
    if (index < 0) {
      error = QStringLiteral("--serial wants one of COM1: to COM10:.");
      return false;
    }
    // The choices 0 to 3 are serial, parallel, USB and Ethernet, the same order as INTERFACES in
    // connection_memory.cpp; the two must change together.
    preset.interfaceChoice = 0;
    preset.comIndex = index;
  }
  // Sets the speed alone. With a stored Ethernet connection and just --baud, the window still
  // opens preset to Ethernet.
  if (parser.isSet(baud)) {
    // Positions must agree with BAUD_RATES in connection_memory.cpp, which reads and writes the
    // same field: "38400" is 2 in both.
    int index = IndexOf({"9600", "19200", "38400", "57600", "115200"}, parser.value(baud));
    if (index < 0) {
      error = QStringLiteral("--baud wants 9600, 19200, 38400, 57600 or 115200.");
      return false;
    }
    preset.baudIndex = index;
  }
  if (parser.isSet(parallel)) {
    int index = IndexOf({"LPT1:", "LPT2:", "LPT3:", "LPT4:"}, parser.value(parallel));
    if (index < 0) {
      error = QStringLiteral("--parallel wants one of LPT1: to LPT4:.");
      return false;
    }
    preset.interfaceChoice = 1;
    preset.lptIndex = index;
  }
  if (parser.isSet(usb)) preset.interfaceChoice = 2;
  if (parser.isSet(ethernet)) {
    // Host and port are taken from one parsed result, so a refused address changes neither preset
    // field.
    const std::optional<NetworkTarget> target = ParseNetworkTarget(ToArgument(parser.value(ethernet)));
    if (!target) {
      error = QStringLiteral("--ethernet wants ADDRESS:PORT, e.g. 127.0.0.1:9100, [::1]:9100 or localhost:9100.");
      return false;
    }
    preset.interfaceChoice = 3;
    preset.address = target->host;
    preset.tcpPort = target->port;
  }
  return true;
}

}  // namespace tagwright

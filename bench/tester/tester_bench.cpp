// The tester with large texts, on the offscreen platform. Each budget is an
// overhead over a floor timed in the same run:
// - Load and show a 16 MB text of short command lines: within 2 s beyond
//   reading the file's bytes;
// - Load and show a 1 MB text that is one line: within 1 s beyond reading;
// - a keystroke (the key and the repaint after it) with the 16 MB text
//   loaded: within 5 ms beyond the same keystroke in an empty tester,
//   judged on the 99th percentile (the maximum is printed too);
// - the peak memory that the 16 MB Load adds: within 10 times the text.
// The program exits 1 when a budget is missed.
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTextCursor>
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "doubles/fake_platform.h"
#include "doubles/recording_services.h"
#include "tester/tester_window.h"

namespace {

using namespace tagwright;

constexpr qint64 BIG = TesterWindow::MAX_LOAD_BYTES;
constexpr qint64 ONE_LINE = 1024 * 1024;

// Writes a file of whole command lines up to size bytes, a piece at a time
// so that making it does not raise the peak memory measured later.
void WriteCommandLines(const QString& path, qint64 size) {
  static const char* LINES[] = {"T100,100,3,1,1,0,0,N,N,'Printer Setting Test'\r\n",
                                "B1100,100,0,2,7,100,0,1,'123456789'\r\n", "BD100,100,800,120,O\r\n",
                                "V20,20,U,35,35,1,N,N,N,0,L,0,'VARNELO Label Printer'\r\n", "P1\r\n"};
  std::ofstream out(path.toStdString(), std::ios::binary);
  std::string piece;
  qint64 written = 0;
  for (size_t i = 0;; ++i) {
    const std::string line = LINES[i % 5];
    if (written + static_cast<qint64>(piece.size() + line.size()) > size) break;
    piece += line;
    if (piece.size() > 65536) {
      out << piece;
      written += static_cast<qint64>(piece.size());
      piece.clear();
    }
  }
  out << piece;
}

void WriteOneLine(const QString& path, qint64 size) {
  std::ofstream out(path.toStdString(), std::ios::binary);
  const std::string piece(65536, 'A');
  for (qint64 n = 0; n < size; n += static_cast<qint64>(piece.size())) out << piece;
}

long StatusKb(const char* field) {
  std::ifstream in("/proc/self/status");
  std::string line;
  const std::string prefix = std::string(field) + ":";
  while (std::getline(in, line))
    if (line.rfind(prefix, 0) == 0) return std::stol(line.substr(prefix.size()));
  return -1;
}

// Starts the peak resident size afresh; false where the kernel cannot.
bool ResetPeak() {
  std::ofstream out("/proc/self/clear_refs");
  out << "5";
  out.flush();
  return static_cast<bool>(out);
}

double Settle() {
  QElapsedTimer t;
  t.start();
  QApplication::processEvents();
  return static_cast<double>(t.nsecsElapsed()) / 1e6;
}

double ReadFloorMs(const QString& path) {
  double best = 1e9;
  for (int i = 0; i < 3; ++i) {
    QElapsedTimer t;
    t.start();
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    const QByteArray bytes = file.readAll();
    best = std::min(best, static_cast<double>(t.nsecsElapsed()) / 1e6);
    if (bytes.isEmpty()) return -1;
  }
  return best;
}

// Load through the window's own button, then the layout and paint after it.
double LoadMs(TesterWindow& window, ui::RecordingServices& services, const QString& path) {
  services.files.answers = {path};
  QElapsedTimer t;
  t.start();
  ui::ClickButton(window, QStringLiteral("Load"));
  QApplication::processEvents();
  return static_cast<double>(t.nsecsElapsed()) / 1e6;
}

std::vector<double> KeystrokesMs(TesterWindow& window, int count) {
  auto* box = window.findChild<QPlainTextEdit*>();
  QTextCursor middle(box->document());
  middle.setPosition(box->document()->characterCount() / 2);
  box->setTextCursor(middle);
  box->centerCursor();
  box->setFocus();
  QApplication::processEvents();
  std::vector<double> times;
  for (int i = 0; i < count; ++i) {
    QElapsedTimer t;
    t.start();
    const bool erase = i % 2 == 1;
    QKeyEvent press(QEvent::KeyPress, erase ? Qt::Key_Backspace : Qt::Key_A, Qt::NoModifier,
                    erase ? QString() : QStringLiteral("a"));
    QApplication::sendEvent(box, &press);
    box->repaint();
    QApplication::processEvents();
    times.push_back(static_cast<double>(t.nsecsElapsed()) / 1e6);
  }
  return times;
}

double Percentile(std::vector<double> v, double p) {
  std::sort(v.begin(), v.end());
  return v[static_cast<size_t>(p * static_cast<double>(v.size() - 1))];
}

bool Judge(const char* what, double value, double floor, double budget, const char* unit) {
  const bool ok = value - floor <= budget;
  std::printf("%-40s %10.2f %s (floor %.2f, over floor %.2f, budget %.2f) %s\n", what, value, unit, floor,
              value - floor, budget, ok ? "ok" : "MISSED");
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  QTemporaryDir dir;
  if (!dir.isValid()) return 2;
  const QString big = dir.filePath("big.txt");
  const QString line = dir.filePath("line.txt");
  WriteCommandLines(big, BIG);
  WriteOneLine(line, ONE_LINE);

  ui::RecordingServices services;
  test::FakePrinter printer;
  printer.ConnectSerial();
  bool ok = true;

  // Keystrokes in an empty tester: the floor of the keystroke budget.
  std::vector<double> emptyKeys;
  {
    TesterWindow empty(*printer.port);
    empty.resize(900, 700);
    empty.show();
    Settle();
    emptyKeys = KeystrokesMs(empty, 400);
  }

  TesterWindow window(*printer.port);
  window.resize(900, 700);
  window.show();
  Settle();

  // Memory first, while the process's peak is still its own.
  const bool fresh = ResetPeak();
  const long baseKb = fresh ? StatusKb("VmRSS") : StatusKb("VmHWM");
  const double firstLoad = LoadMs(window, services, big);
  const long peakKb = StatusKb("VmHWM");
  if (window.CommandText().size() != static_cast<size_t>(QFileInfo(big).size()) || !services.messages.messages.empty()) {
    std::fprintf(stderr, "the 16 MB text did not load as it is\n");
    return 2;
  }
  const double textMb = static_cast<double>(QFileInfo(big).size()) / (1024.0 * 1024.0);
  ok &= Judge("peak memory added by the 16 MB Load", static_cast<double>(peakKb - baseKb) / 1024.0, 0,
              10 * textMb, "MB");

  const double bigFloor = ReadFloorMs(big);
  const double bigLoad = std::min(firstLoad, LoadMs(window, services, big));
  ok &= Judge("Load and show 16 MB of short lines", bigLoad, bigFloor, 2000, "ms");

  const std::vector<double> keys = KeystrokesMs(window, 400);
  ok &= Judge("keystroke with 16 MB loaded (p99)", Percentile(keys, 0.99), Percentile(emptyKeys, 0.99), 5, "ms");
  std::printf("%-40s %10.2f ms (empty tester %.2f)\n", "keystroke with 16 MB loaded (max)",
              *std::max_element(keys.begin(), keys.end()), *std::max_element(emptyKeys.begin(), emptyKeys.end()));

  const double lineFloor = ReadFloorMs(line);
  const double lineLoad = LoadMs(window, services, line);
  if (window.CommandText().size() != static_cast<size_t>(ONE_LINE)) {
    std::fprintf(stderr, "the 1 MB line did not load as it is\n");
    return 2;
  }
  ok &= Judge("Load and show a 1 MB single line", lineLoad, lineFloor, 1000, "ms");
  return ok ? 0 : 1;
}

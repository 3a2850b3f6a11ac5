// The tester with large texts, on the offscreen platform, each against a
// floor timed in the same run that does the same work without the program:
// a bare QPlainTextEdit of the same size that is given the same file's text
// and the same keys. Rounds alternate; the program's median is judged in
// floors (the bare editor lays out more than the tester's box, so it is the
// larger part), each budget a little above this machine's figure:
// - Load and show a 16 MB text of short command lines;
// - Load and show a 1 MB text that is one line;
// - a keystroke (the key and the repaint after it) with the 16 MB text
//   loaded, without and with the label preview open (it follows the text
//   at once), and in the middle of the 1 MB line;
// - the peak memory that the 16 MB Load adds, in times the text, for short
//   lines and for one line without any line end (in a window of its own).
// With the preview open the floor is the smaller part: the program's own
// cost (its time less the bare editor's) is judged in milliseconds, and the
// keystroke's whole time against one frame. The box holds a long line as
// blocks of LINE_PIECE_CHARACTERS, so the floor of the keystroke in the 1 MB
// line is a bare editor given the line in blocks of that size (the same
// layout work), and so is the floor of its Load; that keystroke's own cost
// is judged in milliseconds and its whole time against one frame, and the
// bare editor with the line as one paragraph is shown beside them.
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
#include <memory>
#include <string>
#include <vector>

#include "bench_judge.h"
#include "doubles/fake_platform.h"
#include "doubles/recording_services.h"
#include "preview/label_preview_window.h"
#include "tester/tester_text.h"
#include "tester/tester_window.h"

namespace {

using namespace tagwright;

constexpr qint64 BIG = TesterWindow::MAX_LOAD_BYTES;
constexpr qint64 ONE_LINE = 1024 * 1024;
// The budgets on the program's time, in floors.
constexpr double BIG_LOAD_BUDGET = 1.05;
constexpr double LINE_LOAD_BUDGET = 2.3;
constexpr double KEY_BUDGET = 1.3;
constexpr double PREVIEW_KEY_BUDGET_MS = 1.9;  // own cost beyond the bare editor (1.2 to 1.5 ms here)
constexpr double FRAME_MS = 16;
// The floor does the same layout, so the program's own cost is what is left
// of its keystroke, in milliseconds; doubling the box's layout of the block
// misses it.
constexpr double LINE_KEY_BUDGET_MS = 0.5;
constexpr double MEMORY_BUDGET = 8.5;           // the peak the 16 MB Load adds, in times the text
constexpr double ONE_LINE_MEMORY_BUDGET = 4.5;  // the same for 16 MB without a line end (at most 10)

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

// The peak resident size that fn adds, in MB; -1 where it cannot be told.
template <class Fn>
double PeakAddedMb(Fn&& fn) {
  const bool fresh = ResetPeak();
  const long baseKb = fresh ? StatusKb("VmRSS") : StatusKb("VmHWM");
  fn();
  const long peakKb = StatusKb("VmHWM");
  return baseKb < 0 || peakKb < 0 ? -1 : static_cast<double>(peakKb - baseKb) / 1024.0;
}

// The floor of a Load: the file read and given to a bare editor, then the
// layout and paint after it.
// The line without a line end in blocks of the box's size.
QString InPieces(QString text) {
  for (qsizetype at = LINE_PIECE_CHARACTERS; at < text.size(); at += LINE_PIECE_CHARACTERS + 1)
    text.insert(at, QLatin1Char('\n'));
  return text;
}

// The floor of a Load: the file read and given to a bare editor, then the
// layout and paint after it; a line without line ends in the box's pieces.
double BareLoadMs(QPlainTextEdit& bare, const QString& path, bool pieces = false) {
  QElapsedTimer t;
  t.start();
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return -1;
  const QByteArray bytes = file.readAll();
  bare.setPlainText(pieces ? InPieces(QString::fromLatin1(bytes)) : QString::fromLatin1(bytes));
  QApplication::processEvents();
  return static_cast<double>(t.nsecsElapsed()) / 1e6;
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

std::vector<double> KeystrokesMs(QPlainTextEdit* box, int count) {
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

  TesterOpeners openers;
  openers.preview = [](QWidget* parent, ui::CommandTextSource& source) -> QWidget* {
    auto* preview = new LabelPreviewWindow(source, parent);
    preview->SetUpdateDelay(0);
    return preview;
  };
  TesterWindow window(*printer.port, nullptr, openers);
  window.resize(900, 700);
  window.show();
  auto* box = window.findChild<QPlainTextEdit*>();
  // The bare editor lays its text out as the tester's box does.
  QPlainTextEdit bare;
  bare.setFont(box->font());
  bare.setLineWrapMode(box->lineWrapMode());
  bare.setWordWrapMode(box->wordWrapMode());
  bare.resize(box->size());
  bare.show();
  Settle();

  // Memory first, while the process's peak is still its own.
  std::vector<double> bigLoads, bigFloors;
  const double bigAddedMb = PeakAddedMb([&] { bigLoads.push_back(LoadMs(window, services, big)); });
  if (window.CommandText().size() != static_cast<size_t>(QFileInfo(big).size()) ||
      !services.messages.messages.empty()) {
    std::fprintf(stderr, "the 16 MB text did not load as it is\n");
    return 2;
  }
  const double textMb = static_cast<double>(QFileInfo(big).size()) / (1024.0 * 1024.0);
  const double addedTimes = bigAddedMb / textMb;
  const bool memoryOk = addedTimes <= MEMORY_BUDGET;
  std::printf("%-44s %10.2f times the text (budget %.2f) %s\n", "peak memory added by the 16 MB Load", addedTimes,
              MEMORY_BUDGET, memoryOk ? "ok" : "OVER");
  ok = ok && memoryOk;
  {
    const QString longLine = dir.filePath("longline.txt");
    WriteOneLine(longLine, BIG);
    auto lineWindow = std::make_unique<TesterWindow>(*printer.port);
    lineWindow->resize(900, 700);
    lineWindow->show();
    Settle();
    double lineLoadMs = 0;
    const double lineAddedMb = PeakAddedMb([&] { lineLoadMs = LoadMs(*lineWindow, services, longLine); });
    if (lineWindow->CommandText().size() != static_cast<size_t>(BIG) || !services.messages.messages.empty()) {
      std::fprintf(stderr, "the 16 MB line did not load as it is\n");
      return 2;
    }
    const double lineTimes = lineAddedMb / (static_cast<double>(BIG) / (1024.0 * 1024.0));
    const bool lineOk = lineTimes <= ONE_LINE_MEMORY_BUDGET;
    std::printf("%-44s %10.2f times the text (budget %.2f) %s; its Load %.0f ms\n",
                "peak memory added by 16 MB in one line", lineTimes, ONE_LINE_MEMORY_BUDGET, lineOk ? "ok" : "OVER",
                lineLoadMs);
    ok = ok && lineOk;
    lineWindow.reset();
    QFile::remove(longLine);
    Settle();
  }

  for (int r = 0; r < 3; ++r) {
    bigFloors.push_back(BareLoadMs(bare, big));
    bigLoads.push_back(LoadMs(window, services, big));
  }
  ok &= bench::JudgeRatio("Load and show 16 MB of short lines", bench::Median(bigLoads), bench::Median(bigFloors),
                          BIG_LOAD_BUDGET, "ms");

  // The same keys in the middle of the same text, in turn.
  std::vector<double> keys, bareKeys;
  for (int r = 0; r < 8; ++r) {
    for (double ms : KeystrokesMs(box, 50)) keys.push_back(ms);
    for (double ms : KeystrokesMs(&bare, 50)) bareKeys.push_back(ms);
  }
  ok &= bench::JudgeRatio("keystroke with 16 MB loaded (median)", bench::Median(keys), bench::Median(bareKeys),
                          KEY_BUDGET, "ms");
  std::printf("%-44s p99 %.2f ms (bare editor %.2f)\n", "", bench::Percentile(keys, 0.99),
              bench::Percentile(bareKeys, 0.99));

  ui::ClickButton(window, QStringLiteral("Preview"));
  Settle();
  std::vector<double> previewKeys, previewBareKeys;
  for (int r = 0; r < 12; ++r) {
    for (double ms : KeystrokesMs(box, 25)) previewKeys.push_back(ms);
    for (double ms : KeystrokesMs(&bare, 25)) previewBareKeys.push_back(ms);
  }
  ok &= bench::JudgeOwnCost("keystroke, 16 MB and the preview (median)", bench::Median(previewKeys),
                            bench::Median(previewBareKeys), PREVIEW_KEY_BUDGET_MS, "ms");
  ok &= bench::JudgeAtMost("  the same keystroke against one frame", bench::Median(previewKeys), FRAME_MS, "ms");
  std::printf("%-44s 90th percentile %.2f ms\n", "", bench::Percentile(previewKeys, 0.9));
  // Gone, not only closed: a closed preview still follows the text.
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->inherits("tagwright::LabelPreviewWindow")) delete w;
  Settle();

  std::vector<double> lineLoads, lineFloors;
  for (int r = 0; r < 7; ++r) {
    lineFloors.push_back(BareLoadMs(bare, line, true));
    lineLoads.push_back(LoadMs(window, services, line));
  }
  if (window.CommandText().size() != static_cast<size_t>(ONE_LINE)) {
    std::fprintf(stderr, "the 1 MB line did not load as it is\n");
    return 2;
  }
  ok &= bench::JudgeRatio("Load and show a 1 MB single line", bench::Median(lineLoads), bench::Median(lineFloors),
                          LINE_LOAD_BUDGET, "ms");
  // The bare editor with the line as one paragraph, for comparison: it
  // lays the whole line out at every key. The floor is the same line in
  // blocks of the box's size, so that the bare editor lays out as much as
  // the box does.
  const double paragraphLoadMs = BareLoadMs(bare, line);
  std::vector<double> paragraphKeys = KeystrokesMs(&bare, 4);
  BareLoadMs(bare, line, true);
  std::vector<double> lineKeys, lineBareKeys;
  for (int r = 0; r < 12; ++r) {
    for (double ms : KeystrokesMs(box, 25)) lineKeys.push_back(ms);
    for (double ms : KeystrokesMs(&bare, 25)) lineBareKeys.push_back(ms);
  }
  ok &= bench::JudgeOwnCost("keystroke in the 1 MB line (median)", bench::Median(lineKeys), bench::Median(lineBareKeys),
                            LINE_KEY_BUDGET_MS, "ms");
  ok &= bench::JudgeAtMost("  the same keystroke against one frame", bench::Median(lineKeys), FRAME_MS, "ms");
  std::printf("%-44s 90th percentile %.2f ms\n", "", bench::Percentile(lineKeys, 0.9));
  std::printf("%-44s Load %.1f ms, keystroke %.1f ms\n",
              "bare editor, the 1 MB line as one paragraph:", paragraphLoadMs, bench::Median(paragraphKeys));
  return ok ? 0 : 1;
}

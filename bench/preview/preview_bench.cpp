// What drawing a label costs, and the preview window's update after a
// keystroke. The floor, timed in turn with each case in the same run, is
// the least any drawing of a 4 x 6 inch label does: filling its 812 x 1218
// dots and drawing one line of text. Budgets, on the medians:
//   a typical label (three text lines, a Code 128, a box): 2 ms;
//   the same with a QR Code and a PDF417: 20 ms;
//   the window's update after a keystroke in a text of 200 lines: 30 ms;
//   the same when the keystroke changes all of its 25 labels: 2 ms a label.
// They hold for a machine on which the floor takes at most FLOOR_QUIET_MS;
// on a busier one they grow in proportion to the floor, so that a loaded
// machine slows budget and program alike. Each text differs from the one
// before by one character, as typing makes it, so the renderer's memory of
// unchanged labels does not hide the drawing. Exits 1 on a miss.
#include <QApplication>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "doubles/fixed_command_text.h"
#include "preview/label_preview_window.h"
#include "preview/label_renderer.h"

namespace {

using namespace tagwright;

constexpr double FLOOR_QUIET_MS = 0.3;

std::string TypicalLabel(int n) {
  return "SW812\r\nSL1218,24,G\r\n"
         "T40,40,5,1,1,0,0,N,N,'VARNELO Label Printer'\r\n"
         "V40,110,U,48,48,1,B,N,N,0,L,0,'Ship to: 1200 Harbour Road'\r\n"
         "T40,180,3,1,1,0,0,N,N,'Order 2026-12-22 / " +
         std::to_string(n) +
         "'\r\n"
         "B140,240,1,3,7,160,0,1,'LBL-000123456'\r\n"
         "BD20,20,792,1198,B,6\r\n"
         "P1\r\n";
}

std::string WithSymbols(int n) {
  std::string text = TypicalLabel(n);
  text.insert(text.size() - 4,
              "B240,480,Q,2,M,8,0,'https://example.invalid/track/000123456'\r\n"
              "B240,820,P,30,5,2,0,1,0,3,10,0,'VARNELO Label Printer, This is Test Printing.'\r\n");
  return text;
}

// 25 labels of 8 lines; the keystroke changes one text line of the 13th.
std::string TwoHundredLines(int n) {
  std::string text;
  for (int i = 0; i < 25; ++i) text += TypicalLabel(i == 12 ? n : i);
  return text;
}

double TimeMs(const std::function<void()>& f) {
  const auto start = std::chrono::steady_clock::now();
  f();
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const int rounds = argc > 1 ? std::max(5, std::atoi(argv[1])) : 200;

  QFont font(QStringLiteral("DejaVu Sans"));
  font.setPixelSize(40);
  font.setStyleStrategy(QFont::NoAntialias);
  const auto floorRound = [&font](int n) {
    QImage image(812, 1218, QImage::Format_Grayscale8);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setFont(font);
    p.setPen(Qt::black);
    p.drawText(40, 80, QStringLiteral("Order 2026-12-22 / %1").arg(n));
  };

  LabelRenderer renderer;
  test::FixedCommandText source;
  LabelPreviewWindow window(source);
  window.SetUpdateDelay(0);
  window.show();
  QApplication::processEvents();

  struct Case {
    const char* name;
    double budgetMs;
    std::function<void(int)> run;
  };
  const std::vector<Case> cases = {
      {"typical 4 x 6 inch label", 2.0, [&](int n) { renderer.Render(TypicalLabel(n)); }},
      {"with a QR Code and a PDF417", 20.0, [&](int n) { renderer.Render(WithSymbols(n)); }},
      {"window update, 200 lines", 30.0,
       [&](int n) {
         source.SetText(TwoHundredLines(n));
         window.UpdateNow();
         QApplication::processEvents();
       }},
      {"window update, 25 labels anew", 25 * 2.0,
       [&](int n) {
         // The width set once on the first line: a keystroke there changes every label.
         std::string text = "SW" + std::to_string(700 + n % 100) + "\r\nSL1218,24,G\r\n";
         for (int i = 0; i < 25; ++i) {
           std::string label = TypicalLabel(i);
           label.erase(0, label.find("T40"));
           text += label;
         }
         source.SetText(text);
         window.UpdateNow();
         QApplication::processEvents();
       }},
  };

  bool within = true;
  int n = 0;
  std::printf("%-30s %10s %10s %8s %10s\n", "case", "median", "floor", "ratio", "budget");
  for (const Case& c : cases) {
    std::vector<double> times, floors;
    for (int i = 0; i < rounds; ++i) {
      ++n;
      times.push_back(TimeMs([&] { c.run(n); }));
      floors.push_back(TimeMs([&] { floorRound(n); }));
    }
    const double median = Median(times), floor = Median(floors);
    const double budget = c.budgetMs * std::max(1.0, floor / FLOOR_QUIET_MS);
    std::printf("%-30s %7.3f ms %7.3f ms %7.1fx %7.2f ms%s\n", c.name, median, floor, median / floor, budget,
                median <= budget ? "" : "  OVER");
    if (median > budget) within = false;
  }
  if (window.LabelCount() != 25) {
    std::printf("the window showed %d labels, not 25\n", window.LabelCount());
    within = false;
  }
  std::printf("%s\n", within ? "within budget" : "OVER BUDGET");
  return within ? 0 : 1;
}

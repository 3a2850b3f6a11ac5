// What drawing a label costs, and the preview window's update after a
// keystroke, each against a floor timed in turn in the same run: a bare
// QPainter drawing the same primitives on a 4 x 6 inch picture (its fill,
// the three texts in fonts of the same sizes, the barcodes' pictures made
// beforehand, the box's four sides), as many times as the case draws
// labels anew, and for a keystroke a copy of the text. The program's own cost (its median minus the floor's: the
// reading, the encoding of the barcodes, the window) is judged in floors,
// each budget a little above this machine's figure. Each text differs from
// the one before by one character, as typing makes it, so the renderer's
// memory of unchanged labels does not hide the drawing. The keystroke
// cases in texts of 1 MB and 16 MB draw one label anew, and the update
// must also stay within one frame (16 ms). Exits 1 on a miss.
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

#include "bench_judge.h"
#include "doubles/fixed_command_text.h"
#include "preview/label_preview_window.h"
#include "preview/label_renderer.h"

namespace {

using namespace tagwright;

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

// A text the bench has made, shown by pointer: the window asks for its
// bytes as it asks the tester for them.
class ShownText : public ui::CommandTextSource {
 public:
  void Show(const std::string* text) {
    text_ = text;
    emit Changed();
  }
  const std::string& CommandBytes() const override { return text_ ? *text_ : none_; }

 private:
  const std::string* text_ = nullptr;
  std::string none_;
};

double TimeMs(const std::function<void()>& f) {
  const auto start = std::chrono::steady_clock::now();
  f();
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const int rounds = argc > 1 ? std::max(5, std::atoi(argv[1])) : 200;

  // The floor's fonts and barcode pictures, made before any timing.
  const auto sized = [](const char* family, int pixels, bool bold) {
    QFont f(QString::fromLatin1(family));
    f.setPixelSize(pixels);
    f.setBold(bold);
    f.setStyleStrategy(QFont::NoAntialias);
    return f;
  };
  const QFont big = sized("DejaVu Sans Mono", 40, false), vector = sized("DejaVu Sans", 48, true),
              small = sized("DejaVu Sans Mono", 24, false);
  const auto bars = [](int w, int h, int period) {
    QImage image(w, h, QImage::Format_Grayscale8);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) image.scanLine(y)[x] = ((x / 3 + y / period) % 2) ? 255 : 0;
    return image;
  };
  const QImage linear = bars(435, 180, 100000), qr = bars(232, 232, 8), pdf = bars(420, 160, 10);
  const auto floorLabel = [&](int n, bool symbols) {
    QImage image(812, 1218, QImage::Format_Grayscale8);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setPen(Qt::black);
    p.setFont(big);
    p.drawText(40, 80, QStringLiteral("VARNELO Label Printer"));
    p.setFont(vector);
    p.drawText(40, 150, QStringLiteral("Ship to: 1200 Harbour Road"));
    p.setFont(small);
    p.drawText(40, 200, QStringLiteral("Order 2026-12-22 / %1").arg(n));
    p.drawImage(140, 240, linear);
    if (symbols) {
      p.drawImage(240, 480, qr);
      p.drawImage(240, 820, pdf);
    }
    for (const QRect& side :
         {QRect(20, 20, 772, 6), QRect(20, 1192, 772, 6), QRect(20, 26, 6, 1166), QRect(786, 26, 6, 1166)})
      p.fillRect(side, Qt::black);
  };

  LabelRenderer renderer;
  test::FixedCommandText source;
  LabelPreviewWindow window(source);
  window.SetUpdateDelay(0);
  window.show();
  QApplication::processEvents();

  // Texts of about 1 MB and 16 MB: labels of the typical kind, the keystroke
  // in the middle of the text.
  const auto bigText = [](size_t size) {
    std::string text;
    for (int i = 0; text.size() < size; ++i) text += TypicalLabel(i);
    return text;
  };
  const std::string oneMb = bigText(1 << 20), sixteenMb = bigText(16 << 20);
  // The keystroke's texts are made before the timing (making them is no work
  // of the program): each big text and the same with one character typed in
  // its middle, shown in turn through a source of their own.
  struct Typed {
    std::string before, after;
  };
  const auto keystroke = [](const std::string& text) {
    Typed t{text, text};
    t.after.insert(t.after.size() / 2, 1, 'a');
    return t;
  };
  const Typed oneMbTyped = keystroke(oneMb), sixteenMbTyped = keystroke(sixteenMb);
  ShownText shown;
  LabelPreviewWindow bigWindow(shown);
  bigWindow.SetUpdateDelay(0);
  bigWindow.show();
  const auto typeInto = [&](const Typed& text, int n) {
    shown.Show(n % 2 == 0 ? &text.before : &text.after);
    bigWindow.UpdateNow();
    QApplication::processEvents();
  };

  struct Case {
    const char* name;
    double budget;    // the program's own cost, in floors
    double frameMs;   // the longest an update may take, or 0
    int floorLabels;  // the labels the case draws anew
    bool symbols;
    std::function<void(int)> run;
    const std::string* text = nullptr;  // the floor takes a copy of it too, as any reader of a changed text must
  };
  const std::vector<Case> cases = {
      {"typical 4 x 6 inch label", 2.4, 0, 1, false, [&](int n) { renderer.Render(TypicalLabel(n)); }},
      {"with a QR Code and a PDF417", 11, 0, 1, true, [&](int n) { renderer.Render(WithSymbols(n)); }},
      {"window update, 200 lines", 12.5, 0, 1, false,
       [&](int n) {
         source.SetText(TwoHundredLines(n));
         window.UpdateNow();
         QApplication::processEvents();
       }},
      {"window update, 25 labels anew", 8, 0, 25, false,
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
      {"keystroke in a text of 1 MB", 8.5, 16, 1, false, [&](int n) { typeInto(oneMbTyped, n); }, &oneMbTyped.after},
      {"keystroke in a text of 16 MB", 2.4, 16, 1, false, [&](int n) { typeInto(sixteenMbTyped, n); },
       &sixteenMbTyped.after},
  };

  bool within = true;
  int n = 0;
  for (const Case& c : cases) {
    std::vector<double> times, floors;
    c.run(++n);  // the text read once whole, as when the window opens on it
    const int caseRounds = c.frameMs > 0 ? std::max(5, rounds / 10) : rounds;
    for (int i = 0; i < caseRounds; ++i) {
      ++n;
      const auto program = [&] { times.push_back(TimeMs([&] { c.run(n); })); };
      const auto floor = [&] {
        floors.push_back(TimeMs([&] {
          for (int k = 0; k < c.floorLabels; ++k) floorLabel(n + k, c.symbols);
          if (c.text) {
            const std::string copy = *c.text;
            if (copy.empty()) std::printf("no text\n");
          }
        }));
      };
      bench::Alternate(i, program, floor);
    }
    const double median = bench::Median(times), floor = bench::Median(floors);
    within = bench::JudgeOwnShare(c.name, median, floor, c.budget, "ms") && within;
    if (c.frameMs > 0) {
      const double worst = bench::Percentile(times, 0.9);
      const bool frame = worst <= c.frameMs;
      std::printf("%-44s 90th percentile %.2f ms (one frame: %.0f ms) %s\n", "", worst, c.frameMs,
                  frame ? "ok" : "OVER");
      within = within && frame;
    }
  }
  source.SetText(TwoHundredLines(0));
  window.UpdateNow();
  if (window.LabelCount() != 25) {
    std::printf("the window showed %d labels, not 25\n", window.LabelCount());
    within = false;
  }
  std::printf("%s\n", within ? "within budget" : "OVER BUDGET");
  return within ? 0 : 1;
}

#pragma once
// The "Font Finder" window: proposes the bitmap font and multipliers
// nearest to a text size in millimetres, and prints two proposals for
// comparison. It adds nothing to the tester's text.
#include <QDialog>
#include <optional>
#include <string>

#include "tester/core/font_finder_search.h"
#include "ui/exchange.h"

class QLineEdit;

namespace tagwright {

class PrinterPort;

struct FontFinderValues {
  float widthMm = 3;
  float heightMm = 5;
  // What the displays show; no result shows "-" and prints no row.
  std::optional<FontChoice> mostSimilar = FontChoice{3, 1, 1};
  std::optional<FontChoice> similarRound = FontChoice{3, 1, 1};
};

class FontFinderWindow : public QDialog {
  Q_OBJECT
 public:
  FontFinderWindow(PrinterPort& port, QWidget* parent = nullptr);
  const FontFinderValues& Values() const { return values_; }

 private:
  struct Displays {
    QLineEdit* font = nullptr;
    QLineEdit* xMulti = nullptr;
    QLineEdit* yMulti = nullptr;
  };
  void OnFindMostSimilar();
  void OnFindSimilarRound();
  void OnPrint();
  static void ShowChoice(const Displays& displays, const std::optional<FontChoice>& choice);

  PrinterPort& port_;
  FontFinderValues values_;
  ui::DataExchange exchange_{this};
  QLineEdit* width_ = nullptr;
  QLineEdit* height_ = nullptr;
  Displays mostSimilar_;
  Displays similarRound_;
};

}  // namespace tagwright

#pragma once
// A small calculator between inches, millimetres and printer dots, shown by
// every "Convert" button of the tester; it takes nothing and gives nothing.
#include <QDialog>
#include <vector>

#include "ui/exchange.h"

class QLabel;
class QLineEdit;
class QAbstractButton;
class QPushButton;

namespace tagwright {

class ConvertUnitWindow : public QDialog {
  Q_OBJECT
 public:
  struct Values {
    int conversion = 0;  // "inch to mm" (0) .. "mm to dots" (5)
    float input = 0;
    float output = 0;
  };

  explicit ConvertUnitWindow(QWidget* parent = nullptr);
  const Values& GetValues() const { return values_; }

 private:
  void ChooseConversion();
  void ConvertUnit();
  void ShowCaptions();

  Values values_;
  ui::DataExchange exchange_{this};
  std::vector<QAbstractButton*> conversions_;
  QLineEdit* input_ = nullptr;
  QLineEdit* output_ = nullptr;
  QLabel* inputUnit_ = nullptr;
  QLabel* outputUnit_ = nullptr;
};

// Shows the converter modally.
void ShowConvertUnitWindow(QWidget* parent);
// A "Convert" button of a builder: shows the converter over owner.
QPushButton* NewConvertButton(QWidget* owner);

}  // namespace tagwright

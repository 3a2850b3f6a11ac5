#pragma once
// "Character Set": prints sample labels of the printer's characters under
// a chosen international character set and code table. It adds nothing to
// the tester's text.
#include <QDialog>
#include <string>
#include <vector>

#include "tester/core/label_commands.h"
#include "ui/exchange.h"

class QAbstractButton;
class QComboBox;
class QLabel;

namespace tagwright {

class PrinterPort;
namespace ui {
class SpinEdit;
}

class CharacterSetWindow : public QDialog {
  Q_OBJECT
 public:
  CharacterSetWindow(PrinterPort& port, QWidget* parent = nullptr);
  const CharacterSetValues& Values() const { return values_; }

 private:
  void ChangeFontType();
  void ShowFontType();
  void Send(const std::vector<std::string>& writes);

  PrinterPort& port_;
  CharacterSetValues values_;
  ui::DataExchange exchange_{this};
  std::vector<QAbstractButton*> fontTypes_;
  QComboBox* font_ = nullptr;
  ui::SpinEdit* hSize_ = nullptr;
  ui::SpinEdit* vSize_ = nullptr;
  QLabel* hCaption_ = nullptr;
  QLabel* vCaption_ = nullptr;
};

}  // namespace tagwright

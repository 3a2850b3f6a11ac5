#pragma once
// The "Language" page: the default code page (bank 1) and the default
// International Character Set (bank 3). A list index is the bank value.
#include <QStringList>
#include <QWidget>

#include "ui/exchange.h"

class QComboBox;
class QPushButton;

namespace tagwright {

class PrinterPort;

struct LanguageValues {
  int codePageIndex = -1;  // -1: no choice
  int icsIndex = -1;
};

class LanguagePage : public QWidget {
  Q_OBJECT
 public:
  explicit LanguagePage(PrinterPort& port, QWidget* parent = nullptr);

  static const QStringList& CodePages();
  static const QStringList& CharacterSets();

  void Get();
  void Set();

  const LanguageValues& Values() const { return values_; }
  QComboBox* CodePageList() const { return codePageList_; }
  QComboBox* CharacterSetList() const { return icsList_; }
  QPushButton* GetButton() const { return getButton_; }
  QPushButton* SetButton() const { return setButton_; }

 private:
  PrinterPort& port_;
  LanguageValues values_;
  ui::DataExchange exchange_;
  QComboBox* codePageList_;
  QComboBox* icsList_;
  QPushButton* getButton_;
  QPushButton* setButton_;
};

}  // namespace tagwright

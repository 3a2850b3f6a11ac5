/*
 * Sends sample prints to the printer port for a chosen character set, code table and font. values_
 * holds the choices and exchange_ ties each field to its member; three buttons each build a list
 * of writes from values_ and hand it to Send. The font type governs the size fields:
 * ChangeFontType takes the fields and resets the sizes, and ShowFontType fits ranges, captions and
 * the font list to the type.
 */
#include "tester/character_set_window.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "port/printer_port.h"
#include "ui/builder_widgets.h"
#include "ui/services.h"
#include "ui/widgets.h"

namespace tagwright {

CharacterSetWindow::CharacterSetWindow(PrinterPort& port, QWidget* parent) : QDialog(parent), port_(port) {
  setWindowTitle(QStringLiteral("Character Set Command"));

  auto* setBox = new QGroupBox(QStringLiteral("Character Set"), this);
  // Bound by index, so the order of the entries is what values_ stores: U.S.A is 0 and China is
  // 15. An entry put in the middle would shift the meaning of those after it.
  QComboBox* characterSet =
      ui::NewCombo(setBox, {"U.S.A", "France", "Germany", "U.K", "Denmark I", "Sweden", "Italy", "Spain", "Norway",
                            "Denmark II", "Japan", "Spain II", "Latin America", "Korea", "Slovenia/Croatia", "China"});
  // Also bound by index: PC437 is 0, PC1252 is 6 and CP858 is 22.
  QComboBox* codeTable =
      ui::NewCombo(setBox, {"PC437",  "PC850",  "PC852",  "PC860",  "PC863",  "PC865",   "PC1252", "PC865+PC1252",
                            "PC857",  "PC737",  "PC1250", "PC1253", "PC1254", "PC855",   "PC862",  "PC866",
                            "PC1251", "PC1255", "PC928",  "PC864",  "PC775",  "WPC1257", "CP858"});
  auto* setGrid = new QGridLayout(setBox);
  // The caption reads "International" over "Character Set".
  setGrid->addWidget(ui::NewLabel(setBox, QStringLiteral("International\nCharacter Set"), characterSet), 0, 0);
  // The caption has a line break in it, so the control is given its name on one line.
  ui::NameControl(characterSet, QStringLiteral("International Character Set"));
  setGrid->addWidget(characterSet, 0, 1);
  setGrid->addWidget(ui::NewLabel(setBox, QStringLiteral("Code Table :"), codeTable), 1, 0);
  setGrid->addWidget(codeTable, 1, 1);
  setGrid->setRowStretch(2, 1);

  auto* fontBox = new QGroupBox(QStringLiteral("Font Setting"), this);
  auto* bitmap = new QRadioButton(QStringLiteral("Bitmap Font"), fontBox);
  auto* vector = new QRadioButton(QStringLiteral("Vector Font"), fontBox);
  // The place in this list is the value of fontType: 0 for bitmap, 1 for vector. ChangeFontType
  // indexes the list with it.
  fontTypes_ = {bitmap, vector};
  ui::SpinEdit* x = ui::NewSpin(fontBox, 0, 1000);
  ui::SpinEdit* y = ui::NewSpin(fontBox, 0, 1000);
  font_ = ui::NewCombo(fontBox, {"0", "1", "2", "3", "4", "5", "6", "a", "b"});
  hSize_ = ui::NewSpin(fontBox, 1, 4);
  vSize_ = ui::NewSpin(fontBox, 1, 4);
  hCaption_ = ui::NewLabel(fontBox, QStringLiteral("H Multi"), hSize_);
  vCaption_ = ui::NewLabel(fontBox, QStringLiteral("V Multi"), vSize_);
  auto* fontGrid = new QGridLayout(fontBox);
  auto* radios = new QHBoxLayout;
  radios->addWidget(bitmap);
  radios->addWidget(vector);
  fontGrid->addLayout(radios, 0, 0, 1, 2);
  fontGrid->addWidget(ui::NewLabel(fontBox, QStringLiteral("X Pos"), x), 1, 0);
  fontGrid->addWidget(x, 1, 1);
  fontGrid->addWidget(ui::NewLabel(fontBox, QStringLiteral("Y Pos"), y), 2, 0);
  fontGrid->addWidget(y, 2, 1);
  fontGrid->addWidget(ui::NewLabel(fontBox, QStringLiteral("Font"), font_), 3, 0);
  fontGrid->addWidget(font_, 3, 1);
  fontGrid->addWidget(hCaption_, 4, 0);
  fontGrid->addWidget(hSize_, 4, 1);
  fontGrid->addWidget(vCaption_, 5, 0);
  fontGrid->addWidget(vSize_, 5, 1);

  auto* under = ui::NewButton(this, QStringLiteral("Under 80H"));
  auto* intl = ui::NewButton(this, QStringLiteral("International"));
  auto* over = ui::NewButton(this, QStringLiteral("Over 80H"));
  auto* close = ui::NewButton(this, QStringLiteral("Close"));
  // Enter pressed while no other button has the focus means Close, so it prints no sample.
  close->setDefault(true);

  auto* groups = new QHBoxLayout;
  groups->addWidget(setBox);
  groups->addWidget(fontBox);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(groups);
  layout->addLayout(ui::ButtonRow({under, intl, over, close}));
  ui::ChainTabOrder({characterSet, codeTable, bitmap, vector, x, y, font_, hSize_, vSize_, under, intl, over, close});

  exchange_.ComboIndex(characterSet, &values_.characterSet);
  exchange_.ComboIndex(codeTable, &values_.codeTable);
  exchange_.Radio(fontTypes_, &values_.fontType);
  exchange_.Float(ui::SpinLine(x), &values_.x);
  exchange_.Float(ui::SpinLine(y), &values_.y);
  // Bound by text, unlike the two lists above, because the entries go on from digits to letters.
  exchange_.ComboText(font_, &values_.font);
  exchange_.Int(hSize_, &values_.hSize);
  exchange_.Int(vSize_, &values_.vSize);

  // clicked comes from the user's click and not from setChecked, so putting the old button back in
  // ChangeFontType does not start it again.
  for (QAbstractButton* r : fontTypes_)
    connect(r, &QAbstractButton::clicked, this, &CharacterSetWindow::ChangeFontType);
  connect(under, &QPushButton::clicked, this, [this] {
    exchange_.Take();
    Send(BuildUnder80Writes(values_));
  });
  connect(intl, &QPushButton::clicked, this, [this] {
    exchange_.Take();
    Send(BuildInternationalWrites(values_));
  });
  connect(over, &QPushButton::clicked, this, [this] {
    exchange_.Take();
    Send(BuildOver80Writes(values_));
  });
  connect(close, &QPushButton::clicked, this, &QDialog::reject);
  exchange_.Show();
  ShowFontType();
}

// Works from values_.fontType and changes no value itself. The same two fields serve as
// multipliers from 1 to 4 for the bitmap font and as width and height from 1 to 100 for the vector
// font.
void CharacterSetWindow::ShowFontType() {
  const bool vectorFont = values_.fontType == 1;
  hSize_->SetRange(1, vectorFont ? 100 : 4);
  vSize_->SetRange(1, vectorFont ? 100 : 4);
  hCaption_->setText(vectorFont ? QStringLiteral("Width") : QStringLiteral("H Multi"));
  vCaption_->setText(vectorFont ? QStringLiteral("Height") : QStringLiteral("V Multi"));
  // Named from the captions, so this has to come after their texts are set.
  ui::NameControl(hSize_, hCaption_->text());
  ui::NameControl(vSize_, vCaption_->text());
  font_->setEnabled(!vectorFont);
}

void CharacterSetWindow::ChangeFontType() {
  // Kept because Take may already have stored the new radio choice in values_ when it refuses a
  // number.
  const int before = values_.fontType;
  const int chosen = fontTypes_[1]->isChecked() ? 1 : 0;
  if (!exchange_.Take()) {
    // A refused number: showing the fields would put the old values over
    // what was typed after it. The font type stays as it was, and every
    // field keeps its text.
    values_.fontType = before;
    fontTypes_[static_cast<size_t>(before)]->setChecked(true);
    return;
  }
  values_.fontType = chosen;
  // A multiplier and a width do not measure the same thing, so no size is carried over: both
  // become 35 for the vector font and 1 for the bitmap font. This happens on a click on the type
  // already chosen, too.
  values_.hSize = values_.vSize = values_.fontType == 1 ? 35 : 1;
  exchange_.Show();
  ShowFontType();
}

// Each string is a write of its own, in the order of the list; the wait cursor lasts until the
// function returns.
void CharacterSetWindow::Send(const std::vector<std::string>& writes) {
  ui::WaitCursor busy;
  for (const std::string& w : writes) port_.Write(w);
}

}  // namespace tagwright

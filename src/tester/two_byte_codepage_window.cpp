/*
 * Lets the user choose a two-byte code table, a block range and a font, then prints the characters
 * as labels. Each control is bound through exchange_ to a field of values_: Show fills the
 * controls from the fields, and Take reads them back. Choosing a table writes that table's blocks
 * and font into both the controls and values_, so the two stay in step without a Take. Printing
 * takes the fields, builds every label buffer from values_ and passes the buffers to the port in
 * order.
 */
#include "tester/two_byte_codepage_window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <algorithm>

#include "port/printer_port.h"
#include "ui/builder_widgets.h"
#include "ui/services.h"
#include "ui/widgets.h"

namespace tagwright {

namespace {

// The font-name list is a sorted list.
void FillSorted(QComboBox* combo, std::vector<std::string> items) {
  // The list is a copy, so the table keeps its own order, which selectedFont indexes.
  std::sort(items.begin(), items.end());
  combo->clear();
  for (const std::string& item : items) combo->addItem(ui::FromBytes(item));
}

}  // namespace

// The port is held by reference and must outlive the window.
TwoByteCodepageWindow::TwoByteCodepageWindow(PrinterPort& port, QWidget* parent) : QDialog(parent), port_(port) {
  setWindowTitle(QStringLiteral("2 Byte Codepage"));

  // Created in layout order, so that the tab order follows the layout.
  codeTable_ = new QComboBox(this);
  // An item's position is later used as the table index, so this list must keep the table order
  // and not be sorted.
  for (const TwoByteCodeTable& table : TwoByteCodeTables()) codeTable_->addItem(QString::fromLatin1(table.name));
  auto* tableRow = new QHBoxLayout;
  tableRow->addWidget(ui::NewLabel(this, QStringLiteral("Code Table :"), codeTable_));
  tableRow->addWidget(codeTable_);
  tableRow->addStretch(1);

  auto* blockBox = new QGroupBox(QStringLiteral("Character Block"), this);
  start_ = new QLineEdit(blockBox);
  end_ = new QLineEdit(blockBox);
  area_ = new QLineEdit(blockBox);
  area_->setReadOnly(true);
  printAll_ = new QCheckBox(QStringLiteral("Print all block character code"), blockBox);
  auto* blockGrid = new QGridLayout(blockBox);
  ui::AddCaptioned(blockGrid, 0, 0, QStringLiteral("Start Block :"), start_);
  ui::AddCaptioned(blockGrid, 0, 2, QStringLiteral("End Block :"), end_);
  ui::AddCaptioned(blockGrid, 1, 0, QStringLiteral("Block Area :"), area_, 3);
  blockGrid->addWidget(printAll_, 2, 0, 1, 4);
  blockGrid->setColumnStretch(4, 1);

  auto* fontTypeBox = new QGroupBox(QStringLiteral("Font Type"), this);
  bitmap_ = new QRadioButton(QStringLiteral("Bitmap Font"), fontTypeBox);
  vector_ = new QRadioButton(QStringLiteral("Vector Font"), fontTypeBox);
  auto* fontTypeLayout = new QHBoxLayout(fontTypeBox);
  fontTypeLayout->addWidget(bitmap_);
  fontTypeLayout->addWidget(vector_);

  auto* sizeBox = new QGroupBox(QStringLiteral("Size"), this);
  bitmapFont_ = new QComboBox(sizeBox);
  vectorWidth_ = new QLineEdit(sizeBox);
  vectorHeight_ = new QLineEdit(sizeBox);
  auto* sizeGrid = new QGridLayout(sizeBox);
  ui::AddCaptioned(sizeGrid, 0, 0, QStringLiteral("Bitmap Font Name: "), bitmapFont_);
  ui::AddCaptioned(sizeGrid, 1, 0, QStringLiteral("Vector Font Width :"), vectorWidth_);
  ui::AddCaptioned(sizeGrid, 2, 0, QStringLiteral("Vector Font Height :"), vectorHeight_);
  sizeGrid->setColumnStretch(2, 1);
  // Room for a few characters: the fields hold two hex digits or a size.
  const int narrow = fontMetrics().horizontalAdvance(QStringLiteral("00000000"));
  for (QWidget* w : std::initializer_list<QWidget*>{start_, end_, bitmapFont_, vectorWidth_, vectorHeight_})
    w->setMaximumWidth(narrow);

  auto* print = new QPushButton(QStringLiteral("Print Characters"), this);
  auto* close = new QPushButton(QStringLiteral("Close"), this);
  // Enter in one of the text fields presses the default button, so it closes the window and prints
  // nothing.
  close->setDefault(true);
  QHBoxLayout* buttons = ui::ButtonRow({print, close});

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(tableRow);
  layout->addWidget(blockBox);
  layout->addWidget(fontTypeBox);
  layout->addWidget(sizeBox);
  layout->addLayout(buttons);

  exchange_.ComboIndex(codeTable_, &values_.codeTable);
  exchange_.Text(start_, &values_.startBlock);
  exchange_.Text(end_, &values_.endBlock);
  exchange_.Text(area_, &values_.blockArea);
  exchange_.Check(printAll_, &values_.printAll);
  // The order matters: the vector button is second, matching the 1 that OnFontTypeChosen stores
  // and UpdateEnabled tests.
  exchange_.Radio({bitmap_, vector_}, &values_.fontType);
  exchange_.ComboText(bitmapFont_, &values_.bitmapFont);
  exchange_.Text(vectorWidth_, &values_.vectorWidth);
  exchange_.Text(vectorHeight_, &values_.vectorHeight);

  // This signal also fires when code changes the index. The flag keeps the constructor's Show from
  // running the handler, which would replace the starting values with the table's own.
  connect(codeTable_, &QComboBox::currentIndexChanged, this, [this](int index) {
    if (!updating_) OnCodeTableChanged(index);
  });
  connect(printAll_, &QCheckBox::clicked, this, [this] { OnPrintAllToggled(); });
  // toggled, not clicked: the arrow keys move the choice within the group too.
  connect(vector_, &QRadioButton::toggled, this, [this] { OnFontTypeChosen(); });
  connect(print, &QPushButton::clicked, this, [this] { OnPrint(); });
  connect(close, &QPushButton::clicked, this, &QDialog::reject);

  const TwoByteCodeTable& first = TwoByteCodeTableAt(0);
  // The names must be in the list before Show, which puts the chosen font name into it.
  FillSorted(bitmapFont_, first.bitmapFonts);
  updating_ = true;
  exchange_.Show();
  updating_ = false;
  UpdateEnabled();
}

// Reads values_, not the controls, so a handler must bring values_ up to date before calling it.
void TwoByteCodepageWindow::UpdateEnabled() {
  start_->setEnabled(!values_.printAll);
  end_->setEnabled(!values_.printAll);
  bitmapFont_->setEnabled(values_.fontType != 1);
  vectorWidth_->setEnabled(values_.fontType == 1);
  vectorHeight_->setEnabled(values_.fontType == 1);
}

void TwoByteCodepageWindow::OnCodeTableChanged(int index) {
  // Only the controls the table sets are touched, so everything else stays
  // as the user typed it.
  const TwoByteCodeTable& table = TwoByteCodeTableAt(index);
  values_.codeTable = index;
  ShowTableBlocks(table);
  FillSorted(bitmapFont_, table.bitmapFonts);
  // selectedFont counts in the table's unsorted list, so the font is found by name. With fonts
  // {"B", "A"} and selectedFont 0, "B" is wanted, and it is item 1 of the sorted list.
  bitmapFont_->setCurrentIndex(bitmapFont_->findText(ui::FromBytes(table.bitmapFonts[table.selectedFont])));
  values_.bitmapFont = ui::ToBytes(bitmapFont_->currentText());
}

void TwoByteCodepageWindow::ShowTableBlocks(const TwoByteCodeTable& table) {
  values_.blockArea = table.blockArea;
  values_.startBlock = table.startBlock;
  values_.endBlock = table.endBlock;
  area_->setText(QString::fromLatin1(table.blockArea));
  start_->setText(QString::fromLatin1(table.startBlock));
  end_->setText(QString::fromLatin1(table.endBlock));
}

void TwoByteCodepageWindow::OnPrintAllToggled() {
  exchange_.Take();
  // Ticking the box replaces a typed range with the table's full one. Unticking leaves that range
  // in the fields, editable again.
  if (values_.printAll) ShowTableBlocks(TwoByteCodeTableAt(values_.codeTable));
  UpdateEnabled();
}

void TwoByteCodepageWindow::OnFontTypeChosen() {
  // The two buttons exclude each other, so the vector button's state alone tells the choice, and
  // its signal comes for a change either way.
  values_.fontType = vector_->isChecked() ? 1 : 0;
  UpdateEnabled();
}

void TwoByteCodepageWindow::OnPrint() {
  exchange_.Take();
  // All labels are built before the first is sent, so a wrong block value prints nothing and
  // leaves the window open for correction.
  const CodepageLabels labels = BuildCodepageLabels(values_);
  if (labels.error == CodepageError::StartBlock) {
    ui::ShowWarning(this, QStringLiteral("StartBlock value is wrong!!"));
    return;
  }
  if (labels.error == CodepageError::EndBlock) {
    ui::ShowWarning(this, QStringLiteral("EndBlock value is wrong!!"));
    return;
  }
  // Declared after the checks, so the warnings come up without it, and in scope until the last
  // buffer is sent.
  ui::WaitCursor busy;
  for (const std::string& buffer : labels.buffers) {
    // A printer that refused one label refuses the rest: stop rather than
    // raise the port's error once for every remaining lead byte.
    if (!port_.Send(buffer)) break;
  }
}

}  // namespace tagwright

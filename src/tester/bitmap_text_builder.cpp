#include "tester/bitmap_text_builder.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "tester/convert_unit_window.h"
#include "tester/font_finder_window.h"
#include "ui/builder_widgets.h"
#include "ui/services.h"
#include "ui/widgets.h"

namespace tagwright {

BitmapTextBuilder::BitmapTextBuilder(PrinterPort& port, QWidget* parent) : ui::CommandBuilder(port, parent) {
  setWindowTitle(QStringLiteral("Bitmap Text Command"));
  ui::SpinEdit* x = ui::NewSpin(this, 0, 1000);
  ui::SpinEdit* y = ui::NewSpin(this, 0, 1000);
  QComboBox* font =
      ui::NewCombo(this, {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "a", "b", "c", "d", "e", "f"});
  ui::SpinEdit* hMulti = ui::NewSpin(this, 1, 4);
  ui::SpinEdit* vMulti = ui::NewSpin(this, 1, 4);
  ui::SpinEdit* spaceR = ui::NewSpin(this, 0, 100);
  QComboBox* rotation = ui::NewCombo(this, {"0", "90", "180", "270"});
  QComboBox* reverse = ui::NewCombo(this, {"N", "R"});
  QComboBox* bold = ui::NewCombo(this, {"N", "B"});
  auto* text = new QLineEdit(this);
  ui::NameControl(text, QStringLiteral("Text"));

  auto* findFont = ui::NewButton(this, QStringLiteral("Find Font"));
  auto* convert = NewConvertButton(this);
  auto* testPrint = NewTestPrintButton(exchange_, [this] { return BuildBitmapTextCommand(values_); });
  auto* insert = NewInsertButton(exchange_);
  auto* close = NewCloseButton();

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(ui::CommandFieldGrid(this,
                                         {{"T", "X Pos", x},
                                          {",", "Y Pos", y},
                                          {",", "Font", font},
                                          {",", "H Multi", hMulti},
                                          {",", "V Multi", vMulti},
                                          {",", "Space_R", spaceR},
                                          {",", "Rotation", rotation},
                                          {",", "Reverse", reverse},
                                          {",", "Bold", bold}},
                                         5));
  layout->addLayout(ui::CommandFieldGrid(this, {{",'", QString(), text}}, 1, "'"));
  layout->addLayout(ui::ButtonRow({findFont, convert, testPrint, insert, close}));
  ui::ChainTabOrder(
      {x, y, font, hMulti, vMulti, spaceR, rotation, reverse, bold, text, findFont, convert, testPrint, insert, close});

  exchange_.Float(ui::SpinLine(x), &values_.x, 0, 999);
  exchange_.Float(ui::SpinLine(y), &values_.y, 0, 999);
  exchange_.ComboText(font, &values_.font);
  exchange_.Int(hMulti, &values_.hMulti);
  exchange_.Int(vMulti, &values_.vMulti);
  exchange_.Int(spaceR, &values_.spaceR);
  exchange_.ComboIndex(rotation, &values_.rotation);
  exchange_.ComboText(reverse, &values_.reverse);
  exchange_.ComboText(bold, &values_.bold);
  exchange_.TextIn(text, &values_.text, &codePage_);

  connect(findFont, &QPushButton::clicked, this, &BitmapTextBuilder::FindFont);
  PrepareShowing();
}

std::vector<std::string> BitmapTextBuilder::CommandLines() const { return {BuildBitmapTextCommand(values_)}; }

void BitmapTextBuilder::PrepareShowing() { exchange_.Show(); }

// Shares this builder's port with the finder and blocks until that window closes. No result is
// read back, so the Font field keeps its choice.
void BitmapTextBuilder::FindFont() {
  FontFinderWindow window(port_, this);
  ui::Modal().Run(window);
}

}  // namespace tagwright

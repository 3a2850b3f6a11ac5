#include "tester/barcode_2d_builder.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <algorithm>

#include "tester/convert_unit_window.h"
#include "ui/builder_widgets.h"
#include "ui/services.h"
#include "ui/widgets.h"

namespace tagwright {

namespace {

// An index outside the list becomes 0, not the nearest end: with a count of 3, 2 stays 2, while -1
// and 5 both give 0.
int Clamp(int index, int count) { return index >= 0 && index < count ? index : 0; }

}  // namespace

// What a change to a symbology fills in, and the defaults it loads when the
// symbology was not the one in force. A list left null is left as it is.
struct Barcode2DBuilder::SymbologySetup {
  const char* modeCaption;
  const std::vector<std::string>* modes;
  const char* eclCaption;  // with an ECL list, the rotation is the symbology's too
  const std::vector<std::string>* ecls;
  const char* barCaption;  // with the bar field's limits and default
  int barMin, barMax, barHeight;
  const char* data;
};

const Barcode2DBuilder::SymbologySetup& Barcode2DBuilder::SetupOf(int symbology) {
  // Indexed by symbology, so the rows must keep the order MaxiCode, PDF417, QR Code. The zeros in
  // the MaxiCode row are not applied, because its bar caption is null.
  static const SymbologySetup setups[] = {
      {"Mode", &MAXICODE_MODE_NAMES, nullptr, nullptr, nullptr, 0, 0, 0, MaxiCodeSample(0)},
      {nullptr, nullptr, "ECL", &PDF417_ECL_NAMES, "Bar Height", 4, 99, 10, PDF417_SAMPLE_DATA},
      {"Model", &QR_MODEL_NAMES, "ECC", &QR_ECC_NAMES, "Bar Size", 1, 4, 4, QR_SAMPLE_DATA},
  };
  return setups[Clamp(symbology, 3)];
}

Barcode2DBuilder::Barcode2DBuilder(PrinterPort& port, QWidget* parent) : ui::CommandBuilder(port, parent) {
  setWindowTitle(QStringLiteral("2D Barcode Command"));

  // Created in layout order, so that the tab order follows the layout.
  auto* fieldsBox = new QGroupBox(this);
  auto* xSpin = ui::NewSpin(fieldsBox, 0, 1000, ui::SpinText::Decimal);
  auto* ySpin = ui::NewSpin(fieldsBox, 0, 1000, ui::SpinText::Decimal);
  x_ = ui::SpinLine(xSpin);
  y_ = ui::SpinLine(ySpin);
  type_ = new QLineEdit(fieldsBox);
  type_->setReadOnly(true);
  type_->setMaximumWidth(40);
  mode_ = ui::NewCombo(fieldsBox, ui::ComboItems(MAXICODE_MODE_NAMES));
  maxRow_ = ui::NewSpin(fieldsBox, 3, 90);
  maxCol_ = ui::NewSpin(fieldsBox, 1, 30);
  ecl_ = ui::NewCombo(fieldsBox, ui::ComboItems(PDF417_ECL_NAMES));
  compress_ = ui::NewCombo(fieldsBox, ui::ComboItems(PDF417_COMPRESS_NAMES));
  hri_ = ui::NewCombo(fieldsBox, ui::ComboItems(BARCODE_HRI_NAMES));
  origin_ = ui::NewCombo(fieldsBox, ui::ComboItems(PDF417_ORIGIN_NAMES));
  moduleWidth_ = ui::NewSpin(fieldsBox, 2, 9);
  barHeight_ = ui::NewSpin(fieldsBox, 4, 99);
  rotation_ = ui::NewCombo(fieldsBox, ui::ComboItems(BARCODE_ROTATION_NAMES));
  data_ = new QPlainTextEdit(fieldsBox);
  data_->setTabChangesFocus(true);  // Tab leaves the edit; Enter starts a new line
  data_->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  data_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // Five lines or so: a MaxiCode sample fits with room to spare.
  data_->setFixedHeight(data_->fontMetrics().lineSpacing() * 5 + 2 * data_->frameWidth() + 8);
  ui::NameControl(data_, QStringLiteral("Data"));
  ui::NameControl(xSpin, QStringLiteral("Start X"));
  ui::NameControl(ySpin, QStringLiteral("Start Y"));

  QLabel* maxRowLabel = nullptr;
  QLabel* maxColLabel = nullptr;
  QLabel* compressLabel = nullptr;
  QLabel* hriLabel = nullptr;
  QLabel* originLabel = nullptr;
  QLabel* moduleLabel = nullptr;
  QLabel* rotationLabel = nullptr;
  const QString comma = QStringLiteral(",");
  auto* grid = ui::CommandFieldGrid(fieldsBox,
                                    {{QStringLiteral("B2"), QStringLiteral("Start X"), xSpin},
                                     {comma, QStringLiteral("Start Y"), ySpin},
                                     {comma, QStringLiteral("Type"), type_},
                                     {comma, QStringLiteral("Mode"), mode_, &modeLabel_},
                                     {comma, QStringLiteral("Max Row"), maxRow_, &maxRowLabel},
                                     {comma, QStringLiteral("Max Col"), maxCol_, &maxColLabel},
                                     {comma, QStringLiteral("ECL"), ecl_, &eclLabel_},
                                     {comma, QStringLiteral("Compress"), compress_, &compressLabel},
                                     {comma, QStringLiteral("HRI"), hri_, &hriLabel},
                                     {comma, QStringLiteral("Origin"), origin_, &originLabel},
                                     {comma, QStringLiteral("Module W"), moduleWidth_, &moduleLabel},
                                     {comma, QStringLiteral("Bar Height"), barHeight_, &barHeightLabel_},
                                     {comma, QStringLiteral("Rotation"), rotation_, &rotationLabel}},
                                    5);
  auto* dataRow = new QHBoxLayout;
  dataRow->addWidget(new QLabel(comma, fieldsBox), 0, Qt::AlignTop);
  dataRow->addWidget(new QLabel(QStringLiteral("'"), fieldsBox), 0, Qt::AlignTop);
  dataRow->addWidget(data_, 1);
  dataRow->addWidget(new QLabel(QStringLiteral("'"), fieldsBox), 0, Qt::AlignBottom);
  auto* fieldsLayout = new QVBoxLayout(fieldsBox);
  fieldsLayout->addLayout(grid);
  fieldsLayout->addLayout(dataRow);

  symbology_ = ui::NewCombo(this, ui::ComboItems(SYMBOLOGY_2D_NAMES));
  auto* symbologyRow = new QHBoxLayout;
  symbologyRow->addWidget(ui::NewLabel(this, QStringLiteral("2D Barcode Type :"), symbology_));
  symbologyRow->addWidget(symbology_);
  symbologyRow->addStretch(1);

  auto* print = ui::NewButton(this, QStringLiteral("Test Print"));
  auto* insert = ui::NewButton(this, QStringLiteral("Insert to label"));
  connect(print, &QPushButton::clicked, this, &Barcode2DBuilder::OnTestPrint);
  connect(insert, &QPushButton::clicked, this, &Barcode2DBuilder::OnInsert);
  QHBoxLayout* buttons = ui::ButtonRow({NewConvertButton(this), print, insert, NewCloseButton()});

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(fieldsBox);
  layout->addLayout(symbologyRow);
  layout->addLayout(buttons);

  enableTable_ = {
      {mode_, {MAXICODE, QR_CODE}},
      {modeLabel_, {MAXICODE, QR_CODE}},
      {maxRow_, {PDF417}},
      {maxRowLabel, {PDF417}},
      {maxCol_, {PDF417}},
      {maxColLabel, {PDF417}},
      {ecl_, {PDF417, QR_CODE}},
      {eclLabel_, {PDF417, QR_CODE}},
      {compress_, {PDF417}},
      {compressLabel, {PDF417}},
      {hri_, {PDF417}},
      {hriLabel, {PDF417}},
      {origin_, {PDF417}},
      {originLabel, {PDF417}},
      {moduleWidth_, {PDF417}},
      {moduleLabel, {PDF417}},
      {barHeight_, {PDF417, QR_CODE}},
      {barHeightLabel_, {PDF417, QR_CODE}},
      {rotation_, {PDF417, QR_CODE}},
      {rotationLabel, {PDF417, QR_CODE}},
  };

  exchange_.Float(x_, &values_.x);
  exchange_.Float(y_, &values_.y);
  exchange_.Text(type_, &values_.typeLetter);
  exchange_.ComboIndex(mode_, &values_.mode);
  exchange_.Int(maxRow_, &values_.maxRow);
  exchange_.Int(maxCol_, &values_.maxCol);
  exchange_.ComboIndex(ecl_, &values_.ecl);
  exchange_.ComboIndex(compress_, &values_.compress);
  exchange_.ComboIndex(hri_, &values_.hri);
  exchange_.ComboIndex(origin_, &values_.origin);
  exchange_.Int(moduleWidth_, &values_.moduleWidth);
  exchange_.Int(barHeight_, &values_.barHeight);
  exchange_.ComboIndex(rotation_, &values_.rotation);
  exchange_.TextIn(data_, &editData_, &codePage_);
  exchange_.ComboIndex(symbology_, &values_.symbology);

  connect(symbology_, &QComboBox::currentIndexChanged, this, [this](int index) {
    if (!updating_) ApplySymbology(index, false);
  });
  connect(mode_, &QComboBox::currentIndexChanged, this, [this](int index) {
    if (!updating_) OnModeChanged(index);
  });
  connect(ecl_, &QComboBox::currentIndexChanged, this, [this](int index) {
    if (!updating_) OnEclChanged(index);
  });

  // First showing: MaxiCode, "Mode 0" and its sample; the ECL list and the
  // bar height limits of PDF417 wait behind their disabled controls.
  keptEccText_ = PDF417_ECL_NAMES[0];
  ShowFields();
  UpdateEnabled();
}

std::vector<std::string> Barcode2DBuilder::CommandLines() const { return {BuildBarcode2DCommand(values_)}; }

// The first showing was prepared by the constructor. Later ones run the symbology in force through
// ApplySymbology() again, which restores the kept selections.
void Barcode2DBuilder::PrepareShowing() {
  if (Reopened()) ApplySymbology(inForce_, true);
}

// Use this instead of a bare Take(), which would leave values_.data behind the edit.
bool Barcode2DBuilder::TakeFields() {
  const bool ok = exchange_.Take();
  values_.data = DataFromEditText(editData_);
  return ok;
}

void Barcode2DBuilder::ShowFields() {
  // Without the flag, setting the first changed list would start a handler that takes the form
  // while it is only partly filled.
  updating_ = true;
  editData_ = EditTextFromData(values_.data);
  exchange_.Show();
  updating_ = false;
}

void Barcode2DBuilder::ShowSymbologyFields(const SymbologySetup& setup) {
  // Only what a change of symbology sets: a field refused while taking
  // keeps what the user typed.
  updating_ = true;
  type_->setText(ui::FromBytes(values_.typeLetter));
  if (setup.modes) mode_->setCurrentIndex(values_.mode);
  if (setup.ecls) {
    ecl_->setCurrentIndex(values_.ecl);
    rotation_->setCurrentIndex(values_.rotation);
  }
  if (setup.barCaption) barHeight_->SetValue(values_.barHeight);
  editData_ = EditTextFromData(values_.data);
  data_->setPlainText(ui::TextOfBytes(editData_, *codePage_));
  updating_ = false;
}

void Barcode2DBuilder::UpdateEnabled() {
  for (auto& [control, symbologies] : enableTable_) {
    control->setEnabled(std::find(symbologies.begin(), symbologies.end(), values_.symbology) != symbologies.end());
  }
}

void Barcode2DBuilder::ApplySymbology(int symbology, bool reappearing) {
  if (!reappearing) TakeFields();
  values_.symbology = Clamp(symbology, static_cast<int>(SYMBOLOGY_2D_NAMES.size()));
  const SymbologySetup& setup = SetupOf(values_.symbology);

  updating_ = true;
  if (setup.modes) {
    ui::SetCaption(modeLabel_, mode_, QString::fromLatin1(setup.modeCaption));
    ui::FillCombo(mode_, *setup.modes);
  }
  if (setup.ecls) {
    ui::SetCaption(eclLabel_, ecl_, QString::fromLatin1(setup.eclCaption));
    ui::FillCombo(ecl_, *setup.ecls);
  }
  if (setup.barCaption) barHeight_->SetRange(setup.barMin, setup.barMax);
  updating_ = false;

  if (values_.symbology == inForce_) {
    // Back in the same symbology: the kept selections.
    if (setup.modes) values_.mode = Clamp(keptMode_, mode_->count());
    if (setup.ecls) {
      const int shown = ecl_->findText(ui::FromBytes(keptEccText_));
      values_.ecl = shown >= 0 ? shown : Clamp(keptEcl_, ecl_->count());
      values_.rotation = keptRotation_;
    }
  } else {
    values_.typeLetter = SymbologyLetter(values_.symbology);
    if (setup.modes) values_.mode = keptMode_ = 0;
    if (setup.ecls) {
      values_.ecl = keptEcl_ = 0;
      values_.rotation = 0;
    }
    if (setup.barCaption) {
      ui::SetCaption(barHeightLabel_, barHeight_, QString::fromLatin1(setup.barCaption));
      values_.barHeight = setup.barHeight;
    }
    values_.data = setup.data;
  }

  UpdateEnabled();
  inForce_ = values_.symbology;
  if (reappearing) {
    ShowFields();
  } else {
    ShowSymbologyFields(setup);
  }
}

void Barcode2DBuilder::OnModeChanged(int index) {
  TakeFields();
  if (values_.symbology == PDF417) return;
  keptMode_ = index;
  values_.mode = index;
  if (values_.symbology == MAXICODE) {
    values_.data = MaxiCodeSample(index);
    updating_ = true;
    editData_ = EditTextFromData(values_.data);
    data_->setPlainText(ui::TextOfBytes(editData_, *codePage_));
    updating_ = false;
  }
}

// Only the fallback index is stored here; the list itself is read by the next TakeFields().
void Barcode2DBuilder::OnEclChanged(int index) { keptEcl_ = index; }

void Barcode2DBuilder::OnTestPrint() {
  if (!TakeFields() && exchange_.TextRefused()) return;
  TestPrint(BuildBarcode2DCommand(values_));
}

void Barcode2DBuilder::OnInsert() {
  if (!TakeFields() && exchange_.TextRefused()) return;
  if (values_.symbology == PDF417 || values_.symbology == QR_CODE) {
    keptRotation_ = values_.rotation;
    keptEccText_ = ui::ToBytes(ecl_->currentText());
  }
  InsertToLabel();
}

}  // namespace tagwright

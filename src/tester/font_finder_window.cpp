/*
 * Runs a dialog that turns a typed text size into two font proposals and prints them side by side.
 * Each Find button takes the edits into values_, runs its own search, stores the result there and
 * refreshes its own group of displays. Printing works from the stored results alone and does not
 * read the edits again. The constructor builds the widgets first, then ties the edits to values_,
 * and shows the starting values last.
 */
#include "tester/font_finder_window.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "port/printer_port.h"
#include "ui/builder_widgets.h"
#include "ui/services.h"
#include "ui/widgets.h"

namespace tagwright {

FontFinderWindow::FontFinderWindow(PrinterPort& port, QWidget* parent) : QDialog(parent), port_(port) {
  setWindowTitle(QStringLiteral("Font Finder"));

  auto* sizeBox = new QGroupBox(QStringLiteral("Font Size"), this);
  width_ = new QLineEdit(sizeBox);
  height_ = new QLineEdit(sizeBox);
  auto* sizeGrid = new QGridLayout(sizeBox);
  ui::AddCaptioned(sizeGrid, 0, 0, QStringLiteral("Width  :"), width_);
  sizeGrid->addWidget(new QLabel(QStringLiteral("mm"), sizeBox), 0, 2);
  ui::AddCaptioned(sizeGrid, 1, 0, QStringLiteral("Height :"), height_);
  sizeGrid->addWidget(new QLabel(QStringLiteral("mm"), sizeBox), 1, 2);
  // The empty fourth column takes the spare width, so the narrow edits and their "mm" labels stay
  // together on the left.
  sizeGrid->setColumnStretch(3, 1);
  for (QLineEdit* edit : {width_, height_}) edit->setMaximumWidth(100);

  // Builds one result column and hands its widgets back through displays and find, which the
  // connections and ShowChoice below depend on. The widgets belong to their Qt parents; the stored
  // pointers do not own them.
  auto makeResult = [this](const QString& title, Displays& displays, QPushButton*& find) {
    auto* column = new QVBoxLayout;
    auto* box = new QGroupBox(title, this);
    displays.font = ui::NewValueField(box);
    displays.font->setMaximumWidth(60);
    displays.xMulti = ui::NewValueField(box);
    displays.xMulti->setMaximumWidth(60);
    displays.yMulti = ui::NewValueField(box);
    displays.yMulti->setMaximumWidth(60);
    // The two groups show the same three values: the group tells them apart.
    for (QLineEdit* display : {displays.font, displays.xMulti, displays.yMulti})
      display->setAccessibleDescription(ui::AccessibleNameFromCaption(title));
    auto* grid = new QGridLayout(box);
    ui::AddCaptioned(grid, 0, 0, QStringLiteral("Font :"), displays.font);
    ui::AddCaptioned(grid, 1, 0, QStringLiteral("X Multi :"), displays.xMulti);
    ui::AddCaptioned(grid, 2, 0, QStringLiteral("Y Multi :"), displays.yMulti);
    find = new QPushButton(QStringLiteral("Find"), this);
    // Both buttons read "Find", so the group title is what tells them apart for assistive tools.
    find->setAccessibleDescription(ui::AccessibleNameFromCaption(title));
    column->addWidget(box);
    column->addWidget(find);
    return column;
  };
  QPushButton* findMost = nullptr;
  QPushButton* findRound = nullptr;
  auto* results = new QHBoxLayout;
  results->addLayout(makeResult(QStringLiteral("Most Similar"), mostSimilar_, findMost));
  // The doubled ampersand shows as a single one; a lone ampersand would be taken as a shortcut
  // marker.
  results->addLayout(makeResult(QStringLiteral("Similar && Round"), similarRound_, findRound));
  findMost->setObjectName(QStringLiteral("findMostSimilar"));
  findRound->setObjectName(QStringLiteral("findSimilarRound"));

  auto* print = new QPushButton(QStringLiteral("Print for comparsion"), this);
  auto* close = new QPushButton(QStringLiteral("Close"), this);
  // Enter pressed in a size field activates Close, not one of the searches.
  close->setDefault(true);
  QHBoxLayout* buttons = ui::ButtonRow({print, close});

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(sizeBox);
  layout->addLayout(results);
  layout->addLayout(buttons);

  exchange_.Float(width_, &values_.widthMm);
  exchange_.Float(height_, &values_.heightMm);

  connect(findMost, &QPushButton::clicked, this, [this] { OnFindMostSimilar(); });
  connect(findRound, &QPushButton::clicked, this, [this] { OnFindSimilarRound(); });
  connect(print, &QPushButton::clicked, this, [this] { OnPrint(); });
  connect(close, &QPushButton::clicked, this, &QDialog::reject);

  // Has to follow the two Float calls, which tell the exchange what to show. The proposals are not
  // part of the exchange, so ShowChoice fills them separately.
  exchange_.Show();
  ShowChoice(mostSimilar_, values_.mostSimilar);
  ShowChoice(similarRound_, values_.similarRound);
}

void FontFinderWindow::ShowChoice(const Displays& displays, const std::optional<FontChoice>& choice) {
  const QString none = QStringLiteral("-");
  displays.font->setText(choice ? QString::number(choice->font) : none);
  displays.xMulti->setText(choice ? QString::number(choice->xMulti) : none);
  displays.yMulti->setText(choice ? QString::number(choice->yMulti) : none);
}

void FontFinderWindow::OnFindMostSimilar() {
  // Take comes first because the search reads values_, not the edits. The other group keeps its
  // result, which may belong to a size typed earlier.
  exchange_.Take();
  values_.mostSimilar = FindNearestFont(values_.widthMm, values_.heightMm);
  ShowChoice(mostSimilar_, values_.mostSimilar);
}

void FontFinderWindow::OnFindSimilarRound() {
  exchange_.Take();
  values_.similarRound = FindLargerFont(values_.widthMm, values_.heightMm);
  ShowChoice(similarRound_, values_.similarRound);
}

void FontFinderWindow::OnPrint() {
  // The stored proposals start with font 3 and multipliers 1 and 1, so printing can work before
  // any search has been made.
  const std::string buffer = BuildFontComparisonCommand(values_.mostSimilar, values_.similarRound);
  if (buffer.empty()) return;  // neither search found a font: nothing to compare
  port_.Write(buffer);
}

}  // namespace tagwright

/*
 * Shows the labels of a command text in a dialog and keeps them up to date while the text changes.
 * A change restarts a single-shot timer; when it runs out, the text is read and rendered, the
 * lines not drawn are listed, a scale is chosen and the sheets are matched to the labels. A new
 * zoom or a resized view reuses the last rendering and only repeats the later steps. One scale
 * holds for all labels, and the captions and sheets are two parallel lists in label order.
 */
#include "preview/label_preview_window.h"

#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPaintEvent>
#include <QPainter>
#include <QPixmap>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "ui/widgets.h"

namespace tagwright {

namespace {

constexpr int DOTS_A_MM = 8;
constexpr int RULER = 22;  // the rulers' breadth in pixels
// FitScale can come out negative in a tiny window; this floor keeps the scale above zero, which
// the divisions in DrawRulers rely on.
constexpr double MIN_SCALE = 0.05;
constexpr double MAX_FIT_SCALE = 2.0;
// The most lines listed as not drawn; the rest are counted.
constexpr size_t MAX_LISTED = 1000;

// Six significant digits without trailing zeros: 812 dots give "101.5", 800 give "100".
QString Millimetres(int dots) { return QString::number(static_cast<double>(dots) / DOTS_A_MM, 'g', 6); }

}  // namespace

// One label with its rulers: millimetres along the top and the left edge,
// a tick each millimetre (each 5 mm when they would crowd), a number each
// 10 mm. Below full size the label is scaled down once, averaging, so thin
// lines stay visible, and kept (never larger than the label itself); at full
// size and above the exposed part is drawn straight from the label, dot for
// dot, so a large zoom costs no memory.
class LabelSheet : public QWidget {
 public:
  explicit LabelSheet(QWidget* parent) : QWidget(parent) {
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  }
  void Show(const QImage& image, double scale) {
    // The cache key stands for the image's contents, so a label that was not drawn again keeps its
    // scaled copy across updates.
    if (image.cacheKey() != image_.cacheKey() || scale != scale_) scaled_ = QImage();
    image_ = image;
    scale_ = scale;
    // sizeHint depends on the image and the scale, so the layout must be told; the repaint is
    // asked for apart, since a new image may have the same size.
    updateGeometry();
    update();
  }
  // At least one pixel each way, so a missing image still gives a valid size. 812 dots at 0.25
  // make 203 pixels.
  QSize Shown() const {
    return QSize(std::max(1, static_cast<int>(std::lround(image_.width() * scale_))),
                 std::max(1, static_cast<int>(std::lround(image_.height() * scale_))));
  }
  QSize sizeHint() const override { return Shown() + QSize(RULER + 1, RULER + 1); }

 protected:
  void paintEvent(QPaintEvent* event) override {
    QPainter p(this);
    const QSize shown = Shown();
    const QRect target(QPoint(RULER + 1, RULER + 1), shown);
    p.fillRect(rect(), palette().window());
    if (!image_.isNull() && scale_ < 1.0) {
      // Scaled at the first paint rather than in Show, so labels not yet scrolled into view cost
      // nothing.
      if (scaled_.isNull()) scaled_ = image_.scaled(shown, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
      p.drawImage(target.topLeft(), scaled_);
    } else if (!image_.isNull()) {
      // Exposed pixels are mapped back to dots: at scale 2, an exposed left edge at 123 is 100
      // pixels into the label, which starts at 23, and so reads from dot 50.
      const QRect exposed = event->rect().intersected(target);
      const QRectF source(QPointF(exposed.left() - target.left(), exposed.top() - target.top()) / scale_,
                          QSizeF(exposed.size()) / scale_);
      p.drawImage(QRectF(exposed), image_, source);
    }
    p.setPen(palette().color(QPalette::Mid));
    p.drawRect(target.adjusted(-1, -1, 0, 0));
    DrawRulers(p, shown);
    if (hasFocus()) {
      p.setPen(QPen(palette().color(QPalette::Highlight), 2));
      p.drawRect(rect().adjusted(1, 1, -1, -1));
    }
  }

 private:
  void DrawRulers(QPainter& p, QSize shown) {
    const double pxPerMm = scale_ * DOTS_A_MM;
    // The finest step whose ticks stand at least 3 pixels apart, or else 10 mm: full size has 8
    // pixels a mm and ticks each one; 0.25 has 2, so each 5 mm; 0.05 has 0.4, so each 10 mm.
    const int step = pxPerMm >= 3 ? 1 : (pxPerMm * 5 >= 3 ? 5 : 10);
    QFont f = font();
    f.setPixelSize(9);
    p.setFont(f);
    p.setPen(palette().color(QPalette::WindowText));
    const int origin = RULER + 1;
    const auto ticks = [&](int lengthPx, bool across) {
      const int mm = static_cast<int>(lengthPx / pxPerMm);
      for (int m = 0; m <= mm; m += step) {
        const int at = origin + static_cast<int>(std::lround(m * pxPerMm));
        const int tick = m % 10 == 0 ? RULER - 2 : (m % 5 == 0 ? RULER / 2 : RULER / 4);
        if (across) {
          p.drawLine(at, RULER - tick, at, RULER - 1);
          const QString number = QString::number(m);
          const bool room = at + 2 + p.fontMetrics().horizontalAdvance(number) <= width();
          // Numbers that would run past the edge are left out. When 10 mm take less than 18
          // pixels, only each 50 mm is numbered; down the side 12 are enough, as the numbers stack
          // by height there.
          if (m % 10 == 0 && room && (pxPerMm * 10 >= 18 || m % 50 == 0)) p.drawText(at + 2, 10, number);
        } else {
          p.drawLine(RULER - tick, at, RULER - 1, at);
          const bool room = at + 10 <= height();
          if (m % 10 == 0 && room && (pxPerMm * 10 >= 12 || m % 50 == 0)) p.drawText(1, at + 10, QString::number(m));
        }
      }
    };
    ticks(shown.width(), true);
    ticks(shown.height(), false);
  }

  QImage image_;
  double scale_ = 1.0;
  // Null until the next paint below full size makes it.
  QImage scaled_;
};

LabelPreviewWindow::LabelPreviewWindow(ui::CommandTextSource& source, QWidget* parent)
    : QDialog(parent), source_(&source) {
  setWindowTitle(QStringLiteral("Label Preview"));
  setModal(false);

  zoom_ = new QComboBox(this);
  zoom_->addItems(ZOOM_ITEMS);
  QLabel* zoomLabel = ui::NewLabel(this, QStringLiteral("&Zoom:"), zoom_);
  summary_ = new QLabel(this);
  summary_->setTextFormat(Qt::PlainText);
  summary_->setTextInteractionFlags(Qt::TextSelectableByKeyboard | Qt::TextSelectableByMouse);
  summary_->setFocusPolicy(Qt::TabFocus);
  auto* top = new QHBoxLayout;
  top->addWidget(zoomLabel);
  top->addWidget(zoom_);
  top->addSpacing(16);
  top->addWidget(summary_, 1);

  scroll_ = new QScrollArea(this);
  scroll_->setWidgetResizable(true);
  scroll_->setMinimumSize(360, 360);
  ui::NameControl(scroll_, QStringLiteral("Labels"));
  auto* inner = new QWidget(scroll_);
  sheets_ = new QVBoxLayout(inner);
  // The stretch stays the last entry and holds the labels at the top; ShowLabels inserts before
  // it.
  sheets_->addStretch(1);
  scroll_->setWidget(inner);
  scroll_->viewport()->installEventFilter(this);

  notDrawn_ = new QListWidget(this);
  notDrawn_->setObjectName(QStringLiteral("Not drawn"));
  notDrawn_->setMaximumHeight(120);
  notDrawn_->setWordWrap(true);
  QLabel* notDrawnLabel = ui::NewLabel(this, QStringLiteral("&Not drawn:"), notDrawn_);

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addWidget(scroll_, 1);
  layout->addWidget(notDrawnLabel);
  layout->addWidget(notDrawn_);
  resize(560, 760);

  // Each start begins the delay anew, so a burst of typing leads to one update after the last key.
  timer_.setSingleShot(true);
  timer_.setInterval(DEFAULT_UPDATE_DELAY_MS);
  connect(&timer_, &QTimer::timeout, this, &LabelPreviewWindow::UpdateNow);
  connect(&source, &ui::CommandTextSource::Changed, this, &LabelPreviewWindow::NoteChange);
  // Connected after the items were added: adding the first one changes the current index, which
  // would run ApplyZoom before the scroll area exists.
  connect(zoom_, &QComboBox::currentIndexChanged, this, &LabelPreviewWindow::ApplyZoom);
  UpdateNow();
}

LabelPreviewWindow::~LabelPreviewWindow() = default;

// For example "Label 1 of 2, 3 copies, 2 sets"; a single set is not mentioned.
QString LabelPreviewWindow::LabelCaption(const RenderedLabel& label, int index, int count) {
  QString text = QStringLiteral("Label %1 of %2, ").arg(index + 1).arg(count);
  if (!label.printed) return text + QStringLiteral("not printed yet: no P command");
  text += label.copies == 1 ? QStringLiteral("1 copy") : QStringLiteral("%1 copies").arg(label.copies);
  if (label.sets != 1) text += QStringLiteral(", %1 sets").arg(label.sets);
  return text;
}

// A window that was shown and then closed draws nothing while nobody can
// see it: typing in a long text would pay for every key.
void LabelPreviewWindow::NoteChange() {
  // The attribute tells a closed window from one not shown yet, which still updates by the timer.
  if (isHidden() && testAttribute(Qt::WA_WState_ExplicitShowHide)) {
    timer_.stop();
    stale_ = true;
    return;
  }
  timer_.start();
}

void LabelPreviewWindow::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // However many changes came while the window was closed, one update catches up with them.
  if (stale_) UpdateNow();
}

void LabelPreviewWindow::UpdateNow() {
  timer_.stop();
  stale_ = false;
  if (source_) renderer_.SetCodePage(source_->TextCodePage());
  // Only the lines about the change are read again, and only the labels
  // they change are drawn again.
  if (source_) {
    const std::string& bytes = source_->CommandBytes();
    // What the source knows to be as it was at the last reading need not be
    // compared.
    const std::optional<ui::CommandTextSource::Unchanged> same = source_->UnchangedSince(read_.value_or(~uint64_t{0}));
    // Set only after UnchangedSince was asked about the previous revision. It must name the text
    // the reader read last, or the prefix and suffix would be measured against another text.
    read_ = source_->Revision();
    rendering_ = renderer_.Render(same ? reader_.Read(bytes, same->prefix, same->suffix) : reader_.Read(bytes));
  } else {
    // The reader's last text is now the empty one, which matches no revision of a source.
    read_.reset();
    rendering_ = renderer_.Render(reader_.Read(std::string_view()));
  }
  const int count = LabelCount();
  summary_->setText(count == 0 ? QStringLiteral("No label: nothing in the text is drawn on one")
                               : (count == 1 ? QStringLiteral("1 label") : QStringLiteral("%1 labels").arg(count)));
  notDrawn_->setUpdatesEnabled(false);
  notDrawn_->clear();
  const size_t listed = std::min(rendering_.problems.size(), MAX_LISTED);
  for (size_t i = 0; i < listed; ++i) {
    const LabelProblem& problem = rendering_.problems[i];
    // Latin-1 turns each byte into one character, so text bytes in any code page can be listed
    // without a decoding error.
    notDrawn_->addItem(QStringLiteral("Line %1: %2").arg(problem.line).arg(QString::fromLatin1(problem.text.c_str())));
  }
  // With 1200 problems, 1000 are listed and this row says 200 more.
  if (rendering_.problems.size() > listed)
    notDrawn_->addItem(QStringLiteral("... and %1 lines more").arg(rendering_.problems.size() - listed));
  notDrawn_->setUpdatesEnabled(true);
  ui::NameControl(notDrawn_, QStringLiteral("Not drawn"));
  notDrawn_->setAccessibleDescription(QStringLiteral("%1 lines not drawn").arg(rendering_.problems.size()));
  // Last, because the fit depends on the sizes of the new images; it also shows the labels.
  ApplyZoom();
}

// The widest and the longest may be different labels; the scale suits both. A view of 460 by 700
// leaves 406 by 614, so a label of 812 by 1218 gets 0.5. Starting at 1 avoids dividing by zero
// when there are no labels.
double LabelPreviewWindow::FitScale() const {
  int widest = 1, longest = 1;
  for (const RenderedLabel& l : rendering_.labels) {
    widest = std::max(widest, l.image.width());
    longest = std::max(longest, l.image.height());
  }
  // Room left by the rulers, the caption over the label and the margins around it.
  const QSize room = scroll_->viewport()->size() - QSize(RULER + 32, RULER + 64);
  const double fit = std::min(static_cast<double>(room.width()) / widest, static_cast<double>(room.height()) / longest);
  return std::clamp(fit, MIN_SCALE, MAX_FIT_SCALE);
}

void LabelPreviewWindow::ApplyZoom() {
  // Indexed by the combo box entry, so the order must match ZOOM_ITEMS. Entry 0 means fit, and its
  // 0.0 is not used as a scale; no selection (-1) counts as fit too.
  static constexpr double ZOOMS[] = {0.0, 0.25, 0.5, 1.0, 2.0};
  const int index = std::max(0, zoom_->currentIndex());
  scale_ = index == 0 ? FitScale() : ZOOMS[index];
  ShowLabels();
}

void LabelPreviewWindow::ShowLabels() {
  const int count = LabelCount();
  // Widgets are reused by position, and only the surplus at the end is deleted. Deleting a widget
  // also takes it out of the layout.
  while (static_cast<int>(sheetWidgets_.size()) > count) {
    delete captions_.back();
    delete sheetWidgets_.back();
    captions_.pop_back();
    sheetWidgets_.pop_back();
  }
  QWidget* inner = scroll_->widget();
  while (static_cast<int>(sheetWidgets_.size()) < count) {
    auto* caption = new QLabel(inner);
    caption->setTextFormat(Qt::PlainText);
    auto* sheet = new LabelSheet(inner);
    // Two labels fill entries 0 to 3 and the stretch is entry 4, so the next caption goes in at 4
    // and its sheet at 5.
    const int at = sheets_->count() - 1;  // before the stretch
    sheets_->insertWidget(at, caption);
    sheets_->insertWidget(at + 1, sheet);
    captions_.push_back(caption);
    sheetWidgets_.push_back(sheet);
  }
  QWidget* previous = zoom_;
  for (int i = 0; i < count; ++i) {
    const RenderedLabel& label = rendering_.labels[static_cast<size_t>(i)];
    const QString caption = LabelCaption(label, i, count);
    captions_[static_cast<size_t>(i)]->setText(caption);
    LabelSheet* sheet = sheetWidgets_[static_cast<size_t>(i)];
    sheet->Show(label.image, scale_);
    sheet->setAccessibleName(QStringLiteral("Label %1").arg(i + 1));
    sheet->setAccessibleDescription(
        QStringLiteral("%1; %2 by %3 mm (%4 by %5 dots)")
            .arg(caption, Millimetres(label.image.width()), Millimetres(label.image.height()))
            .arg(label.image.width())
            .arg(label.image.height()));
    // Chained anew each time, since new sheets would otherwise come last: from the zoom through
    // the sheets in label order to the list.
    setTabOrder(previous, sheet);
    previous = sheet;
  }
  setTabOrder(previous, notDrawn_);
}

bool LabelPreviewWindow::eventFilter(QObject* watched, QEvent* event) {
  if (watched == scroll_->viewport() && event->type() == QEvent::Resize && zoom_->currentIndex() == 0) {
    const double fit = FitScale();
    // A resize in the direction that does not limit the fit leaves the scale as it was, and the
    // sheets need no work.
    if (std::abs(fit - scale_) > 0.001) {
      scale_ = fit;
      ShowLabels();
    }
  }
  // The event is passed on, so the viewport still handles its own resize.
  return QDialog::eventFilter(watched, event);
}

}  // namespace tagwright

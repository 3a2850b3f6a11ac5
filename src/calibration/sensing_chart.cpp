/*
 * Paints a bar chart from stored state. The Show methods change that state, renew the accessible
 * description and ask for a repaint; paintEvent does the drawing later. PlotArea fixes the
 * geometry, and both Column and ThresholdX divide it into SENSING_LEVELS equal widths, which keeps
 * bars, shading, scale and threshold line aligned.
 */
#include "calibration/sensing_chart.h"

#include <QPaintEvent>
#include <QPainter>
#include <algorithm>

#include "ui/services.h"

namespace tagwright {

namespace {
const QColor PEAK_TEXT(0, 255, 255);
const QColor PEAK_BACK(0, 0, 128);
const QColor PLAIN_BAR(128, 128, 128);
const QColor CANDIDATE_SHADE(0, 0, 128, 36);
const QColor THRESHOLD_LINE(200, 40, 0);
constexpr int AXIS_HEIGHT = 18;
constexpr int MARGIN = 6;
}  // namespace

SensingChart::SensingChart(QWidget* parent) : QWidget(parent) {
  setAccessibleName(QStringLiteral("Sensing Value Distribution chart"));
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  Describe();
}

void SensingChart::ShowIdle() {
  // counts_ and threshold_ keep their last values; paintEvent returns before it would draw them
  // while this is false.
  measured_ = false;
  lo_ = hi_ = -1;
  firstCandidate_ = 0;
  lastCandidate_ = -1;
  Describe();
  update();
}

void SensingChart::ShowDistribution(const SensingCounts& counts, int lo, int hi, int firstCandidate, int lastCandidate,
                                    int threshold) {
  measured_ = true;
  counts_ = counts;
  lo_ = lo;
  hi_ = hi;
  firstCandidate_ = firstCandidate;
  lastCandidate_ = lastCandidate;
  threshold_ = threshold;
  Describe();
  update();
}

void SensingChart::ShowThreshold(int threshold) {
  threshold_ = threshold;
  Describe();
  update();
}

void SensingChart::Describe() {
  setAccessibleDescription(ui::FromBytes(DistributionDescription(measured_, counts_, lo_, hi_, threshold_)));
}

QRectF SensingChart::PlotArea() const {
  // The lower bound of 1 keeps the area from turning empty or negative in a tiny widget. At 360 x
  // 300 it measures 348 x 270.
  return QRectF(MARGIN, MARGIN, std::max(1, width() - 2 * MARGIN), std::max(1, height() - 2 * MARGIN - AXIS_HEIGHT));
}

QRectF SensingChart::Column(int level) const {
  const QRectF area = PlotArea();
  const double w = area.width() / SENSING_LEVELS;
  return QRectF(area.left() + level * w, area.top(), w, area.height());
}

// Threshold 20 gives (20 - 8) / 8 + 0.5 = 2 column widths, the border between the columns for 16
// and 24. Threshold 0 gives -0.5 and is held at the left edge.
double SensingChart::ThresholdX() const {
  const QRectF area = PlotArea();
  const double w = area.width() / SENSING_LEVELS;
  // Level value v sits at the centre of column (v - 8) / 8.
  const double x = area.left() + ((threshold_ - 8.0) / 8.0 + 0.5) * w;  // any int, no overflow
  return std::clamp(x, area.left(), area.right());
}

void SensingChart::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const QRectF area = PlotArea();
  painter.fillRect(rect(), palette().base());
  painter.setPen(palette().color(QPalette::Mid));
  painter.drawRect(area.adjusted(-0.5, -0.5, 0.5, 0.5));

  // The level scale under the plot: every fourth level value.
  painter.setPen(palette().color(QPalette::Text));
  QFont small = font();
  // A font sized in pixels reports a point size of -1, which the minimum of 6 also catches.
  small.setPointSizeF(std::max(6.0, small.pointSizeF() * 0.8));
  painter.setFont(small);
  for (int level = 0; level < SENSING_LEVELS; level += 4) {
    const QRectF column = Column(level);
    const QRectF label(column.center().x() - 20, area.bottom() + 2, 40, AXIS_HEIGHT - 2);
    painter.drawText(label, Qt::AlignHCenter | Qt::AlignTop, QString::number(LevelValue(level)));
  }

  if (!measured_) {
    painter.setPen(PLAIN_BAR);
    painter.drawText(area, Qt::AlignCenter, QStringLiteral("No measurement"));
    return;
  }

  // Shaded before the bars are drawn, since a later fill would tint them.
  if (firstCandidate_ <= lastCandidate_) {
    const QRectF first = Column(firstCandidate_);
    const QRectF last = Column(lastCandidate_);
    painter.fillRect(QRectF(first.topLeft(), last.bottomRight()), CANDIDATE_SHADE);
  }

  // The highest count fills its column and the others scale to it: 50 against a top of 200 reaches
  // a quarter of the height. The minimum of 1 avoids dividing by zero when no count was recorded.
  const unsigned top = std::max<unsigned>(1, *std::max_element(counts_.begin(), counts_.end()));
  for (int level = 0; level < SENSING_LEVELS; ++level) {
    const QRectF column = Column(level).adjusted(1, 0, -1, 0);
    const double h = column.height() * counts_[static_cast<size_t>(level)] / top;
    const QRectF bar(column.left(), column.bottom() - h, column.width(), h);
    if (level == lo_ || level == hi_) {
      painter.fillRect(column, PEAK_BACK);
      painter.fillRect(bar, PEAK_TEXT);
    } else {
      painter.fillRect(bar, PLAIN_BAR);
    }
  }

  const double x = ThresholdX();
  QPen pen(THRESHOLD_LINE, 2, Qt::DashLine);
  painter.setPen(pen);
  painter.drawLine(QPointF(x, area.top()), QPointF(x, area.bottom()));
  painter.setFont(font());
  const QString label = QString::number(threshold_);
  const int labelWidth = painter.fontMetrics().horizontalAdvance(label) + 6;
  // The label stands right of the line unless it would reach the edge. With x = 300, a width of 30
  // and the edge at 320, it starts at 270 instead.
  const double labelLeft = x + labelWidth < area.right() ? x + 3 : x - labelWidth;
  painter.drawText(QRectF(labelLeft, area.top() + 2, labelWidth, painter.fontMetrics().height()), label);
}

}  // namespace tagwright

#pragma once
// The sensing distribution as a bar chart: one bar per level, the two
// peaks cyan on navy, the candidate levels shaded and the threshold as a
// line on the level scale (level value = index x 8 + 8). Idle, it shows no
// bars. Its accessible description names the peaks and the threshold.
#include <QWidget>

#include "calibration/core/sensing_analysis.h"

namespace tagwright {

class SensingChart : public QWidget {
  Q_OBJECT
 public:
  explicit SensingChart(QWidget* parent = nullptr);

  // No measurement: no bars, no peaks, no threshold.
  void ShowIdle();
  // A measured distribution with its peaks and candidate levels
  // (firstCandidate > lastCandidate: none).
  void ShowDistribution(const SensingCounts& counts, int lo, int hi, int firstCandidate, int lastCandidate,
                        int threshold);
  // Moves the threshold line (a level value; drawn at the chart's edge when
  // it lies beyond the scale).
  void ShowThreshold(int threshold);

  bool Measured() const { return measured_; }
  int Threshold() const { return threshold_; }
  const SensingCounts& Counts() const { return counts_; }
  // Where the threshold line is drawn, in widget coordinates.
  double ThresholdX() const;
  // The rectangle a level's bar may fill.
  QRectF Column(int level) const;

  QSize sizeHint() const override { return {360, 300}; }
  QSize minimumSizeHint() const override { return {200, 160}; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QRectF PlotArea() const;
  void Describe();

  bool measured_ = false;
  SensingCounts counts_{};
  int lo_ = -1, hi_ = -1;
  int firstCandidate_ = 0, lastCandidate_ = -1;
  int threshold_ = 0;
};

}  // namespace tagwright

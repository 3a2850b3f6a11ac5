#pragma once
// What every benchmark here shares: medians and percentiles of rounds that
// alternate between the program and its floor, and the verdict on the
// program's own cost, which is what is left of its time once the floor's
// time (the same work done without the program) is taken away.
#include <algorithm>
#include <cstdio>
#include <vector>

namespace tagwright::bench {

inline double Percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[static_cast<size_t>(p * static_cast<double>(v.size() - 1))];
}
inline double Median(const std::vector<double>& v) { return Percentile(v, 0.5); }

// The program's own cost, program minus floor, in floors; at most budget.
inline bool JudgeOwnShare(const char* what, double program, double floor, double budget, const char* unit) {
  const double own = floor > 0 ? (program - floor) / floor : 1e9;
  const bool ok = own <= budget;
  std::printf("%-44s %10.3f %s, floor %10.3f %s: own cost %6.3f floors (budget %.3f) %s\n", what, program, unit, floor,
              unit, own, budget, ok ? "ok" : "OVER");
  return ok;
}

// The program's own cost, program minus floor, in the unit; at most budget.
inline bool JudgeOwnCost(const char* what, double program, double floor, double budget, const char* unit) {
  const bool ok = program - floor <= budget;
  std::printf("%-44s %10.3f %s, floor %10.3f %s: own cost %8.3f %s (budget %.3f) %s\n", what, program, unit, floor,
              unit, program - floor, unit, budget, ok ? "ok" : "OVER");
  return ok;
}

}  // namespace tagwright::bench

namespace tagwright::bench {

// Where the floor is most of the work, or does more than the program: the
// program's time over the floor's, at most budget (a 2x slowdown of the
// program doubles it).
inline bool JudgeRatio(const char* what, double program, double floor, double budget, const char* unit) {
  const double ratio = floor > 0 ? program / floor : 1e9;
  const bool ok = ratio <= budget;
  std::printf("%-44s %10.3f %s, floor %10.3f %s: %6.3f floors (budget %.3f) %s\n", what, program, unit, floor, unit,
              ratio, budget, ok ? "ok" : "OVER");
  return ok;
}

}  // namespace tagwright::bench

namespace tagwright::bench {

// A figure that has a bound of its own (one frame for a keystroke), as
// well as a budget against a floor.
inline bool JudgeAtMost(const char* what, double value, double limit, const char* unit) {
  const bool ok = value <= limit;
  std::printf("%-44s %10.3f %s (at most %.3f) %s\n", what, value, unit, limit, ok ? "ok" : "OVER");
  return ok;
}

// One round of two: each goes first in every other round, so that neither
// always meets the machine in the state the other left it in.
template <class Program, class Floor>
void Alternate(int round, Program&& program, Floor&& floor) {
  if (round % 2 == 0) {
    program();
    floor();
  } else {
    floor();
    program();
  }
}

}  // namespace tagwright::bench

namespace tagwright::bench {

// The program's own cost in floors, from rounds taken in pairs (round i of
// the program beside round i of its floor, which alternate): the median of
// each pair's own cost. A drift of the machine's pace moves both sides of
// a pair alike and cancels, where medians taken apart keep it. At most
// budget; the medians of both sides are printed in the unit.
inline bool JudgePairedShare(const char* what, const std::vector<double>& program, const std::vector<double>& floor,
                             double budget, const char* unit) {
  std::vector<double> own;
  for (std::size_t i = 0; i < program.size() && i < floor.size(); ++i)
    own.push_back(floor[i] > 0 ? (program[i] - floor[i]) / floor[i] : 1e9);
  const double median = own.empty() ? 1e9 : Median(own);
  const bool ok = median <= budget;
  std::printf("%-44s %10.3f %s, floor %10.3f %s: own cost %6.3f floors (budget %.3f) %s\n", what, Median(program), unit,
              Median(floor), unit, median, budget, ok ? "ok" : "OVER");
  return ok;
}

}  // namespace tagwright::bench

namespace tagwright::bench {

// The mean of the middle of v: a share cut off at each end (a quarter
// leaves the middle half).
inline double TrimmedMean(std::vector<double> v, double cut) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const std::size_t drop = static_cast<std::size_t>(cut * static_cast<double>(v.size()));
  double sum = 0;
  std::size_t n = 0;
  for (std::size_t i = drop; i + drop < v.size(); ++i, ++n) sum += v[i];
  return n ? sum / static_cast<double>(n) : Median(v);
}

// As JudgePairedShare, judging the mean of the middle half of the pairs'
// own costs: it uses more of the rounds than the median and still leaves
// out the disturbed ones.
inline bool JudgeTrimmedPairedShare(const char* what, const std::vector<double>& program,
                                    const std::vector<double>& floor, double budget, const char* unit) {
  std::vector<double> own;
  for (std::size_t i = 0; i < program.size() && i < floor.size(); ++i)
    own.push_back(floor[i] > 0 ? (program[i] - floor[i]) / floor[i] : 1e9);
  const double trimmed = own.empty() ? 1e9 : TrimmedMean(own, 0.25);
  const bool ok = trimmed <= budget;
  std::printf("%-44s %10.3f %s, floor %10.3f %s: own cost %6.3f floors (budget %.3f) %s\n", what, Median(program), unit,
              Median(floor), unit, trimmed, budget, ok ? "ok" : "OVER");
  return ok;
}

}  // namespace tagwright::bench

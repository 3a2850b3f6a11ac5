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

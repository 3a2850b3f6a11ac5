#pragma once
// The media sensor's distribution: 32 levels, each with the number of
// samples that fell on it. SensingAnalysis finds the two clusters in it
// (label and gap, or label and black mark) and proposes a threshold level
// between them. No Qt.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace tagwright {

constexpr int SENSING_LEVELS = 32;
using SensingCounts = std::array<uint16_t, SENSING_LEVELS>;

// Media types as the page's "G" and "B" buttons number them.
enum SensingType : int { SENSING_GAP = 0, SENSING_BLACK_MARK = 1 };

// A level's value on the threshold scale: index * 8 + 8 (8, 16, ..., 256).
constexpr int LevelValue(int level) { return level * 8 + 8; }

struct SensingResult {
  int lo = 0;                   // the lower peak level
  int hi = 0;                   // the upper peak level (hi - lo may be 0 or negative)
  int mid = 0;                  // the middle between them
  std::vector<int> candidates;  // levels the user may pick, ascending
  int defaultLevel = 0;         // the level proposed
  // Peaks this close together call for the finer threshold values.
  bool NeedsExtra() const { return hi - lo <= 3; }
};

// G media searches upward from the first counts; B media downward from the
// last. Every level of the result lies within 0 to 31. B media with nothing
// above level 0 gives both peaks, and the proposal, at level 0.
SensingResult SensingAnalysis(const SensingCounts& counts, int sensingType);

// The eight finer threshold values offered when the peaks lie 1 to 3 levels
// apart (d = hi - lo); for any other distance there are none.
struct ExtraChoices {
  bool offered = false;         // d is 1, 2 or 3
  std::array<int, 8> values{};  // value of each of the eight buttons
};
ExtraChoices ExtraThresholds(int lo, int hi, int sensingType);
// The captions of the eight buttons: "%3.3d :" of each value, or eight
// empty captions when none are offered.
std::array<std::string, 8> ExtraCaptions(const ExtraChoices& choices);
// A peak line of the extra window: "%3.3d : " of the level value, and the
// count as "%3.3d".
std::string ExtraLevelText(int level);
std::string ExtraCountText(unsigned count);

// What the distribution chart says to assistive technology: the peaks
// (level values and counts) and the threshold, or that nothing is measured.
std::string DistributionDescription(bool measured, const SensingCounts& counts, int lo, int hi, int threshold);

}  // namespace tagwright

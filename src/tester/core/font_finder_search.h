#pragma once
// The font finder's searches: which bitmap font, with which multipliers,
// comes nearest to a text size given in millimetres; and the comparison
// label that prints two proposals one above the other. No Qt.
#include <optional>
#include <string>

namespace tagwright {

struct FontChoice {
  int font = 3;
  int xMulti = 1;
  int yMulti = 1;
  double distance = 0;  // squared distance in dots from the target size
  bool operator==(const FontChoice& o) const { return font == o.font && xMulti == o.xMulti && yMulti == o.yMulti; }
};

inline constexpr int FONT_FINDER_MAX_MULTI = 4;
// Candidates farther than this (squared dots) from the target are not taken.
inline constexpr double FONT_FINDER_DISTANCE_LIMIT = 10000;

// The font and multipliers nearest to widthMm x heightMm; a later candidate
// at an equal distance wins. nullopt when none lies within the limit.
std::optional<FontChoice> FindNearestFont(float widthMm, float heightMm);

// A larger font than the nearest one with both multipliers smaller than
// its multipliers; nullopt when there is none (the nearest search found
// nothing, or one of its multipliers is 1, or nothing lies within the limit).
std::optional<FontChoice> FindLargerFont(float widthMm, float heightMm);

// The comparison label: "SL600,0,C" CR, one "T" line for each proposal
// (the nearest at Y 50, the larger at Y 350), "P1" CR. A proposal that is
// missing leaves its line out; with both missing there is nothing to print
// and the result is empty.
std::string BuildFontComparisonCommand(const std::optional<FontChoice>& mostSimilar,
                                       const std::optional<FontChoice>& similarRound);

}  // namespace tagwright

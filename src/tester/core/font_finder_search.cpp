#include "tester/core/font_finder_search.h"

#include "language/bitmap_font_table.h"
#include "tester/core/units.h"

namespace tagwright {

namespace {

// Searches fonts firstFont..6 and multipliers below the given bounds.
std::optional<FontChoice> Search(float widthMm, float heightMm, int firstFont, int xBelow, int yBelow) {
  const double targetWidth = static_cast<double>(widthMm) * DOTS_PER_MM;
  const double targetHeight = static_cast<double>(heightMm) * DOTS_PER_MM;
  // Starting at the limit makes it inclusive: a candidate 60 dots off in width and 80 in height
  // has 3600 + 6400 = 10000 and is still taken.
  double best = FONT_FINDER_DISTANCE_LIMIT;
  std::optional<FontChoice> result;
  for (int f = firstFont; f < BitmapFontTable::COUNT; ++f) {
    for (int x = 1; x <= FONT_FINDER_MAX_MULTI && x < xBelow; ++x) {
      for (int y = 1; y <= FONT_FINDER_MAX_MULTI && y < yBelow; ++y) {
        const double dw = targetWidth - BitmapFontTable::Width(f) * x;
        const double dh = targetHeight - BitmapFontTable::Height(f) * y;
        const double d = dw * dw + dh * dh;
        if (d <= best) {  // a NaN target never passes, so it finds nothing
          best = d;
          result = FontChoice{f, x, y, d};
        }
      }
    }
  }
  return result;
}

std::string Row(const char* y, const FontChoice& c) {
  return std::string("T50,") + y + "," + std::to_string(c.font) + "," + std::to_string(c.xMulti) + "," +
         std::to_string(c.yMulti) + ",0,0,N,N,'TEST148'\r";
}

}  // namespace

std::optional<FontChoice> FindNearestFont(float widthMm, float heightMm) {
  // The bounds are exclusive, so one above the maximum leaves all multipliers open.
  return Search(widthMm, heightMm, 0, FONT_FINDER_MAX_MULTI + 1, FONT_FINDER_MAX_MULTI + 1);
}

std::optional<FontChoice> FindLargerFont(float widthMm, float heightMm) {
  const std::optional<FontChoice> nearest = FindNearestFont(widthMm, heightMm);
  if (!nearest) return std::nullopt;
  // A nearest result with multipliers 3 and 2 leaves x 1 to 2 and y 1. A multiplier of 1 leaves
  // its loop empty, hence no result.
  return Search(widthMm, heightMm, nearest->font + 1, nearest->xMulti, nearest->yMulti);
}

std::string BuildFontComparisonCommand(const std::optional<FontChoice>& mostSimilar,
                                       const std::optional<FontChoice>& similarRound) {
  if (!mostSimilar && !similarRound) return {};
  std::string buffer = "SL600,0,C\r";
  if (mostSimilar) buffer += Row("50", *mostSimilar);
  if (similarRound) buffer += Row("350", *similarRound);
  buffer += "P1\r";
  return buffer;
}

}  // namespace tagwright

/*
 * Finds two peaks in the 32-level distribution and derives a proposed level and candidates from
 * them. Gap and BlackMark are chains of scans running in opposite directions; each scan starts
 * from levels found by earlier ones, so their order matters. ExtraThresholds takes the resulting
 * peak levels and computes finer values, and the other functions turn levels and counts into text.
 */
#include "calibration/core/sensing_analysis.h"

#include <cstdio>

namespace tagwright {

namespace {

constexpr int LAST = SENSING_LEVELS - 1;

SensingResult Gap(const SensingCounts& v) {
  // s: the first level with counts.
  int s = LAST;
  // With no counts at all s stays at 31, and so do both peaks and the proposal.
  for (int i = 0; i <= LAST; ++i)
    if (v[i] > 0) {
      s = i;
      break;
    }
  // e: from s upward, the first level with a real cluster.
  int e = LAST;
  for (int i = s; i <= LAST; ++i)
    if (v[i] > 100) {
      e = i;
      break;
    }
  // p: the top of that first cluster.
  int p = LAST;
  // Stopping before LAST keeps v[i + 1] in range. The strict comparison walks across a flat top to
  // its last level.
  for (int i = e; i < LAST; ++i)
    if (v[i] > v[i + 1]) {
      p = i;
      break;
    }
  // L: the last level with counts above it; q: the top of the last cluster.
  int l = s;
  if (p < LAST) {
    l = p + 1;
    for (int i = LAST; i > p; --i)
      if (v[i] > 0) {
        l = i;
        break;
      }
  }
  int q = l;
  if (l > p) {
    q = p + 1;
    for (int i = l; i > p; --i)
      if (v[i] > v[i - 1]) {
        q = i;
        break;
      }
  }
  // A sharp step inside the range ends the first cluster there.
  if (q > p) {
    // A step counts when the upper level holds less than a quarter of the one below: 400 then 90
    // qualifies, as 360 < 400. Empty levels are ignored, and the step nearest q wins.
    for (int i = q; i > p; --i)
      if (v[i] > 0 && v[i - 1] > 0 && 4 * v[i] < v[i - 1]) {
        p = i - 1;
        break;
      }
  }
  // Taken before p moves down below, so that search changes lo but neither the candidates nor the
  // proposal. With p 10 and q 20, mid is 15, the candidates are 15 to 19 and the proposal is 17.
  const int mid = (p + q) / 2;
  if (p > s) {
    int found = s + 1;
    for (int i = p; i > s; --i)
      if (v[i] > v[i - 1]) {
        found = i;
        break;
      }
    p = found;
  }
  SensingResult r;
  r.lo = p;
  r.hi = q;
  r.mid = mid;
  for (int i = mid; i < r.hi; ++i) r.candidates.push_back(i);
  r.defaultLevel = (mid + r.hi) / 2;
  return r;
}

SensingResult BlackMark(const SensingCounts& v) {
  SensingResult r;
  // t: the last level with counts. With nothing above level 0 there is
  // nothing to search: both peaks and the proposal at level 0.
  int t = 0;
  for (int i = LAST; i >= 0; --i)
    if (v[i] > 0) {
      t = i;
      break;
    }
  // Returning here also keeps the scans below, which read v[i - 1] and start at level 1 or higher,
  // within a usable range.
  if (t < 1) return r;
  int e = 1;
  for (int i = t; i >= 1; --i)
    if (v[i] > 100) {
      e = i;
      break;
    }
  int p = 1;
  for (int i = e; i >= 1; --i)
    if (v[i] > v[i - 1]) {
      p = i;
      break;
    }
  int f = p - 1;
  for (int i = 0; i < p; ++i)
    if (v[i] > 0) {
      f = i;
      break;
    }
  int q = p - 1;
  for (int i = f; i < p; ++i)
    if (v[i] > v[i + 1]) {
      q = i;
      break;
    }
  // The mirror of the step test in Gap: scanning upward from q, the first level with more than
  // four times the count below it becomes p.
  for (int i = q; i < p; ++i)
    if (v[i] > 0 && v[i + 1] > 0 && 4 * v[i] < v[i + 1]) {
      p = i + 1;
      break;
    }
  // Fixed before p moves up towards t. With q 5 and p 15, mid is 10, the candidates are 6 to 10
  // and the proposal is 7, nearer the lower peak where Gap leans to the upper one.
  const int mid = (p + q) / 2;
  if (p < t) {
    int found = t - 1;
    for (int i = p; i < t; ++i)
      if (v[i] > v[i + 1]) {
        found = i;
        break;
      }
    p = found;
  }
  r.lo = q;
  r.hi = p;
  r.mid = mid;
  for (int i = r.lo + 1; i <= mid; ++i) r.candidates.push_back(i);
  r.defaultLevel = (mid + r.lo) / 2;
  return r;
}

// The value is passed as long, so each format needs the l modifier, as in %3.3ld.
std::string Format(const char* format, long value) {
  char text[32];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

}  // namespace

SensingResult SensingAnalysis(const SensingCounts& counts, int sensingType) {
  return sensingType == SENSING_BLACK_MARK ? BlackMark(counts) : Gap(counts);
}

ExtraChoices ExtraThresholds(int lo, int hi, int sensingType) {
  ExtraChoices c;
  const int d = hi - lo;
  if (d < 1 || d > 3) return c;
  c.offered = true;
  // For lo 10 and hi 12, k is 2: black mark gives 82 rising to 89, gap gives 94 falling to 87.
  const int k = d == 1 ? 3 : d == 2 ? 2 : 12;
  for (int j = 0; j < 8; ++j) {
    if (sensingType == SENSING_BLACK_MARK)
      c.values[static_cast<size_t>(j)] = 8 * lo + k + j;
    else
      c.values[static_cast<size_t>(j)] = d == 3 ? 8 * lo - 12 - j : 8 * hi - k - j;
  }
  return c;
}

std::array<std::string, 8> ExtraCaptions(const ExtraChoices& choices) {
  std::array<std::string, 8> captions;
  if (!choices.offered) return captions;
  for (size_t j = 0; j < captions.size(); ++j) captions[j] = Format("%3.3ld :", choices.values[j]);
  return captions;
}

std::string ExtraLevelText(int level) { return Format("%3.3ld : ", LevelValue(level)); }
std::string ExtraCountText(unsigned count) { return Format("%3.3ld", static_cast<long>(count)); }

std::string DistributionDescription(bool measured, const SensingCounts& counts, int lo, int hi, int threshold) {
  if (!measured) return "No distribution measured";
  auto peak = [&](int level) {
    // Guards the array index; a level outside the range is still printed, with count 0.
    const bool inside = level >= 0 && level < SENSING_LEVELS;
    return Format("%3.3ld", LevelValue(level)) + " (count " +
           std::to_string(inside ? counts[static_cast<size_t>(level)] : 0) + ")";
  };
  std::string text = lo == hi ? "Peak at level " + peak(lo) : "Peaks at levels " + peak(lo) + " and " + peak(hi);
  return text + "; threshold " + std::to_string(threshold);
}

}  // namespace tagwright

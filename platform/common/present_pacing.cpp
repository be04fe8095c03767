/*
 * Gaps between presents fill a ring; once a full ring's median leaves the range, paces_ stays
 * false for good.
 */
#include "platform/common/present_pacing.h"

#include <algorithm>

namespace platform {

bool PresentPacing::notePresent(double ms) {
  if (!paces_) return false;
  const double gap = ms - last_;
  const bool first = last_ < 0;
  last_ = ms;
  if (first) return true;
  if (gap > 100.0 || gap < 0) {
    count_ = 0;
    return true;
  }
  gaps_[count_ % kGaps] = gap;
  ++count_;
  if (count_ < kGaps) return true;
  // Selecting the median reorders the array, so a copy keeps gaps_ in overwrite order.
  std::array<double, kGaps> sorted = gaps_;
  std::nth_element(sorted.begin(), sorted.begin() + kGaps / 2, sorted.end());
  const double median = sorted[kGaps / 2];
  paces_ = median >= 14.0 && median <= 19.5;
  return paces_;
}

}  // namespace platform

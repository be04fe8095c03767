// Whether a display that was found to pace the game at 60 Hz still does,
// judged from the times of its presents while the game plays.
#pragma once
#include <array>
#include <cstddef>

namespace platform {

// The median of the last 30 gaps between presents must stay within 14 to
// 19.5 ms. A compositor whose presents block for 20 ms (43 a second) leaves
// that range within half a second, and from then on the display no longer
// paces: the timer does. A gap over 100 ms (the window hidden, a box up) is
// not the display's doing and starts the count again.
class PresentPacing {
 public:
  // Notes a present at time ms (a monotonic clock); false once pacing is lost.
  bool notePresent(double ms);
  bool paces() const { return paces_; }

 private:
  static constexpr size_t kGaps = 30;
  std::array<double, kGaps> gaps_{};
  size_t count_ = 0;  // gaps noted since the last restart
  double last_ = -1;
  bool paces_ = true;
};

}  // namespace platform

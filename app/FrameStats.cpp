/*
 * Condenses recorded frame durations, held in seconds, into a Summary with times in milliseconds
 * and renders that as one line of text.
 */
#include "app/FrameStats.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numeric>

namespace stomp {

FrameStats::Summary FrameStats::summary(size_t window) const {
  Summary s;
  const size_t n = window && window < frames_.size() ? window : frames_.size();
  if (n == 0) return s;
  // A copy, because nth_element reorders its input and frames_ must stay in recording order for
  // later windows.
  std::vector<float> t(frames_.end() - static_cast<std::ptrdiff_t>(n), frames_.end());
  const double total = std::accumulate(t.begin(), t.end(), 0.0);
  // Nearest-rank percentiles: the value at or below which that share of frames falls.
  auto rank = [&](double q) {
    // For 10 frames, p50 gives k = 5 and index 4, and p99 gives ceil(9.9) = 10 and index 9, the
    // slowest frame.
    const size_t k = static_cast<size_t>(std::ceil(q * static_cast<double>(n)));
    const auto it = t.begin() + static_cast<std::ptrdiff_t>(std::clamp<size_t>(k, 1, n) - 1);
    std::nth_element(t.begin(), it, t.end());
    return static_cast<double>(*it) * 1000.0;
  };
  s.frames = n;
  // Frames over total time, not a mean of rates: 10 ms and 30 ms give 2 / 0.04 = 50.
  s.fps = total > 0.0 ? static_cast<double>(n) / total : 0.0;
  s.p50 = rank(0.50);
  s.p99 = rank(0.99);
  s.max = static_cast<double>(*std::max_element(t.begin(), t.end())) * 1000.0;
  return s;
}

std::string FrameStats::format(const Summary& s) {
  char buf[160];
  std::snprintf(buf, sizeof buf, "stats: frames=%zu fps=%.1f frame_ms p50=%.3f p99=%.3f max=%.3f", s.frames, s.fps,
                s.p50, s.p99, s.max);
  return buf;
}

}  // namespace stomp

#pragma once
// Frame-time readout: each frame's wall time, summarised as frames, fps and the p50 / p99 /
// max frame time (printed by --stats at exit, shown by the windowed F3 overlay).
#include <string>
#include <vector>

namespace stomp {

class FrameStats {
 public:
  FrameStats() { frames_.reserve(1 << 16); }
  void add(double seconds) { frames_.push_back(static_cast<float>(seconds)); }
  size_t frames() const { return frames_.size(); }

  struct Summary {
    size_t frames = 0;
    double fps = 0.0;  // frames per second of the measured time
    double p50 = 0.0, p99 = 0.0, max = 0.0;  // milliseconds
  };
  // Over every frame so far, or only the last `window` frames (the overlay).
  Summary summary(size_t window = 0) const;
  // "stats: frames=600 fps=1234.5 frame_ms p50=0.712 p99=1.502 max=3.020"
  static std::string format(const Summary& s);

 private:
  std::vector<float> frames_;
};

}  // namespace stomp

#pragma once
// Timed sequences: C++20 coroutines stepped once per frame on scaled time.
//
//   Sequence countdown() {
//     co_await wait(1.0);          // scaled seconds
//     co_await nextFrame();
//     co_await until([&] { return op->isDone; });
//     co_await otherSequence();    // runs a nested sequence to its end
//   }
//
// A sequence belongs to a component (Component::startSequence) and ends with its object.
// With time scale 0 no sequence resumes.
//
// g++ 12 destroys a closure written inside a co_await expression once more than it builds it,
// whether the sequence resumes or is destroyed while it waits. A closure that owns something
// (a by-copy shared_ptr, string, vector) would release it twice, so `until` refuses such a
// temporary at compile time; name the predicate first:
//
//     auto loaded = [op] { return op->isDone; };
//     co_await until(loaded);
//
// Closures holding only pointers and references ([this], [&]) have nothing to release twice.
#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <type_traits>
#include <utility>

namespace stomp {

class SequenceRunner;

/// A timed sequence: a coroutine the runner steps once per frame until it ends.
class Sequence {
 public:
  /// The coroutine protocol's promise: where the sequence records its end and who awaits it.
  struct promise_type {
    /// The sequence awaiting this one, resumed when it ends.
    std::coroutine_handle<> continuation;
    /// Ran to its end.
    bool finished = false;
    /// The sequence the coroutine's call returns.
    Sequence get_return_object() { return Sequence(std::coroutine_handle<promise_type>::from_promise(*this)); }
    /// Starts suspended: the runner makes the first step.
    std::suspend_always initial_suspend() noexcept { return {}; }
    /// Marks the end and hands control back to the awaiting sequence.
    struct FinalAwaiter {
      /// Never ready: the end always goes through await_suspend.
      bool await_ready() noexcept { return false; }
      /// Hands control to the awaiting sequence, or back to the runner.
      std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> h) noexcept {
        h.promise().finished = true;
        if (h.promise().continuation) return h.promise().continuation;
        return std::noop_coroutine();
      }
      /// Nothing to return.
      void await_resume() noexcept {}
    };
    /// Suspends at the end so that the handle stays readable.
    FinalAwaiter final_suspend() noexcept { return {}; }
    /// Sequences return nothing.
    void return_void() {}
    /// Logs the escaped exception and ends the sequence.
    void unhandled_exception();
  };

  Sequence() = default;
  /// Takes over a coroutine handle.
  explicit Sequence(std::coroutine_handle<promise_type> h) : h_(h) {}
  Sequence(Sequence&& o) noexcept : h_(std::exchange(o.h_, {})) {}
  Sequence& operator=(Sequence&& o) noexcept {
    if (this != &o) {
      reset();
      h_ = std::exchange(o.h_, {});
    }
    return *this;
  }
  Sequence(const Sequence&) = delete;
  Sequence& operator=(const Sequence&) = delete;
  ~Sequence() { reset(); }

  /// Holds a coroutine.
  bool valid() const { return static_cast<bool>(h_); }
  /// Ran to its end (or holds none).
  bool finished() const { return !h_ || h_.promise().finished; }
  /// The coroutine it holds.
  std::coroutine_handle<promise_type> handle() const { return h_; }

  /// Awaiting a sequence from another runs it to its end first.
  bool await_ready() const noexcept { return finished(); }
  /// Runs the nested sequence now and resumes `parent` when it ends.
  std::coroutine_handle<> await_suspend(std::coroutine_handle<> parent) noexcept {
    h_.promise().continuation = parent;
    return h_;
  }
  /// Nothing to return.
  void await_resume() noexcept {}

 private:
  void reset() {
    if (h_) h_.destroy();
    h_ = {};
  }
  std::coroutine_handle<promise_type> h_;
};

/// Where a suspended coroutine waits; the runner resumes it when the condition holds.
struct SequenceWait {
  /// What it waits for: scaled seconds, the next frame or a predicate.
  enum class Kind { Seconds, NextFrame, Until } kind = Kind::NextFrame;
  /// Scaled seconds to wait, for Kind::Seconds.
  double seconds = 0.0;
  /// Waited on until true, for Kind::Until.
  std::function<bool()> predicate;

  /// Never ready: the runner decides when it resumes.
  bool await_ready() const noexcept { return false; }
  /// Hands the coroutine to the current runner with this condition.
  void await_suspend(std::coroutine_handle<> h);
  /// Nothing to return.
  void await_resume() noexcept {}
};

/// Waits `seconds` of scaled time.
inline SequenceWait wait(double seconds) { return {SequenceWait::Kind::Seconds, seconds, {}}; }
/// Waits for the next frame.
inline SequenceWait nextFrame() { return {SequenceWait::Kind::NextFrame, 0.0, {}}; }
/// A predicate `until` may take as written: a named one (copied), or a temporary with nothing to
/// destroy.
template <class F>
concept UntilPredicate = std::is_invocable_r_v<bool, F&> &&
                         (std::is_lvalue_reference_v<F> || std::is_trivially_destructible_v<std::remove_cvref_t<F>>);

/// Waits until `pred` returns true, checked once a frame.
template <class F>
  requires UntilPredicate<F>
SequenceWait until(F&& pred) {
  return {SequenceWait::Kind::Until, 0.0, std::function<bool()>(std::forward<F>(pred))};
}

}  // namespace stomp

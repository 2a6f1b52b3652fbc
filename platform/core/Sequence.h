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

class Sequence {
 public:
  struct promise_type {
    std::coroutine_handle<> continuation;
    bool finished = false;
    Sequence get_return_object() { return Sequence(std::coroutine_handle<promise_type>::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    struct FinalAwaiter {
      bool await_ready() noexcept { return false; }
      std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> h) noexcept {
        h.promise().finished = true;
        if (h.promise().continuation) return h.promise().continuation;
        return std::noop_coroutine();
      }
      void await_resume() noexcept {}
    };
    FinalAwaiter final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception();
  };

  Sequence() = default;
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

  bool valid() const { return static_cast<bool>(h_); }
  bool finished() const { return !h_ || h_.promise().finished; }
  std::coroutine_handle<promise_type> handle() const { return h_; }

  /// Awaiting a sequence from another runs it to its end first.
  bool await_ready() const noexcept { return finished(); }
  std::coroutine_handle<> await_suspend(std::coroutine_handle<> parent) noexcept {
    h_.promise().continuation = parent;
    return h_;
  }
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
  enum class Kind { Seconds, NextFrame, Until } kind = Kind::NextFrame;
  double seconds = 0.0;
  std::function<bool()> predicate;

  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<> h);
  void await_resume() noexcept {}
};

inline SequenceWait wait(double seconds) { return {SequenceWait::Kind::Seconds, seconds, {}}; }
inline SequenceWait nextFrame() { return {SequenceWait::Kind::NextFrame, 0.0, {}}; }
/// A predicate `until` may take as written: a named one (copied), or a temporary with nothing to
/// destroy.
template <class F>
concept UntilPredicate = std::is_invocable_r_v<bool, F&> &&
                         (std::is_lvalue_reference_v<F> || std::is_trivially_destructible_v<std::remove_cvref_t<F>>);

template <class F>
  requires UntilPredicate<F>
SequenceWait until(F&& pred) {
  return {SequenceWait::Kind::Until, 0.0, std::function<bool()>(std::forward<F>(pred))};
}

}  // namespace stomp

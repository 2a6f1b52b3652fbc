/*
 * Routes the replaced operators through two helpers that bump a per-thread counter and then take
 * memory from the C heap. A meter remembers the counter when it is built and reports the growth
 * since, so build it right before the measured loop and report right after it, on the same thread.
 * Frees are not counted.
 */
#pragma once
// Counts heap allocations made by this thread, so a benchmark can report allocations per
// iteration. Replaces the global operator new and delete: include it in exactly one source
// of a benchmark program.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <new>

namespace stomp::bench {

// Being inline and thread_local, it is one counter per thread, and no locking is needed.
inline thread_local uint64_t tAllocations = 0;

inline uint64_t allocations() { return tAllocations; }

// Allocations made while one benchmark loop ran, reported per iteration.
class AllocationMeter {
 public:
  AllocationMeter() : start_(tAllocations) {}
  void report(benchmark::State& state, const char* name = "allocs_per_iter") const {
    // The difference is taken before the counter map is touched, so allocations made by reporting
    // stay out of the figure.
    const double n = static_cast<double>(tAllocations - start_);
    // 300 allocations over 100 iterations give 3. The floor of 1 avoids dividing by zero when no
    // iteration ran.
    state.counters[name] = benchmark::Counter(n / static_cast<double>(std::max<int64_t>(1, state.iterations())));
  }

 private:
  uint64_t start_;
};

namespace detail {
inline void* allocate(std::size_t n) {
  ++tAllocations;
  // malloc(0) may return null, which would look like exhausted memory, so an empty request asks
  // for one byte.
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
inline void* allocateAligned(std::size_t n, std::align_val_t a) {
  ++tAllocations;
  const std::size_t align = static_cast<std::size_t>(a);
  void* p = nullptr;
  // posix_memalign rejects alignments smaller than a pointer, so on a 64-bit system a request for
  // 4 is raised to 8.
  if (posix_memalign(&p, align < sizeof(void*) ? sizeof(void*) : align, n ? n : 1) != 0) throw std::bad_alloc();
  return p;
}
}  // namespace detail

}  // namespace stomp::bench

void* operator new(std::size_t n) { return stomp::bench::detail::allocate(n); }
void* operator new[](std::size_t n) { return stomp::bench::detail::allocate(n); }
// The nothrow forms must report failure as null, so the helper's bad_alloc is caught here.
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
  try {
    return stomp::bench::detail::allocate(n);
  } catch (...) {
    return nullptr;
  }
}
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept {
  try {
    return stomp::bench::detail::allocate(n);
  } catch (...) {
    return nullptr;
  }
}
void* operator new(std::size_t n, std::align_val_t a) { return stomp::bench::detail::allocateAligned(n, a); }
void* operator new[](std::size_t n, std::align_val_t a) { return stomp::bench::detail::allocateAligned(n, a); }
// Memory from both malloc and posix_memalign is released with free, so every delete form can
// ignore size and alignment.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }

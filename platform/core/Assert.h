#pragma once
// Checks of what the code relies on (programmer errors, never bad input): a failed check
// prints where and why and aborts. On in Debug, RelWithDebInfo (the tests) and the sanitizer
// build; a Release build compiles them out (STOMP_ASSERTS=0), so a check must never carry
// work the program needs.
//
//   STOMP_ASSERT(index < size(), "a handle's slot is inside the table");
//
// Content and user errors (files, network, scripts) are logged and the call returns instead.
#ifndef STOMP_ASSERTS
#define STOMP_ASSERTS 1
#endif

namespace stomp {
/// Prints "assertion failed at FILE:LINE: CONDITION (MESSAGE)" to standard error and aborts.
[[noreturn]] void assertFailed(const char* condition, const char* message, const char* file, int line);
}  // namespace stomp

#if STOMP_ASSERTS
#define STOMP_ASSERT(condition, message) \
  ((condition) ? static_cast<void>(0) : ::stomp::assertFailed(#condition, message, __FILE__, __LINE__))
#else
#define STOMP_ASSERT(condition, message) static_cast<void>(0)
#endif

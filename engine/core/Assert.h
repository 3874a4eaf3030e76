#pragma once
// Assertions for programmer errors: a broken invariant, a call the API forbids. Unlike assert() they
// stay on in every build, release builds of the tests included (NDEBUG does not turn them off): a
// failed one logs "file:line: assertion failed: <condition>: <message>" and aborts. A build that must
// not pay for them defines ENG_NO_ASSERT (the top CMakeLists.txt offers it as an option, refused
// for builds with tests).
// Outside faults (a missing file, a corrupt save, a bad flag) are no assertion: they log one line and
// return an empty value or false.

namespace eng {

/// Logs the failed assertion (to stderr and to the log sink, if one is set) and aborts.
[[noreturn]] void assertionFailed(const char* condition, const char* message, const char* file, int line);

}  // namespace eng

#ifdef ENG_NO_ASSERT
// The condition is not evaluated, only type-checked.
#define ENG_ASSERT(condition, message) static_cast<void>(sizeof(!(condition)))
#else
/// Aborts with `message` (a string literal) when `condition` is false.
#define ENG_ASSERT(condition, message) \
    ((condition) ? static_cast<void>(0) : ::eng::assertionFailed(#condition, message, __FILE__, __LINE__))
#endif

#pragma once
// std::bit_cast where the standard library has it; otherwise the compiler's builtin that the
// standard libraries build theirs on (libc++ 13, which the browser build uses, has none).
#include <bit>
#include <type_traits>

namespace eng {

#if defined(__cpp_lib_bit_cast)
using std::bit_cast;
#else
/// The bits of `from` read as a To (both trivially copyable, of one size).
template <class To, class From>
[[nodiscard]] constexpr To bit_cast(const From& from) noexcept {
    static_assert(sizeof(To) == sizeof(From), "bit_cast between types of different sizes");
    static_assert(std::is_trivially_copyable_v<To> && std::is_trivially_copyable_v<From>,
                  "bit_cast of a type that is not trivially copyable");
    return __builtin_bit_cast(To, from);
}
#endif

}  // namespace eng

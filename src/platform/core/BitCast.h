// std::bit_cast, and the same on memcpy where the standard library lacks it (libc++ before 14,
// the web build's): the store writes and compares floats by their exact bits.
#pragma once

#include <bit>
#include <cstring>
#include <type_traits>

namespace sh {

template <class To, class From>
To BitCast(const From& from) noexcept {
    static_assert(sizeof(To) == sizeof(From) && std::is_trivially_copyable_v<To> &&
                  std::is_trivially_copyable_v<From>);
#if defined(__cpp_lib_bit_cast)
    return std::bit_cast<To>(from);
#else
    To to;
    std::memcpy(&to, &from, sizeof to);
    return to;
#endif
}

}  // namespace sh

// SPDX-FileCopyrightText: 2026 Plenvokat developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Included before every engine test when it is built with emscripten, whose libc++
// (13) lacks std::bit_cast and the floating-point charconv the tests call. musl's
// strtod rounds correctly and its printf prints exactly, so the tests' own oracles
// stay exact. Natively these are never included.
#pragma once

#include <version>

#if defined(__EMSCRIPTEN__) && !defined(__cpp_lib_to_chars)

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <system_error>
#include <type_traits>

namespace std {

#if !defined(__cpp_lib_bit_cast)
template <class Nach, class Von>
    requires(sizeof(Nach) == sizeof(Von) && is_trivially_copyable_v<Nach> && is_trivially_copyable_v<Von>)
constexpr Nach bit_cast(const Von& von) noexcept
{
    return __builtin_bit_cast(Nach, von);
}
#endif

inline from_chars_result from_chars(const char* anfang, const char* ende, double& wert)
{
    const string text(anfang, ende);
    char* rest = nullptr;
    const double gelesen = strtod(text.c_str(), &rest);
    if (rest == text.c_str()) {
        return {anfang, errc::invalid_argument};
    }
    const bool ueberlauf = isinf(gelesen);
    if (!ueberlauf) {
        wert = gelesen;
    }
    return {anfang + (rest - text.c_str()), ueberlauf ? errc::result_out_of_range : errc()};
}

inline to_chars_result to_chars(char* anfang, char* ende, double wert, chars_format form)
{
    const char* muster = form == chars_format::hex ? "%a" : form == chars_format::scientific ? "%e" : "%.17g";
    const int laenge = snprintf(anfang, static_cast<size_t>(ende - anfang), muster, wert);
    if (laenge < 0 || laenge >= ende - anfang) {
        return {ende, errc::value_too_large};
    }
    // %a writes "0x1.8p+1"; to_chars writes "1.8p+1".
    if (form == chars_format::hex && laenge >= 2) {
        const size_t vorn = wert < 0 || signbit(wert) ? 1 : 0;
        memmove(anfang + vorn, anfang + vorn + 2, static_cast<size_t>(laenge) - vorn - 2);
        return {anfang + laenge - 2, errc()};
    }
    return {anfang + laenge, errc()};
}

}  // namespace std

#endif

// SPDX-FileCopyrightText: 2026 Plenvokat developers
// SPDX-License-Identifier: GPL-3.0-or-later

// What every fuzz target asserts: a value, or exactly the conversion error of its kind.
#pragma once

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

[[noreturn]] inline void verstoss(const char* was, std::string_view text)
{
    std::fprintf(stderr, "%s for text of %zu bytes\n", was, text.size());
    std::abort();
}

inline void meldungpruefen(const char* meldung, std::string_view text, std::string_view art)
{
    std::string erwartet = "\"" + std::string(text) + "\" is an invalid " + std::string(art);
    erwartet.resize(std::min(erwartet.size(), erwartet.find('\0')));  // what() ends at a NUL
    if (erwartet != meldung) {
        verstoss("wrong message", text);
    }
}

// SPDX-FileCopyrightText: 2026 Plenvokat developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The separators from the user's locale, as the window takes them.
#pragma once

#include "zahlentext.h"

#include <string>
#include <string_view>

namespace plenvokat::rechner {

// A locale setting in the C library's multibyte form (localeconv) as UTF-16 text;
// empty when it does not convert.
std::u16string alsutf16(std::string_view einstellung);

// Takes the locale from the environment (setlocale(LC_ALL, "")), reads the decimal and
// thousands separators of LC_NUMERIC through trennerauseinstellung, then puts
// LC_NUMERIC back to "C" so that no C library call reads numbers differently.
// Call once, before any thread starts, as setlocale is no thread's own.
Trenner trennerausumgebung();

}  // namespace plenvokat::rechner

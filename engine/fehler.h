// SPDX-FileCopyrightText: 2026 Plenvokat developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The engine's errors. what() is the exact message the user sees.
#pragma once

#include <stdexcept>
#include <string>

namespace plenvokat {

// A number text that does not convert: "<text>" is an invalid float / integer.
class Umwandlungsfehler : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// An invalid floating-point operation, such as comparing a NaN.
class Rechenfehler : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace plenvokat

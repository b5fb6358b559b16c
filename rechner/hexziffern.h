// SPDX-FileCopyrightText: 2026 Plenvokat developers
// SPDX-License-Identifier: GPL-3.0-or-later

// A byte as two lower-case hex digits: \xNN in messages, \u00NN in JSON.
#pragma once

#include <array>
#include <string_view>

namespace plenvokat::rechner {

constexpr std::array<char, 2> hexziffern(unsigned char c)
{
    constexpr std::string_view ziffern = "0123456789abcdef";
    return {ziffern[c >> 4U], ziffern[c & 0xFU]};
}

}  // namespace plenvokat::rechner

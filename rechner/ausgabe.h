// SPDX-FileCopyrightText: 2026 Plenvokat developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Writing to a file descriptor, whole, whatever kind of file it is.
#pragma once

#include "fehler.h"

#include <optional>
#include <string_view>

namespace plenvokat::rechner {

// Writes all of daten, through interrupted and partial writes and a non-blocking fd.
// A fault: Art::rohrzu when nobody reads any more, else Art::ausgabe "<name>: <reason>".
std::optional<Fehler> allesschreiben(int fd, std::string_view daten, std::string_view name = "standard output");

}  // namespace plenvokat::rechner

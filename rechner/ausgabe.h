// SPDX-FileCopyrightText: 2026 Plenvokat developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Writing to a file descriptor, whole, whatever kind of file it is.
#pragma once

#include <string_view>

namespace plenvokat::rechner {

// Writes all of daten, through interrupted and partial writes and a non-blocking fd.
// Gives 0, or the errno of the failed write.
int allesschreiben(int fd, std::string_view daten);

}  // namespace plenvokat::rechner

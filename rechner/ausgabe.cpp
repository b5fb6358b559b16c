// SPDX-FileCopyrightText: 2026 Plenvokat developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ausgabe.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstring>
#include <string>

namespace plenvokat::rechner {

// Pushes a block of bytes through write until none is left, and turns the errno of a failed call
// into a retry, a wait or a returned Fehler.
std::optional<Fehler> allesschreiben(int fd, std::string_view daten, std::string_view name)
{
    while (!daten.empty()) {
        const ssize_t n = ::write(fd, daten.data(), daten.size());
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            if (errno == EAGAIN || errno == EWOULDBLOCK) {
                // A timeout of -1 waits without limit; poll's own result is not looked at, as the
                // next write reports a broken fd.
                pollfd warten{fd, POLLOUT, 0};
                ::poll(&warten, 1, -1);
                continue;
            }
            if (errno == EPIPE) {
                return Fehler{Art::rohrzu, {}};
            }
            return Fehler{Art::ausgabe, std::string(name) + ": " + std::strerror(errno)};
        }
        daten.remove_prefix(static_cast<std::size_t>(n));
    }
    return std::nullopt;
}

}  // namespace plenvokat::rechner

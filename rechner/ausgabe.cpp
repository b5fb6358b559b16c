// SPDX-FileCopyrightText: 2026 Plenvokat developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ausgabe.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>

namespace plenvokat::rechner {

int allesschreiben(int fd, std::string_view daten)
{
    while (!daten.empty()) {
        const ssize_t n = ::write(fd, daten.data(), daten.size());
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            if (errno == EAGAIN || errno == EWOULDBLOCK) {
                pollfd warten{fd, POLLOUT, 0};
                ::poll(&warten, 1, -1);
                continue;
            }
            return errno;
        }
        daten.remove_prefix(static_cast<std::size_t>(n));
    }
    return 0;
}

}  // namespace plenvokat::rechner

// SPDX-FileCopyrightText: 2026 Plenvokat developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The progress bar of a table on standard error: rows, rows per second, and for a file
// of known size the part read and the time left.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

namespace plenvokat::rechner {

class Fortschritt {
public:
    using Uhr = std::chrono::steady_clock;
    static constexpr auto ab = std::chrono::seconds(1);            // no bar for a short table
    static constexpr auto takt = std::chrono::milliseconds(200);  // redrawn at most this often

    using Zeitgeber = Uhr::time_point (*)();

    // fd: where the bar goes. an: whether to draw at all. groesse: the input's bytes,
    // 0 when unknown. ausgabeterminal: the output goes to a terminal too. jetzt: the
    // clock, which tests replace.
    Fortschritt(int fd, bool an, std::uint64_t groesse, bool ausgabeterminal, Zeitgeber jetzt = &Uhr::now);

    void melden(std::uint64_t zeilen, std::uint64_t bytes)
    {
        zeilen_ = zeilen;
        bytes_ = bytes;
    }

    // Draws when due: a second after the start, then every takt.
    void vielleichtzeichnen();

    // Takes the bar away before a message, or before rows to a terminal.
    void wegvor(bool meldung)
    {
        if (gezeigt_ && (meldung || ausgabeterminal_)) {
            weg();
        }
    }

    void weg();

private:
    Zeitgeber jetzt_;
    int fd_;
    bool an_;
    std::uint64_t groesse_;
    Uhr::time_point start_;
    Uhr::time_point zuletzt_{};
    bool ausgabeterminal_;
    bool gezeigt_ = false;
    std::uint64_t zeilen_ = 0;
    std::uint64_t bytes_ = 0;
};

// The time left as the bar shows it: minutes and two digits of seconds, "0:10", "12:05".
std::string restzeit(std::uint64_t sekunden);

}  // namespace plenvokat::rechner

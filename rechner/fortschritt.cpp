// SPDX-FileCopyrightText: 2026 Plenvokat developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "fortschritt.h"

#include "ausgabe.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace plenvokat::rechner {

// Draws a progress line that rewrites itself in place. Fortschritt::melden only stores the counts;
// vielleichtzeichnen decides by the clock whether to draw them, and weg erases the line. They
// share gezeigt_, true while a bar stands: without one, weg writes nothing and the next drawing
// does not wait for takt.
std::string restzeit(std::uint64_t sekunden)
{
    const std::uint64_t sek = sekunden % 60;
    return std::to_string(sekunden / 60) + (sek < 10 ? ":0" : ":") + std::to_string(sek);
}

Fortschritt::Fortschritt(int fd, bool an, std::uint64_t groesse, bool ausgabeterminal, Zeitgeber jetzt)
    : jetzt_(jetzt), fd_(fd), an_(an), groesse_(groesse), start_(jetzt()), ausgabeterminal_(ausgabeterminal)
{
}

void Fortschritt::vielleichtzeichnen()
{
    if (!an_) {
        return;
    }
    const auto jetzt = jetzt_();
    // Waiting for ab also keeps sekunden at 1 or more for the division below.
    if (jetzt - start_ < ab || (gezeigt_ && jetzt - zuletzt_ < takt)) {
        return;
    }
    zuletzt_ = jetzt;
    const double sekunden = std::chrono::duration<double>(jetzt - start_).count();
    std::string text = "\r\033[K";
    if (groesse_ > 0) {
        // The cap keeps breite - voll from going negative if more bytes arrive than groesse_
        // announced.
        const double anteil = std::min(1.0, static_cast<double>(bytes_) / static_cast<double>(groesse_));
        constexpr int breite = 20;
        const int voll = static_cast<int>(anteil * breite);
        text += '[';
        text.append(static_cast<std::size_t>(voll), '#');
        text.append(static_cast<std::size_t>(breite - voll), ' ');
        text += "] " + std::to_string(static_cast<int>(anteil * 100.0)) + " %  ";
    }
    text += std::to_string(zeilen_) + " rows  " +
            std::to_string(static_cast<std::uint64_t>(static_cast<double>(zeilen_) / sekunden)) + " rows/s";
    if (groesse_ > 0 && bytes_ > 0) {
        // Assumes the pace so far: 25 of 100 bytes in 10 s leave 10 * 75 / 25 = 30 s. The inner
        // min stops the unsigned subtraction from wrapping.
        const double rest = sekunden * static_cast<double>(groesse_ - std::min(bytes_, groesse_)) /
                            static_cast<double>(bytes_);
        text += "  " + restzeit(static_cast<std::uint64_t>(std::llround(rest))) + " left";
    }
    allesschreiben(fd_, text);
    gezeigt_ = true;
}

void Fortschritt::weg()
{
    if (gezeigt_) {
        allesschreiben(fd_, "\r\033[K");
        gezeigt_ = false;
    }
}

}  // namespace plenvokat::rechner

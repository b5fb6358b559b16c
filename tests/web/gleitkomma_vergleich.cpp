// SPDX-FileCopyrightText: 2026 Plenvokat developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Writes the adapter's shortest texts, its exact expansions and what it reads, one line
// each. Built natively and with emscripten, both outputs must be the same.
//   gleitkomma_vergleich [COUNT]

#include "gleitkomma.h"
#include "gleitkomma_faelle.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <system_error>

namespace {

void schreiben(double v)
{
    std::array<char, plenvokat::kurzplatz> text{};
    const char* ende = plenvokat::kurzschreiben(v, text.data());
    std::printf("%.*s\n", static_cast<int>(ende - text.data()), text.data());
}

// The text read, the error by name (errno values differ between C libraries), how
// much was read, and the value as its shortest text.
void lesen(const char* t)
{
    double wert = -1.0;
    const auto [ende, fehler] = plenvokat::gleitkommalesen(t, t + std::strlen(t), wert);
    const char* art = fehler == std::errc() ? "ok"
                      : fehler == std::errc::invalid_argument ? "invalid"
                      : fehler == std::errc::result_out_of_range ? "range" : "other";
    std::printf("'%s' %s %d ", t, art, static_cast<int>(ende - t));
    schreiben(wert);
}

}  // namespace

int main(int argc, char** argv)
{
    const long anzahl = argc > 1 ? std::atol(argv[1]) : 50000;
    long i = 0;
    gleitkommafaelle::doubles(anzahl, [&i](double v) {
        schreiben(v);
        if (i++ % 64 == 0 && std::isfinite(v)) {
            std::array<char, 800> text{};
            const char* ende = plenvokat::wissenschaftlichschreiben(v, 780, text.data(), text.data() + text.size());
            std::printf("%.*s\n", static_cast<int>(ende - text.data()), text.data());
        }
    });
    for (const char* t : gleitkommafaelle::texte) {
        lesen(t);
    }
    return 0;
}

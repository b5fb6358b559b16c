// SPDX-FileCopyrightText: 2026 Plenvokat developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The page's section "Nachweis und Messzeit" built by emscripten as the page builds it,
// run under node: its lines for the cases seite_nachweis_test.sh also gives the command
// line, with a decimal comma.
#include <cstdint>
#include <cstdio>

extern "C" {
int plenvokat_nachweis(std::int32_t k1, std::int32_t k2, double t1, double t2, double alpha, double beta,
                       double ueberdeckung, double w, double urel, int dezimal, int tausender);
int plenvokat_planen(double r1, double r2, int regel, double alpha, double macht, double zeit1, double richtwert,
                     double beta, double w, double urel, int dezimal, int tausender);
const char* plenvokat_nachweiszeilen();
}

namespace {

void zeigen(int ergebnis)
{
    std::printf("%s", ergebnis == 0 ? plenvokat_nachweiszeilen() : "fault\n");
    std::printf("==\n");
}

}  // namespace

int main()
{
    constexpr int komma = ',';
    constexpr int punkt = '.';
    zeigen(plenvokat_nachweis(41782, 2591, 7200, 360, 0.05, 0.05, 0.95, 11.111111111111111, 0.19909, komma, punkt));
    zeigen(plenvokat_nachweis(12, 30, 1, 1, 0.05, 0.05, 0.95, 1, 0, komma, punkt));
    zeigen(plenvokat_nachweis(120, 35, 60, 10, 0.01, 0.1, 0.9, 1, 0, komma, punkt));
    zeigen(plenvokat_planen(10, 13, 0, 0.05, 0.8, 0, 0, 0.05, 1, 0, komma, punkt));
    zeigen(plenvokat_planen(2, 3, 0, 0.05, 0.8, 60, 1, 0.05, 1, 0, komma, punkt));
    zeigen(plenvokat_planen(1, 1.5, 1, 0.05, 0.9, 0, 0, 0.05, 1, 0, komma, punkt));
    return 0;
}

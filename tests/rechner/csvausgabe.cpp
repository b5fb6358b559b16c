// SPDX-FileCopyrightText: 2026 Plenvokat developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The records of standard input, for csvvergleich.py: read in pieces of the size given
// (default 64 KiB), each record written as "R <line> <fields>\n" and then each field as
// "<bytes>:<field>\n", a faulty one as "F <line> <reason>\n".
#include "csvleser.h"

#include <unistd.h>

#include <charconv>
#include <string>
#include <string_view>
#include <vector>

namespace {

using namespace plenvokat::rechner;

class Schreiber : public Datensatzziel {
public:
    void datensatz(const Datensatz& s) override
    {
        if (!s.fehler.empty()) {
            aus += "F " + std::to_string(s.zeile) + " ";
            aus += s.fehler;
            aus += '\n';
            return;
        }
        aus += "R " + std::to_string(s.zeile) + " " + std::to_string(s.felder.size()) + "\n";
        for (const std::string_view f : s.felder) {
            aus += std::to_string(f.size()) + ":";
            aus += f;
            aus += '\n';
        }
    }
    std::string aus;
};

}  // namespace

int main(int argc, char** argv)
{
    std::size_t groesse = std::size_t{64} * 1024;
    if (argc > 1) {
        const std::string_view t(argv[1]);
        std::from_chars(t.data(), t.data() + t.size(), groesse);
    }
    Schreiber s;
    Csvleser leser(s);
    std::vector<char> puffer(groesse == 0 ? 1 : groesse);
    for (;;) {
        const ssize_t n = ::read(0, puffer.data(), puffer.size());
        if (n <= 0) {
            break;
        }
        leser.stueck(std::string_view(puffer.data(), static_cast<std::size_t>(n)));
    }
    leser.ende();
    std::string_view rest = s.aus;
    while (!rest.empty()) {
        const ssize_t n = ::write(1, rest.data(), rest.size());
        if (n <= 0) {
            return 1;
        }
        rest.remove_prefix(static_cast<std::size_t>(n));
    }
    return 0;
}

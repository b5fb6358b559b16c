// SPDX-FileCopyrightText: 2026 Plenvokat developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "fensterzustand.h"

namespace plenvokat {

Rechenzustand rechenzustand;
Nachrichtenverarbeitung nachrichtenverarbeitung = nullptr;

namespace {
// Read afresh at each yield.
void jetzigeverarbeitung()
{
    if (nachrichtenverarbeitung != nullptr) {
        nachrichtenverarbeitung();
    }
}
}  // namespace

void rechnen()
{
    rechnen(rechenzustand, jetzigeverarbeitung);
}

}  // namespace plenvokat

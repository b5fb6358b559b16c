// SPDX-FileCopyrightText: 2026 Plenvokat developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The window's one computation state and its event hook. Global because every
// click, nested ones included, computes on this one state: a nested click changes
// what the interrupted one sees, and the hook may start such a click.
#pragma once

#include "rechenzustand.h"

namespace plenvokat {

extern Rechenzustand rechenzustand;

// Called every thousandth step of each phase; empty, the run does not yield.
// The window binds it to nachrichtenverarbeiten (anwendung.h).
extern Nachrichtenverarbeitung nachrichtenverarbeitung;

// The window's run: rechnen(rechenzustand, ...) calling nachrichtenverarbeitung as it
// is set at each of those steps, so a hook may set another one.
void rechnen();

}  // namespace plenvokat

// SPDX-FileCopyrightText: 2026 Plenvokat developers
// SPDX-License-Identifier: GPL-3.0-or-later

// A key press sent through the X server, as a keyboard would; kept apart from Qt,
// whose names the X headers' macros clash with.
#pragma once

namespace plenvokat {

struct Xtaste;

// Its own connection to the display in DISPLAY; nullptr when there is none.
Xtaste* xtasteoeffnen();
// Gives the keyboard focus to the X window fenster, as a window manager would.
void xtastefokus(Xtaste* taste, unsigned long fenster);
// Presses and releases the key '1'.
void xtastedruecken(Xtaste* taste);
void xtasteschliessen(Xtaste* taste);

}  // namespace plenvokat

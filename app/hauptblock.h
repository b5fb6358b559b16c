// SPDX-FileCopyrightText: 2026 Plenvokat developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The program's start-up and message loop.
#pragma once

namespace plenvokat {

using Fenstererzeugung = void (*)();

// Runs the program: application object, event processing for the engine, the
// main window from fenster, the message loop. Returns the exit code: 0, or 217
// after an error escaped start-up, reported on standard error. When no display can
// be opened it ends the process with 1, after one line on standard error.
int hauptblock(const char* programm, Fenstererzeugung fenster);

}  // namespace plenvokat

// SPDX-FileCopyrightText: 2026 Plenvokat developers
// SPDX-License-Identifier: GPL-3.0-or-later

// What the window needs of the application beyond Qt: the separators from the
// locale, event processing for the engine, termination, the central error report.
#pragma once

#include "zahlentext.h"

#include <chrono>
#include <exception>

#include <QString>

class QWidget;

namespace plenvokat {

// How Qt is to draw the window, set before QApplication exists: the program's own
// DPI rule, and X11 images without shared memory.
void plattformeinstellen();

// Decimal and thousands separator of the user's locale, as Qt reports it.
Trenner trennerlesen();

// Qt's own texts (context menus and the like) in German, whatever the locale.
void qtuebersetzungladen();

// Bound to the window's nachrichtenverarbeitung (fensterzustand.h): handles the
// pending events, at every depth of nested calculations, once verarbeitungsabstand
// has passed since it last did. In between a call costs a clock read.
void nachrichtenverarbeiten();

inline constexpr std::chrono::nanoseconds verarbeitungsabstand = std::chrono::milliseconds(2);
// Tests that act at given steps set 0: then every call handles the events.
void verarbeitungsabstandsetzen(std::chrono::nanoseconds abstand);

// Calculations nest at most this deep; a click that arrives at the bound waits
// (see TForm1::ButtonrechnenClick).
inline constexpr int hoechsttiefe = 64;
int rechentiefe();

// One level of calculation while it exists.
class Rechenebene {
public:
    Rechenebene();
    ~Rechenebene();
    Rechenebene(const Rechenebene&) = delete;
    Rechenebene& operator=(const Rechenebene&) = delete;
};

// A close request: marks the application for termination. The main loop ends
// once control is back in it; a running calculation finishes first.
void beenden();
bool beendet();

// Ends the process at once with exit code 0 (Escape, "Abort").
[[noreturn]] void prozessende();

// The executable's file name without extension.
QString anwendungstitel();

// The central error report for an error that left an event handler: a modal box
// owned by besitzer, OK goes on, "Abort" ends the process. After a close request
// nothing is shown.
void fehlerbericht(QWidget* besitzer, const std::exception& fehler);

}  // namespace plenvokat

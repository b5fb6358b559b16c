// SPDX-FileCopyrightText: 2026 Plenvokat developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "xtaste.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace plenvokat {

// Sends synthetic key events over a private X connection; the handle from opening carries that
// connection and a keycode through focusing and pressing until closing releases both.
struct Xtaste {
    Display* anzeige;
    KeyCode code;
};

Xtaste* xtasteoeffnen()
{
    Display* anzeige = XOpenDisplay(nullptr);
    if (anzeige == nullptr) {
        return nullptr;
    }
    return new Xtaste{anzeige, XKeysymToKeycode(anzeige, XK_1)};
}

void xtastefokus(Xtaste* taste, unsigned long fenster)
{
    XSetInputFocus(taste->anzeige, fenster, RevertToParent, CurrentTime);
    // Waits until the server has processed the focus request, so a later key press finds it done.
    XSync(taste->anzeige, False);
}

void xtastedruecken(Xtaste* taste)
{
    XTestFakeKeyEvent(taste->anzeige, taste->code, True, 0);
    XTestFakeKeyEvent(taste->anzeige, taste->code, False, 0);
    // Sends both buffered events now, without waiting for the server as XSync would.
    XFlush(taste->anzeige);
}

void xtasteschliessen(Xtaste* taste)
{
    // A null handle from a failed opening may be passed here.
    if (taste != nullptr) {
        XCloseDisplay(taste->anzeige);
        delete taste;
    }
}

}  // namespace plenvokat

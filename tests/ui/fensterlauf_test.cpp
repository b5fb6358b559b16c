// SPDX-FileCopyrightText: 2026 Plenvokat developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The window's rechnen(): the engine's run on the window's state with the window's
// hook, read afresh at each yield; the run on an own state never calls that hook.
#include "fensterzustand.h"
#include "zustandsvergleich.h"

#include <gtest/gtest.h>

namespace plenvokat {
namespace {

Rechenzustand global(Paar p)
{
    rechenzustand.k1 = p.k1;
    rechenzustand.k2 = p.k2;
    rechnen();
    return rechenzustand;
}

TEST(Fensterlauf, DerGlobaleLaufIstDerLaufMitHakenAufDenGlobalen)
{
    for (const Paar p : paare) {
        SCOPED_TRACE(::testing::Message() << p.k1 << ", " << p.k2);
        aufrufe = 0;
        const Rechenzustand erwartet = mithaken(p);
        const int erwartetaufrufe = aufrufe;
        aufrufe = 0;
        nachrichtenverarbeitung = zaehlen;
        gleich(global(p), erwartet);
        nachrichtenverarbeitung = nullptr;
        EXPECT_EQ(aufrufe, erwartetaufrufe);
    }
}

// The window's hook is taken as it is set at each yield: one that unsets itself runs once.
TEST(Fensterlauf, DerGlobaleLaufNimmtDenHakenBeiJedemHalt)
{
    aufrufe = 0;
    nachrichtenverarbeitung = [] {
        ++aufrufe;
        nachrichtenverarbeitung = nullptr;
    };
    global({1000, 1000});
    EXPECT_EQ(aufrufe, 1);
    EXPECT_EQ(rechenzustand.n, 2001);
}

TEST(Fensterlauf, GibtNieAbUndLaesstDenGlobalenZustand)
{
    nachrichtenverarbeitung = nullptr;
    const Rechenzustand vorher = global({7, 3});
    aufrufe = 0;
    nachrichtenverarbeitung = zaehlen;
    Rechenzustand z;
    z.k1 = 5000;
    z.k2 = 4000;
    rechnen(z);
    nachrichtenverarbeitung = nullptr;
    EXPECT_EQ(aufrufe, 0);
    EXPECT_EQ(z.n, 9001);
    gleich(rechenzustand, vorher);
}

}  // namespace
}  // namespace plenvokat

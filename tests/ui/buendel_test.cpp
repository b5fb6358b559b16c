// SPDX-FileCopyrightText: 2026 Plenvokat developers
// SPDX-License-Identifier: GPL-3.0-or-later

// A burst of clicks up to the depth bound and beyond, then a close request: the
// calculations already running finish, the clicks still waiting never start.
// Its own process: termination is final.
#include "pruefhilfe.h"
#include "tform1.h"

#include <functional>

using namespace plenvokat;

class Buendel : public Fensterpruefung {
    Q_OBJECT

private slots:
    void schliessenLaesstWartendeKlickeNichtMehrStarten()
    {
        aufbauen();
        int abgegeben = 0;
        int laeufe = 0;
        int laeufenachschliessen = 0;
        int tiefste = 0;
        bool geschlossen = false;
        beiverarbeitung = [&] {
            tiefste = std::max(tiefste, rechentiefe());
            if (ersteverarbeitung()) {
                ++laeufe;
                if (geschlossen) {
                    ++laeufenachschliessen;
                }
            }
            if (!geschlossen && wartendeklicks >= 5) {
                geschlossen = true;
                form->close();
            }
        };
        klickstrom(abgegeben, [&] { return geschlossen; });
        const int code = QApplication::exec();  // returns once the running calculations are done

        QCOMPARE(code, 0);
        QVERIFY(geschlossen);
        QCOMPARE(tiefste, hoechsttiefe);
        QCOMPARE(rechentiefe(), 0);
        QCOMPARE(laeufenachschliessen, 0);
        QVERIFY(wartendeklicks >= 5);
        QCOMPARE(laeufe + wartendeklicks, abgegeben);
        QCOMPARE(form->Buttonrechnen->caption(), QStringLiteral("rechnen"));
        QVERIFY(!form->Labelp->caption().isEmpty());

        // A click still queued behind the close request reaches the main loop
        // before it ends: it starts nothing either.
        const int wartend = wartendeklicks;
        form->Labelp->setCaption(QString());
        klicken();
        QCOMPARE(laeufe + wartendeklicks, abgegeben + 1);
        QCOMPARE(wartendeklicks, wartend + 1);
        QVERIFY(form->Labelp->caption().isEmpty());
    }
};

PLENVOKAT_TESTHAUPT(Buendel)
#include "buendel_test.moc"

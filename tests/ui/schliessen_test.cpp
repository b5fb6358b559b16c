// SPDX-FileCopyrightText: 2026 Plenvokat developers
// SPDX-License-Identifier: GPL-3.0-or-later

// A close request during a calculation: the window keeps working, the calculation
// shows its result, then the main loop ends. Its own process: termination is final.
#include "berichtswaechter.h"
#include "pruefhilfe.h"
#include "tform1.h"

#include <memory>

using namespace plenvokat;


class Schliessen : public QObject {
    Q_OBJECT

private slots:
    void schliessenWaehrendDerRechnung()
    {
        auto form = neuesfenster();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        form->Editk1->setText(QStringLiteral("0"));
        form->Editk2->setText(QStringLiteral("3000000"));

        bool geschlossen = false;
        bool sichtbardanach = false;
        int berichtedanach = -1;
        Berichtswaechter waechter;
        beiverarbeitung = [&] {
            if (!geschlossen && rechenzustand.j == 2000) {
                geschlossen = true;
                form->close();
                sichtbardanach = form->isVisible();
                form->close();  // again: changes nothing
                // after the close request no error report is shown any more
                form->Editk1->setText(QStringLiteral("12a"));
                QTest::mouseClick(form->Buttonrechnen, Qt::LeftButton);
                QTest::qWait(50);
                berichtedanach = static_cast<int>(waechter.berichte.size());
                form->Editk1->setText(QStringLiteral("0"));
            }
        };
        QTimer::singleShot(0, form.get(), [&] { QTest::mouseClick(form->Buttonrechnen, Qt::LeftButton); });
        const int code = QApplication::exec();  // returns once the click has finished

        QCOMPARE(code, 0);
        QVERIFY(geschlossen);
        QVERIFY(sichtbardanach);
        QCOMPARE(berichtedanach, 0);
        QVERIFY(beendet());
        QCOMPARE(rechenzustand.k2, 3'000'000);
        QCOMPARE(form->Labelp->caption(), QStringLiteral("100 %"));
        QCOMPARE(form->Buttonrechnen->caption(), QStringLiteral("rechnen"));
    }
};

PLENVOKAT_TESTHAUPT(Schliessen)
#include "schliessen_test.moc"

// SPDX-FileCopyrightText: 2026 Plenvokat developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The largest counts under load: nesting to the depth bound, and a long run while
// clicks, typing and locale changes keep arriving.
#include "ausgabestring.h"
#include "pruefhilfe.h"
#include "tform1.h"
#include "zahlentext.h"

#include <functional>
#include <memory>

using namespace plenvokat;

namespace {

// Gets the expected text straight from the engine. With the hook empty no event can get in during
// the run, and the hook is put back afterwards. The run overwrites the shared rechenzustand, so
// call this only while no calculation is under way.
QString prozent(std::int32_t k1, std::int32_t k2, Trenner trenner)
{
    const Nachrichtenverarbeitung gebunden = nachrichtenverarbeitung;
    nachrichtenverarbeitung = nullptr;
    rechenzustand.k1 = k1;
    rechenzustand.k2 = k2;
    rechnen();
    nachrichtenverarbeitung = gebunden;
    return QString::fromStdString(ausgabestring(rechenzustand.summe, trenner));
}
}  // namespace

class Last : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<TForm1> form;

    void eingeben(std::int32_t k1, std::int32_t k2)
    {
        form->Editk1->setText(QString::number(k1));
        form->Editk2->setText(QString::number(k2));
    }

private slots:
    // neuesfenster() also empties beiverarbeitung, whose lambda from the case before refers to
    // locals that no longer exist.
    void init()
    {
        form = neuesfenster();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    }

    void cleanup() { form.reset(); }

    void tiefeVerschachtelungMitGroesstenZaehlwerten()
    {
        // Three clicks more than can nest, so the bound is reached and some clicks have to wait.
        constexpr int klicks = hoechsttiefe + 3;
        int abgegeben = 0;
        int tiefste = 0;
        std::function<void()> klickgeben = [&] {
            if (abgegeben == klicks) {
                return;
            }
            ++abgegeben;
            // Queued before the click, because mouseClick() stays inside the calculation it
            // starts: the next click then arrives at a yield of this one and nests in it.
            QTimer::singleShot(0, this, klickgeben);
            // k2 falls by one per click, so the result shown can be traced to the last one: with
            // 10,000,000 as the largest count, the third click enters 9,999,997.
            eingeben(hoechstanzahl, hoechstanzahl - abgegeben);
            QTest::mouseClick(form->Buttonrechnen, Qt::LeftButton);
        };
        beiverarbeitung = [&] { tiefste = std::max(tiefste, rechentiefe()); };
        QTimer::singleShot(0, this, klickgeben);
        QTRY_COMPARE_WITH_TIMEOUT(abgegeben, klicks, 120000);
        QTRY_COMPARE_WITH_TIMEOUT(rechentiefe(), 0, 120000);
        // Equality checks both sides: the bound is reached, and the surplus clicks do not go
        // deeper.
        QCOMPARE(tiefste, hoechsttiefe);

        const QString p = prozent(hoechstanzahl, hoechstanzahl - klicks, form->trenner());
        QCOMPARE(form->Labelp->caption(), p);
        QCOMPARE(form->LabelIrrtum->caption(), QString::fromStdString(irrtumsstring(p.toStdString(), form->trenner())));
        QCOMPARE(form->Buttonrechnen->caption(), QStringLiteral("rechnen"));
        QCOMPARE(form->Labelvorzeitig->caption(), QString());
        QCOMPARE(k2eingabe, hoechstanzahl - klicks);
    }

    void langeRechnungUnterEreignissen()
    {
        // While (10,000,000, 10,000,000) runs: typing into a field, locale changes and,
        // at the 20th yield, one click with new counts; afterwards more typing.
        int aufrufe = 0;
        int geklickt = 0;
        // Yields of the nested run count too, so aufrufe passes 20 only once and only one click is
        // queued.
        beiverarbeitung = [&] {
            ++aufrufe;
            if (aufrufe % 50 == 0) {
                QTimer::singleShot(0, this, [this] {
                    // Focus by Tab selects the field's text, so the digit replaces it. If the
                    // field already has the focus nothing is selected again and the digits add up,
                    // hence the startsWith() check below.
                    form->Editk1->setFocus(Qt::TabFocusReason);
                    QTest::keyClick(form->Editk1, Qt::Key_5);
                    QEvent wechsel(QEvent::LocaleChange);
                    QCoreApplication::sendEvent(form.get(), &wechsel);
                });
            }
            if (aufrufe == 20) {
                QTimer::singleShot(0, this, [&] {
                    ++geklickt;
                    eingeben(0, hoechstanzahl);
                    QTest::mouseClick(form->Buttonrechnen, Qt::LeftButton);
                    form->Editk2->setFocus(Qt::TabFocusReason);
                    QTest::keyClicks(form->Editk2, QStringLiteral("abc7"));  // letters refused
                });
            }
        };
        eingeben(hoechstanzahl, hoechstanzahl);
        QTest::mouseClick(form->Buttonrechnen, Qt::LeftButton);
        // No waiting needed: mouseClick() has returned, so the outer calculation and the click
        // nested in it are both finished.
        QCOMPARE(geklickt, 1);
        QVERIFY(aufrufe > 20'000);
        QCOMPARE(rechentiefe(), 0);
        // Still the nested click's count, although 5s were typed into Editk1 during the run.
        QCOMPARE(rechenzustand.k1, 0);
        QCOMPARE(rechenzustand.k2, hoechstanzahl);
        QCOMPARE(form->Labelp->caption(), QStringLiteral("100 %"));
        QCOMPARE(form->LabelIrrtum->caption(), QStringLiteral("    0 %"));
        QCOMPARE(form->Buttonrechnen->caption(), QStringLiteral("rechnen"));
        QCOMPARE(form->Editk2->text(), QStringLiteral("7"));  // "abc7" typed over the selected text
        QVERIFY(form->Editk1->text().startsWith(QStringLiteral("5")));
        QCOMPARE(form->trenner().dezimal, ',');  // read again from de_DE at every locale change
    }
};

// The main function made here sets the processing interval to 0, on which the yield counts above
// depend.
PLENVOKAT_TESTHAUPT(Last)
#include "last_test.moc"

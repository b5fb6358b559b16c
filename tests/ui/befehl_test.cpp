// SPDX-FileCopyrightText: 2026 Plenvokat developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The calculate command: field normalisation, results, the error report,
// nested clicks and their depth bound, the premature stop.
#include "berichtswaechter.h"
#include "pruefhilfe.h"
#include "tform1.h"
#include "ausgabestring.h"
#include "zahlentext.h"

#include <algorithm>
#include <cstdint>
#include <memory>

using namespace plenvokat;

namespace {

// The message's own full stop is not part of this tail. The tests add it between message and tail,
// or leave it out where the message already ends with one.
const QString berichtsende = QStringLiteral("\r\n\r\nPress OK to ignore and risk data corruption.\r\nPress Abort to kill the program.");

}  // namespace

// Drives the real form through its fields and button, then checks three places a click can change:
// the captions, the remembered inputs k1eingabe and k2eingabe, and the engine's global
// rechenzustand. Slots ending in _data supply the rows for the slot of the same name.
// beiverarbeitung is the hook the engine's event processing runs, so a test can act in the middle
// of a calculation. Because the class carries Q_OBJECT inside a .cpp, the .moc include must follow
// it at the end.
class Befehl : public Fensterpruefung {
    Q_OBJECT

private:
    // Fills the fields without starting a calculation, so a test can set k1eingabe and k2eingabe
    // or install a guard before it clicks.
    void eingeben(const QString& k1, const QString& k2)
    {
        form->Editk1->setText(k1);
        form->Editk2->setText(k2);
    }

private slots:
    // Qt Test runs init before and cleanup after each test function and each data row, so no row
    // depends on the one before it.
    void init() { aufbauen(); }
    void cleanup() { abbauen(); }

    void startwerteGebenFuenfzigProzent()
    {
        klicken();
        QCOMPARE(rechenzustand.k1, 0);
        QCOMPARE(rechenzustand.k2, 0);
        QCOMPARE(form->Labelp->caption(), QStringLiteral("  50 %"));
        QCOMPARE(form->LabelIrrtum->caption(), QStringLiteral("  50 %"));
        QCOMPARE(form->Buttonrechnen->caption(), QStringLiteral("rechnen"));
        QVERIFY(form->Labelp->width() > 1);  // the label grew to its text
    }

    // With k1 = 0 the error is 2 to the power -(k2 + 1): 0 and 10 give 1/2048, shown as 0,049 %.
    // The blanks align the digits, two for each place missing before the separator: none for 100,
    // two for 99, four for 0.
    void ergebnisse_data()
    {
        QTest::addColumn<QString>("k1");
        QTest::addColumn<QString>("k2");
        QTest::addColumn<QString>("p");
        QTest::addColumn<QString>("e");
        // decimal separator from the locale: the test runs under de_DE.UTF-8
        QTest::newRow("0 und 1") << "0" << "1" << "  75 %" << "  25 %";
        // The exact value is 12.5 %, shown as 13 %. The error is formed from that shown text, not
        // from the unrounded number, so it reads 87 % and the pair adds up to 100.
        QTest::newRow("2 und 0") << "2" << "0" << "  13 %" << "  87 %";
        QTest::newRow("0 und 10") << "0" << "10" << "  99,951 %" << "    0,049 %";
        QTest::newRow("0 und 30") << "0" << "30" << "  99,999999953 %" << "    4,7E-8 %";
        QTest::newRow("100 und 0") << "100" << "0" << "    0 %" << "100 %";
        QTest::newRow("0 und 2000") << "0" << "2000" << "100 %" << "    0 %";
    }

    void ergebnisse()
    {
        QFETCH(QString, k1);
        QFETCH(QString, k2);
        QFETCH(QString, p);
        QFETCH(QString, e);
        eingeben(k1, k2);
        klicken();
        QCOMPARE(form->Labelp->caption(), p);
        QCOMPARE(form->LabelIrrtum->caption(), e);
        // An empty caption here means the series ended by itself and not at its bound.
        QCOMPARE(form->Labelvorzeitig->caption(), QString());
    }

    // The rows fix the order of the steps: a text that is too long is emptied, an empty field
    // takes the remembered value, then the text is converted, capped at 10'000'000 and written
    // back as plain decimal.
    void normalisierung_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("vorher");  // k1eingabe before the click
        QTest::addColumn<QString>("feld");  // Editk1 afterwards
        QTest::addColumn<int>("nachher");  // k1eingabe afterwards
        QTest::addColumn<QString>("fehler");  // the report's message, empty when none
        QTest::newRow("leeres Feld neu gefuellt") << "" << 17 << "17" << 17 << "";
        QTest::newRow("leer vor jedem Wert") << "" << 0 << "0" << 0 << "";
        // Ten characters are too many, whatever they say. The field is emptied first and so takes
        // the remembered 5 instead of being capped.
        QTest::newRow("zehn Ziffern geleert") << "1234567890" << 5 << "5" << 5 << "";
        // Nine characters still pass the length check, so this text is converted and then capped.
        QTest::newRow("neun Ziffern gekappt") << "123456789" << 0 << "10000000" << 10'000'000 << "";
        QTest::newRow("knapp ueber der Kappe") << "10000001" << 0 << "10000000" << 10'000'000 << "";
        QTest::newRow("Kappe bleibt") << "10000000" << 0 << "10000000" << 10'000'000 << "";
        // The cap works upwards only; a negative number passes through unchanged.
        QTest::newRow("negativ ungekappt") << "-5" << 0 << "-5" << -5 << "";
        QTest::newRow("Blank davor") << " 42" << 0 << "42" << 42 << "";
        // Blanks are skipped before the number but not after it. A failed conversion leaves both
        // the field and the remembered value as they were.
        QTest::newRow("Blank danach") << "42 " << 3 << "42 " << 3 << "\"42 \" is an invalid integer";
        QTest::newRow("Plus") << "+7" << 0 << "7" << 7 << "";
        QTest::newRow("fuehrende Nullen") << "007" << 0 << "7" << 7 << "";
        // Hexadecimal: 1 * 16 + 15 = 31. The field afterwards shows the decimal form, as with the
        // other prefixes.
        QTest::newRow("Dollar") << "$1F" << 0 << "31" << 31 << "";
        QTest::newRow("0x") << "0x10" << 0 << "16" << 16 << "";
        // Binary: 4 + 1 = 5.
        QTest::newRow("Prozent") << "%101" << 0 << "5" << 5 << "";
        // Octal: 8 + 7 = 15.
        QTest::newRow("Und") << "&17" << 0 << "15" << 15 << "";
        // 4294967295 does not fit a signed 32-bit number; its bits are kept and read as -1. With
        // nine characters it just passes the length check.
        QTest::newRow("niedrige Bits") << "$FFFFFFFF" << 0 << "-1" << -1 << "";
        // A sign or prefix without a digit after it is an error, not a zero.
        QTest::newRow("nur Minus") << "-" << 8 << "-" << 8 << "\"-\" is an invalid integer";
        QTest::newRow("nur Dollar") << "$" << 8 << "$" << 8 << "\"$\" is an invalid integer";
        QTest::newRow("nur 0x") << "0x" << 8 << "0x" << 8 << "\"0x\" is an invalid integer";
        QTest::newRow("Exponent") << "1e3" << 8 << "1e3" << 8 << "\"1e3\" is an invalid integer";
        QTest::newRow("Umlaut") << QString::fromUtf8("1ä") << 8 << QString::fromUtf8("1ä") << 8
                                << QString::fromUtf8("\"1ä\" is an invalid integer");
    }

    void normalisierung()
    {
        QFETCH(QString, text);
        QFETCH(int, vorher);
        QFETCH(QString, feld);
        QFETCH(int, nachher);
        QFETCH(QString, fehler);
        // Set before the click, since this is the value an empty field falls back to and a failed
        // one must leave alone. Editk2 gets a valid 0, so a report can only come from Editk1.
        k1eingabe = vorher;
        eingeben(text, QStringLiteral("0"));
        // Must exist before klicken(): the modal report opens and is answered inside that call,
        // and the guard keeps what it showed.
        Berichtswaechter waechter;
        klicken();
        QCOMPARE(form->Editk1->text(), feld);
        QCOMPARE(k1eingabe, nachher);
        if (fehler.isEmpty()) {
            QVERIFY(waechter.berichte.isEmpty());
            QCOMPARE(rechenzustand.k1, nachher);  // handed to the engine as shown
        } else {
            QCOMPARE(waechter.berichte.size(), 1);
            QCOMPARE(waechter.berichte[0].text, fehler + u'.' + berichtsende);
        }
    }

    // k1 is converted before k2, and each success takes effect at once. The rows therefore differ
    // in how far a click got before it failed.
    void fehlschlag_data()
    {
        QTest::addColumn<QString>("k1");
        QTest::addColumn<QString>("k2");
        QTest::addColumn<QString>("meldung");
        QTest::addColumn<QString>("feld1");
        QTest::addColumn<QString>("feld2");
        QTest::addColumn<int>("k1nachher");
        QTest::addColumn<int>("k2nachher");
        // both lengths are checked before either field converts
        QTest::newRow("k1 falsch, k2 zu lang") << "12a" << "123456789012" << "\"12a\" is an invalid integer"
                                               << "12a" << "" << 3 << 4;
        // k1 is already remembered as 25 when k2 fails; there is no rollback.
        QTest::newRow("k1 gueltig, k2 falsch") << "25" << "x" << "\"x\" is an invalid integer"
                                               << "25" << "x" << 25 << 4;
        // The capped k1 has been written back to its field before k2 is tried.
        QTest::newRow("k1 gekappt, k2 falsch") << "99999999" << "-" << "\"-\" is an invalid integer"
                                                << "10000000" << "-" << 10'000'000 << 4;
    }

    void fehlschlag()
    {
        QFETCH(QString, k1);
        QFETCH(QString, k2);
        QFETCH(QString, meldung);
        QFETCH(QString, feld1);
        QFETCH(QString, feld2);
        QFETCH(int, k1nachher);
        QFETCH(int, k2nachher);
        // Equal counts give 50 %, the caption expected again after the failed click.
        eingeben(QStringLiteral("1"), QStringLiteral("1"));
        klicken();  // a previous outcome, which must stay on display
        // Set after the first click, which stores its own inputs here. 3 and 4 differ from those
        // inputs and from the rows' values, so an unwanted change shows.
        k1eingabe = 3;
        k2eingabe = 4;
        const Rechenzustand vorher = rechenzustand;

        eingeben(k1, k2);
        Berichtswaechter waechter;
        klicken();
        QCOMPARE(waechter.berichte.size(), 1);
        QCOMPARE(waechter.berichte[0].text, meldung + u'.' + berichtsende);
        QCOMPARE(form->Editk1->text(), feld1);
        QCOMPARE(form->Editk2->text(), feld2);
        QCOMPARE(k1eingabe, k1nachher);
        QCOMPARE(k2eingabe, k2nachher);
        QCOMPARE(form->Buttonrechnen->caption(), QStringLiteral("rechnen"));
        QCOMPARE(form->Labelp->caption(), QStringLiteral("  50 %"));
        QCOMPARE(form->LabelIrrtum->caption(), QStringLiteral("  50 %"));
        // The engine gets its inputs only after both fields have converted, so a failed click
        // leaves the state of the previous run intact.
        QCOMPARE(rechenzustand.k1, vorher.k1);
        QCOMPARE(rechenzustand.k2, vorher.k2);
        QCOMPARE(rechenzustand.n, vorher.n);
    }

    // The first click fails on k2 but still remembers k1 = 25; the second finds Editk1 empty and
    // calculates with that 25.
    void spaetererKlickNimmtDenGemerktenWert()
    {
        eingeben(QStringLiteral("25"), QStringLiteral("x"));
        {
            Berichtswaechter waechter;
            klicken();
            QCOMPARE(waechter.berichte.size(), 1);
        }
        eingeben(QString(), QStringLiteral("3"));
        klicken();
        QCOMPARE(form->Editk1->text(), QStringLiteral("25"));
        QCOMPARE(rechenzustand.k1, 25);
        QCOMPARE(rechenzustand.k2, 3);
    }

    void berichtsfenster()
    {
        eingeben(QStringLiteral("42 "), QStringLiteral("0"));
        Berichtswaechter waechter;
        klicken();
        QCOMPARE(waechter.berichte.size(), 1);
        const Bericht& b = waechter.berichte[0];
        QCOMPARE(b.titel, QStringLiteral("befehl_test"));  // the executable's name
        QCOMPARE(b.text, QStringLiteral("\"42 \" is an invalid integer.") + berichtsende);
        QCOMPARE(b.knoepfe, (QStringList{"&OK", "Abort"}));
        QCOMPARE(b.standardknopf, QStringLiteral("&OK"));
        // Escape counts as OK, so closing the report by key goes on with the program and does not
        // kill it.
        QCOMPARE(b.escapeknopf, QStringLiteral("&OK"));
        QCOMPARE(b.symbol, QMessageBox::Critical);
        QCOMPARE(b.besitzer, form.get());
    }

    void escapeSchliesstDenBericht()
    {
        eingeben(QStringLiteral("$"), QStringLiteral("0"));
        // Answers the report with the Escape key instead of a button. If the key did not close the
        // box, klicken() would not return.
        Berichtswaechter waechter([](QMessageBox* box) { QTest::keyClick(box, Qt::Key_Escape); });
        klicken();
        QCOMPARE(waechter.berichte.size(), 1);
        QVERIFY(QApplication::activeModalWidget() == nullptr);
        QVERIFY(form->isVisible());
    }

    void meldungMitPunktBekommtKeinenZweiten()
    {
        Berichtswaechter waechter;
        // Calls the report directly, since the messages from the fields come without a full stop.
        fehlerbericht(form.get(), std::runtime_error("Schon mit Punkt."));
        QCOMPARE(waechter.berichte.size(), 1);
        QCOMPARE(waechter.berichte[0].text, QStringLiteral("Schon mit Punkt.") + berichtsende);
    }

    // French and other locales group digits with a blank; the alignment blanks are no digits.
    void blankAlsTausendertrenner()
    {
        // The order is decimal separator, then thousands separator. The error is computed from the
        // text "  99,951 %", whose leading blanks now look like separators.
        form->trennersetzen({',', ' '});
        eingeben(QStringLiteral("0"), QStringLiteral("10"));
        Berichtswaechter waechter;
        klicken();
        QVERIFY(waechter.berichte.isEmpty());
        QCOMPARE(form->Labelp->caption(), QStringLiteral("  99,951 %"));
        QCOMPARE(form->LabelIrrtum->caption(), QStringLiteral("    0,049 %"));
    }

    void gebietsschemawechselLiestDieTrennerNeu()
    {
        // Deliberately the reverse of the German separators, so the check below fails unless the
        // event makes the form read the locale again. sendEvent delivers at once, so no event loop
        // is needed.
        form->trennersetzen({'.', ','});
        QEvent wechsel(QEvent::LocaleChange);
        QCoreApplication::sendEvent(form.get(), &wechsel);
        QCOMPARE(form->trenner().dezimal, ',');
        QCOMPARE(form->trenner().tausender, '.');
    }

    void vorzeitigerAbbruch()
    {
        // the engine is driven to its bound through its event processing
        beiverarbeitung = [] {
            // Acts while n is still 0, after the click has handed over the fields, so the changed
            // k1 reaches the running calculation and not the form.
            if (rechenzustand.n == 0) {
                rechenzustand.k1 = reihengrenze;
            }
        };
        klicken();
        QCOMPARE(rechenzustand.n, reihengrenze + 1);
        QCOMPARE(form->Labelvorzeitig->caption(), QStringLiteral("vorzeitiger Abbruch"));
        QCOMPARE(form->Labelp->caption(), QString());
        QCOMPARE(form->LabelIrrtum->caption(), QString());
        QCOMPARE(form->Buttonrechnen->caption(), QStringLiteral("rechnen"));
        QVERIFY(form->rect().contains(form->Labelvorzeitig->geometry()));
    }

    // Outer and nested calculation share the one rechenzustand. The nested run overwrites it, and
    // the outer one goes on from what it finds there, so both end with the result for 3 and 7: the
    // error is (1 + 11 + 55 + 165) / 2048 = 11.3 %, shown as 11 % beside 89 %.
    void klickWaehrendDerRechnung()
    {
        QString knopfwaehrend;
        QString labelwaehrend = QStringLiteral("unberuehrt");
        bool geklickt = false;
        beiverarbeitung = [&] {
            if (!geklickt && rechenzustand.j == 1000) {
                // Set before the nested click, because that run passes through this hook too and
                // must not click again.
                geklickt = true;
                knopfwaehrend = form->Buttonrechnen->caption();
                labelwaehrend = form->Labelp->caption();
                eingeben(QStringLiteral("3"), QStringLiteral("7"));
                klicken();  // a complete nested calculation
            }
        };
        eingeben(QStringLiteral("5"), QStringLiteral("2500"));
        klicken();
        QVERIFY(geklickt);
        QCOMPARE(knopfwaehrend, QStringLiteral("in Arbeit"));
        QCOMPARE(labelwaehrend, QString());
        QCOMPARE(rechenzustand.n, 82);  // the nested run's 81 and one more term
        QCOMPARE(form->Labelp->caption(), QStringLiteral("  89 %"));
        QCOMPARE(form->LabelIrrtum->caption(), QStringLiteral("  11 %"));
        QCOMPARE(form->Buttonrechnen->caption(), QStringLiteral("rechnen"));
    }

    void fehlerhafterKlickWaehrendDerRechnung()
    {
        bool geklickt = false;
        // Unlike the valid nested click, this one fails before it touches rechenzustand, so the
        // outer calculation keeps its 0 and 2000.
        beiverarbeitung = [&] {
            if (!geklickt && rechenzustand.j == 1000) {
                geklickt = true;
                eingeben(QStringLiteral("42 "), QStringLiteral("7"));
                klicken();
            }
        };
        Berichtswaechter waechter;
        // Read while the report is open; after klicken() the caption is back to "rechnen".
        waechter.knopfzustand = [&] { return form->Buttonrechnen->caption(); };
        eingeben(QStringLiteral("0"), QStringLiteral("2000"));
        klicken();
        QCOMPARE(waechter.berichte.size(), 1);
        QCOMPARE(waechter.berichte[0].knopfbeschriftung, QStringLiteral("in Arbeit"));  // the calculation waited
        QCOMPARE(rechenzustand.k1, 0);  // and then finished with its own inputs
        QCOMPARE(rechenzustand.k2, 2000);
        QCOMPARE(rechenzustand.n, 2575);
        QCOMPARE(form->Labelp->caption(), QStringLiteral("100 %"));
    }

    void tiefengrenze()
    {
        // Every yield delivers one more click. Up to the depth bound each nests; at
        // the bound the clicks wait and run one after another once the calculation
        // there has ended. None is lost, and the depth never passes the bound.
        constexpr int klicks = hoechsttiefe + 40;
        int abgegeben = 0;
        int angekommen = 0;
        int tiefste = 0;
        int laeufe = 0;
        int hoechstwartend = 0;
        bool zeitgeber = false;
        int ereignistiefe = 0;
        std::uintptr_t stapeloben = 0;
        std::uintptr_t stapelunten = 0;
        // Counts clicks as they arrive at the button, whether they run at once or have to wait;
        // laeufe counts the calculations that really started.
        connect(form->Buttonrechnen, &TButton::OnClick, this, [&] { ++angekommen; });
        beiverarbeitung = [&] {
            int ort = 0;
            // The address of a local variable marks the stack's position. The first one at depth 1
            // and the one at the greatest depth give the stack used between them, as the stack
            // grows downwards.
            const auto adresse = reinterpret_cast<std::uintptr_t>(&ort);
            if (rechentiefe() == 1 && stapeloben == 0) {
                stapeloben = adresse;
            }
            if (rechentiefe() > tiefste) {
                tiefste = rechentiefe();
                stapelunten = adresse;
            }
            // True at the first yield of a calculation, which makes laeufe count runs and not
            // yields.
            if (ersteverarbeitung()) {
                ++laeufe;
            }
            hoechstwartend = std::max(hoechstwartend, wartendeklicks);
            if (rechentiefe() == hoechsttiefe && !zeitgeber) {
                zeitgeber = true;  // fires only if events are handled at the bound too
                QTimer::singleShot(0, this, [&] { ereignistiefe = rechentiefe(); });
            }
        };
        klickstrom(abgegeben, [&] { return abgegeben == klicks; });
        // Arrival is not completion: the last clicks may still be waiting, so the test also waits
        // for the depth to return to 0.
        QTRY_COMPARE_WITH_TIMEOUT(angekommen, klicks, 60000);
        QTRY_COMPARE(rechentiefe(), 0);
        QCOMPARE(tiefste, hoechsttiefe);
        QCOMPARE(ereignistiefe, hoechsttiefe);
        QVERIFY(hoechstwartend > 0);
        QCOMPARE(wartendeklicks, 0);
        // Equality rules out both a lost click and one run twice.
        QCOMPARE(laeufe, klicks);

        // From depth 1 to the bound there are hoechsttiefe - 1 steps, one fewer than there are
        // levels.
        const double proebene = static_cast<double>(stapeloben - stapelunten) / (hoechsttiefe - 1);
        qInfo("stack per nested calculation: %.0f bytes; at the bound: %.0f KiB", proebene,
              proebene * hoechsttiefe / 1024);
        QVERIFY(proebene * hoechsttiefe < 1024.0 * 1024.0);  // the main thread has 8 MiB

        // the labels show the last click's result
        nachrichtenverarbeitung = nullptr;
        // Repeats the last click's inputs directly in the engine for comparison. It uses the same
        // rechenzustand as the clicks, so it may run only when no calculation is open.
        rechenzustand.k1 = 2000;
        rechenzustand.k2 = 100'000 + klicks;
        rechnen();
        // The hook has to be back in place before later tests rely on beiverarbeitung.
        nachrichtenverarbeitung = pruefverarbeitung;
        const QString p = QString::fromStdString(plenvokat::ausgabestring(rechenzustand.summe, form->trenner()));
        QCOMPARE(form->Labelp->caption(), p);
        QCOMPARE(form->LabelIrrtum->caption(), QString::fromStdString(irrtumsstring(p.toStdString(), form->trenner())));
        QCOMPARE(form->Editk2->text(), QString::number(100'000 + klicks));
        QCOMPARE(form->Buttonrechnen->caption(), QStringLiteral("rechnen"));
    }

    // The first waiting click fails, and a click arrives while its report is open:
    // every click runs at most once, and the count of waiting clicks ends at 0.
    void wartenderKlickMitBericht()
    {
        int abgegeben = 0;
        int laeufe = 0;
        bool gestoppt = false;
        beiverarbeitung = [&] {
            if (ersteverarbeitung()) {
                ++laeufe;
            }
        };
        Berichtswaechter waechter([&](QMessageBox* box) {
            // Holds for the first report only, so a further report would be closed without adding
            // another click.
            if (waechter.berichte.size() == 1) {
                ++abgegeben;
                // Valid inputs replace the "12a", so the clicks still waiting and the one added
                // here can run.
                eingeben(QStringLiteral("2000"), QStringLiteral("99999"));
                klicken();
            }
            Berichtswaechter::okdruecken(box);
        });
        klickstrom(abgegeben, [&] {
            // Two waiting clicks mean the depth bound has been reached, and one more remains
            // behind the click that is about to fail.
            if (wartendeklicks == 2 && !gestoppt) {
                gestoppt = true;
                form->Editk1->setText(QStringLiteral("12a"));  // the first waiting click fails
            }
            return gestoppt;
        });
        // All three must hold at once: the stream has ended, no calculation is open and no report
        // is still showing.
        QTRY_VERIFY_WITH_TIMEOUT(gestoppt && rechentiefe() == 0 && !QApplication::activeModalWidget(), 60000);
        QCOMPARE(waechter.berichte.size(), 1);
        QCOMPARE(wartendeklicks, 0);
        QCOMPARE(laeufe, abgegeben - 1);  // all but the failing one
    }

    // With the interval at 0, as in these tests, every call handles what is pending.
    void abstandNullVerarbeitetJedenAufruf()
    {
        // Several calls in quick succession, each with a new timer: a call skipped for coming too
        // soon after the last would leave its flag false.
        for (int aufruf = 0; aufruf < 8; ++aufruf) {
            bool verarbeitet = false;
            QTimer::singleShot(0, this, [&] { verarbeitet = true; });
            nachrichtenverarbeiten();
            QVERIFY2(verarbeitet, qPrintable(QStringLiteral("call %1").arg(aufruf)));
        }
    }
};

PLENVOKAT_TESTHAUPT(Befehl)
#include "befehl_test.moc"

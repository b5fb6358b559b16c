// SPDX-FileCopyrightText: 2026 Plenvokat developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Clicks one after another: each clears what the one before showed; field
// lengths are counted in bytes of the text's UTF-8 form.
#include "berichtswaechter.h"
#include "pruefhilfe.h"
#include "tform1.h"

#include <QClipboard>

#include <memory>

using namespace plenvokat;

class Klick : public Fensterpruefung {
    Q_OBJECT

private:
    QString labels() const
    {
        return form->Labelp->caption() + u'|' + form->LabelIrrtum->caption() + u'|' +
               form->Labelvorzeitig->caption();
    }

private slots:
    void init() { aufbauen(); }
    void cleanup() { abbauen(); }

    // A result, then a premature stop, then a result: during each calculation all
    // three labels are empty, and afterwards only the new outcome shows.
    void jederKlickLeertAlleDreiLabels()
    {
        QStringList waehrend;
        bool abbrechen = false;
        beiverarbeitung = [&] {
            if (rechenzustand.n == 0) {
                waehrend << labels();
                if (abbrechen) {
                    rechenzustand.k1 = reihengrenze;  // the series then runs into its bound
                }
            }
        };
        form->Editk2->setText(QStringLiteral("10"));
        klicken();
        QCOMPARE(labels(), QStringLiteral("  99,951 %|    0,049 %|"));

        abbrechen = true;
        klicken();
        QCOMPARE(labels(), QStringLiteral("||vorzeitiger Abbruch"));

        abbrechen = false;
        form->Editk2->setText(QStringLiteral("1"));
        klicken();
        QCOMPARE(labels(), QStringLiteral("  75 %|  25 %|"));
        QCOMPARE(waehrend, QStringList(3, QStringLiteral("||")));
    }

    void feldlaengeInBytes_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("feld");     // Editk1 afterwards
        QTest::addColumn<bool>("bericht");
        // 6 characters, 12 bytes: too long, so emptied and refilled without a report
        QTest::newRow("sechs Umlaute") << QString::fromUtf8("ääääää") << "5" << false;
        // 9 characters, 10 bytes: one byte too long
        QTest::newRow("neun Zeichen, zehn Bytes") << QString::fromUtf8("12345678ä") << "5" << false;
        // 8 characters, 9 bytes: kept, and then it does not convert
        QTest::newRow("neun Bytes") << QString::fromUtf8("1234567ä") << QString::fromUtf8("1234567ä") << true;
    }

    void feldlaengeInBytes()
    {
        QFETCH(QString, text);
        QFETCH(QString, feld);
        QFETCH(bool, bericht);
        k1eingabe = 5;
        form->Editk1->clear();
        QGuiApplication::clipboard()->setText(text);
        QTest::keySequence(form->Editk1, QKeySequence::Paste);
        QCOMPARE(form->Editk1->text(), text);
        Berichtswaechter waechter;
        klicken();
        QCOMPARE(form->Editk1->text(), feld);
        QCOMPARE(waechter.berichte.size(), bericht ? 1 : 0);
        QCOMPARE(k1eingabe, 5);
    }
};

PLENVOKAT_TESTHAUPT(Klick)
#include "klick_test.moc"

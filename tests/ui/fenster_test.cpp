// SPDX-FileCopyrightText: 2026 Plenvokat developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The window as it comes from its description: geometry at the display's DPI,
// texts, focus and tab order, the digit filter.
#include "pruefhilfe.h"
#include "tform1.h"

#include <QClipboard>
#include <QScreen>

#include <memory>

using namespace plenvokat;

// Drives a real TForm1 through Qt Test with simulated keys, mouse presses and paste, and compares
// what its widgets then report. Qt Test runs init() before and cleanup() after each test function
// and each data row, so no test relies on what another did to the form. A slot named with _data
// fills the table from which the slot of the same name fetches its row. Tests that depend on focus
// first activate the window and wait for it, because without an active window
// QApplication::focusWidget() is null.
class Fenster : public QObject {
    Q_OBJECT

private:
    // Owns the window, and with it the child widgets that the tests reach through its members.
    // Pointers to them are valid only until cleanup() resets it.
    std::unique_ptr<TForm1> form;

    // The logical DPI is a floating-point value. Rounding it lets geometrie_data() match it
    // exactly against the whole numbers 96, 120 and 144.
    static int dpi() { return qRound(QGuiApplication::primaryScreen()->logicalDotsPerInchX()); }

private slots:
    void init()
    {
        // These two inputs live outside the form, so a new form alone would not clear what an
        // earlier test or row left in them.
        k1eingabe = 0;
        k2eingabe = 0;
        form = std::make_unique<TForm1>();
    }
    void cleanup() { form.reset(); }

    void geometrie_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QRect>("erwartet");  // width and height -1: sized by the control itself
        struct Zeile {
            int dpi;
            const char* name;
            QRect rechteck;
        };
        // Positions and sizes of controls scale with dpi / 96, as does the size of the window, but
        // its position stays at 423, 160 in every row. Example at 120 dpi: Buttonrechnen has x 280
        // * 1.25 = 350, width 75 * 1.25 = 93.75, so 94, and height 25 * 1.25 = 31.25, so 31.
        const Zeile zeilen[] = {
            {96, "TForm1", {423, 160, 506, 318}},
            {96, "Editk1", {32, 240, 80, 23}},
            {96, "Editk2", {157, 240, 80, 23}},
            {96, "Buttonrechnen", {280, 240, 75, 25}},
            {96, "LabelText", {32, 40, -1, -1}},
            {96, "Labelk1", {32, 225, -1, -1}},
            {96, "Labelk2", {160, 225, -1, -1}},
            {96, "Labelptext", {32, 280, -1, -1}},
            {96, "Labelp", {208, 280, 1, 1}},
            {96, "Labelvorzeitig", {281, 281, 1, 1}},
            {96, "Irrtumtext", {58, 294, -1, -1}},
            {96, "LabelIrrtum", {208, 295, 1, 1}},
            {120, "TForm1", {423, 160, 632, 398}},  // 632.5 and 397.5 go to the even neighbour
            {120, "Buttonrechnen", {350, 300, 94, 31}},
            {120, "Editk2", {196, 300, 100, 29}},  // 196.25, 28.75
            {144, "TForm1", {423, 160, 759, 477}},
            {144, "Buttonrechnen", {420, 360, 112, 38}},  // 112.5 and 37.5 go to the even neighbour
            {144, "Editk1", {48, 360, 120, 34}},  // 34.5
            {144, "LabelText", {48, 60, -1, -1}},
            {144, "Labelvorzeitig", {422, 422, -1, -1}},  // 421.5
        };
        for (const Zeile& z : zeilen) {
            // Only rows for the current display become tests, so a single run covers one DPI. The
            // others need a run with a different display setting.
            if (z.dpi == dpi()) {
                QTest::addRow("%s bei %d dpi", z.name, z.dpi) << QString::fromLatin1(z.name) << z.rechteck;
            }
        }
    }

    void geometrie()
    {
        QFETCH(QString, name);
        QFETCH(QRect, erwartet);
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        // findChild searches descendants only and would not find the form itself, hence the
        // separate case.
        QWidget* w = name == QLatin1String("TForm1") ? form.get() : form->findChild<QWidget*>(name);
        QVERIFY(w != nullptr);
        // For a top-level window pos() includes the frame while geometry() does not, so the
        // position is taken with the frame and the size without it. For a control, geometry() is
        // relative to its parent, as the table expects.
        const QRect ist = w == form.get() ? QRect(form->pos(), form->size()) : w->geometry();
        QCOMPARE(ist.topLeft(), erwartet.topLeft());
        // A width of -1 stands for a size that depends on the font, so for such rows only the top
        // left corner is compared.
        if (erwartet.width() >= 0) {
            QCOMPARE(ist.size(), erwartet.size());
        }
    }

    void jedesLabelLiegtImFenster()
    {
        // The three labels that start empty get long texts first. Otherwise they would be checked
        // at their empty size, which says nothing about whether a result fits into the window.
        form->Labelp->setCaption(QStringLiteral("  99.99999999999 %"));
        form->LabelIrrtum->setCaption(QStringLiteral("    1E-11 %"));
        form->Labelvorzeitig->setCaption(QStringLiteral("vorzeitiger Abbruch"));
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        for (TLabel* label : form->findChildren<TLabel*>()) {
            QVERIFY2(form->rect().contains(label->geometry()), qPrintable(label->objectName()));
            if (!label->caption().isEmpty()) {
                // the text itself fits its label: nothing is cut off
                const QFontMetrics metrik(label->font());
                // horizontalAdvance() measures one line and does not break at a newline, so a
                // label with several lines has to be measured line by line.
                for (const QString& zeile : label->text().split(u'\n')) {
                    QVERIFY2(metrik.horizontalAdvance(zeile) <= label->width(), qPrintable(zeile));
                }
            }
        }
    }

    void texte_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("text");
        // The lines are joined with CR LF because texte() compares with caption(), which has to
        // return the line ends in that form.
        const QString erklaerung = QStringList{
            QStringLiteral("Es wurden zwei Counts k1 und k2 inklusive Nullrate gemessen."),
            QStringLiteral("Es darf sich nicht um Differenzen handeln!"),
            QStringLiteral("Die Counts sollen poissonverteilt sein."),
            QString(),
            QStringLiteral("Alle gewichteten Verteilungspaare für die zwei Counts werden dann gezählt, wenn der"),
            QStringLiteral("Erwartungswert der zweiten Verteilung größer ist als der der ersten."),
            QStringLiteral("Es werden jeweils alle reellen Erwartungswerte von 0 bis unendlich berücksichtigt."),
            QString(),
            QStringLiteral("Bitte geben Sie k1 und k2 ein (k2 < k1 ist auch erlaubt)."),
            QStringLiteral("Eingabe jederzeit möglich. (Abbruch auch mit ESC.)")}
                                       .join(QStringLiteral("\r\n"));
        QTest::newRow("Fenstertitel") << "TForm1" << "Unterschiedswahrscheinlichkeit zweier unabhängiger Counts";
        QTest::newRow("Erklaerung") << "LabelText" << erklaerung;
        QTest::newRow("Feld k1") << "Editk1" << "0";
        QTest::newRow("Feld k2") << "Editk2" << "0";
        QTest::newRow("Beschriftung k1") << "Labelk1" << "k1";
        QTest::newRow("Beschriftung k2") << "Labelk2" << "k2";
        QTest::newRow("Wahrscheinlichkeit") << "Labelptext" << "Berechnete Wahrscheinlichkeit:";
        QTest::newRow("Irrtum") << "Irrtumtext" << "Irrtumswahrscheinlichkeit:";
        QTest::newRow("Knopf") << "Buttonrechnen" << "rechnen";
        QTest::newRow("Ergebnis leer") << "Labelp" << "";
        QTest::newRow("Irrtum leer") << "LabelIrrtum" << "";
        QTest::newRow("Abbruch leer") << "Labelvorzeitig" << "";
    }

    void texte()
    {
        QFETCH(QString, name);
        QFETCH(QString, text);
        QString ist;
        // The form has its text in the window title. For the other names the type decides where
        // the text is read, so each lookup is tried in turn: caption() for labels and the button,
        // text() for the fields.
        if (name == QLatin1String("TForm1")) {
            ist = form->windowTitle();
        } else if (auto* label = form->findChild<TLabel*>(name)) {
            ist = label->caption();
        } else if (auto* feld = form->findChild<TEdit*>(name)) {
            ist = feld->text();
        } else if (auto* knopf = form->findChild<TButton*>(name)) {
            ist = knopf->caption();
        }
        QCOMPARE(ist, text);
    }

    void erstellungsreihenfolge()
    {
        QStringList namen;
        // children() lists objects in the order they were added to the parent, which makes the
        // creation order visible. Raising or lowering a child widget would change this list too.
        // Children that are not widgets are left out.
        for (QObject* kind : form->children()) {
            if (kind->isWidgetType()) {
                namen << kind->objectName();
            }
        }
        QCOMPARE(namen, (QStringList{"LabelText", "Editk1", "Labelk1", "Editk2", "Labelk2", "Labelptext", "Labelp",
                                     "Buttonrechnen", "Labelvorzeitig", "Irrtumtext", "LabelIrrtum"}));
    }

    void fokusUndTabreihenfolge()
    {
        form->show();
        form->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
        QCOMPARE(QApplication::focusWidget(), form->Editk1);
        QCOMPARE(form->Editk1->selectedText(), QStringLiteral("0"));  // the first digit typed replaces it
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), form->Editk2);
        QCOMPARE(form->Editk2->selectedText(), QStringLiteral("0"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), form->Buttonrechnen);
        // The third Tab wraps around: the cycle has just the two fields and the button, and the
        // labels take no part in it.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), form->Editk1);
        // Coming back by Tab has selected the initial 0 again, so the 7 replaces it. Without the
        // selection the field would hold both digits.
        QTest::keyClicks(form->Editk1, QStringLiteral("7"));
        QCOMPARE(form->Editk1->text(), QStringLiteral("7"));
    }

    void ziffernfilter_data()
    {
        QTest::addColumn<QString>("eingabe");
        QTest::addColumn<QString>("getippt");  // what typing leaves in the field
        QTest::newRow("Ziffern") << "0123456789" << "0123456789";
        QTest::newRow("Buchstabe") << "1a2" << "12";
        QTest::newRow("Minus") << "-5" << "5";
        QTest::newRow("Dezimalzeichen") << "1,5.2" << "152";
        QTest::newRow("Blank und Dollar") << " $1F" << "1";
    }

    // Typing goes to Editk1 and pasting to Editk2, so the two ways of input are checked
    // separately. With 1,5.2 the first field ends up with 152 and the second with 1,5.2 unchanged.
    void ziffernfilter()
    {
        QFETCH(QString, eingabe);
        QFETCH(QString, getippt);
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        // The field starts with 0, which would otherwise mix with the typed characters.
        form->Editk1->clear();
        QTest::keyClicks(form->Editk1, eingabe);
        QCOMPARE(form->Editk1->text(), getippt);

        // pasted text is not filtered, and the shortcuts work through the filter
        form->Editk2->clear();
        QGuiApplication::clipboard()->setText(eingabe);
        QTest::keySequence(form->Editk2, QKeySequence::Paste);
        QCOMPARE(form->Editk2->text(), eingabe);
        QTest::keySequence(form->Editk2, QKeySequence::SelectAll);
        QCOMPARE(form->Editk2->selectedText(), eingabe);
        QTest::keyClick(form->Editk2, Qt::Key_Backspace);
        QCOMPARE(form->Editk2->text(), QString());
    }

    void enterDruecktDenKnopfNicht()
    {
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        QTest::keyClick(form->Editk1, Qt::Key_Return);
        QTest::keyClick(form->Editk2, Qt::Key_Enter);
        // A calculation would leave a result here, as it does in tasteDruecktDenKnopfMitFokus().
        // The empty caption shows that neither key started one.
        QCOMPARE(form->Labelp->caption(), QString());
        QVERIFY(!form->Buttonrechnen->isDefault());
        QVERIFY(!form->Buttonrechnen->autoDefault());
    }

    void tasteDruecktDenKnopfMitFokus_data()
    {
        QTest::addColumn<int>("taste");
        QTest::addColumn<int>("umschalter");
        QTest::newRow("Return") << int(Qt::Key_Return) << int(Qt::NoModifier);
        QTest::newRow("Enter des Ziffernblocks") << int(Qt::Key_Enter) << int(Qt::KeypadModifier);
        QTest::newRow("Leertaste") << int(Qt::Key_Space) << int(Qt::NoModifier);
    }

    void tasteDruecktDenKnopfMitFokus()
    {
        QFETCH(int, taste);
        QFETCH(int, umschalter);
        form->show();
        form->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
        int klicks = 0;
        // The lambda refers to the local counter, while the connection lasts until cleanup()
        // destroys the form.
        connect(form->Buttonrechnen, &TButton::OnClick, this, [&] { ++klicks; });
        form->Buttonrechnen->setFocus(Qt::TabFocusReason);
        const auto k = static_cast<Qt::Key>(taste);
        const auto u = static_cast<Qt::KeyboardModifiers>(umschalter);
        QTest::keyClick(form->Buttonrechnen, k, u);
        QCOMPARE(klicks, 1);
        // held down, the key repeats: still one press
        const QString zeichen = QTest::keyToAscii(k) ? QString(QChar(QTest::keyToAscii(k))) : QString();
        for (int i = 0; i < 3; ++i) {
            // The last argument marks the event as auto-repeat. keyClick() cannot stand in for it,
            // since it sends a fresh press together with its release. The release below carries
            // the same mark, so a click triggered by a repeated release would be counted as well.
            QKeyEvent wiederholt(QEvent::KeyPress, k, u, zeichen, true);
            QApplication::sendEvent(form->Buttonrechnen, &wiederholt);
        }
        QKeyEvent los(QEvent::KeyRelease, k, u, zeichen, true);
        QApplication::sendEvent(form->Buttonrechnen, &los);
        QCOMPARE(klicks, 1);
        // Both fields still hold their initial 0, for which the result is 50 %. Nothing waits
        // here, so the calculation must be complete by the time the key events have been handled.
        QCOMPARE(form->Labelp->caption(), QStringLiteral("  50 %"));
        QVERIFY(!form->Buttonrechnen->isDefault());  // it is pressed because it has the focus
    }

    // A field focused by the mouse keeps its text unselected, so that a paste or a
    // delete from the context menu does not replace or clear the whole field.
    void mausfokusWaehltNichtsAus_data()
    {
        QTest::addColumn<int>("taste");
        QTest::newRow("links") << int(Qt::LeftButton);
        QTest::newRow("rechts") << int(Qt::RightButton);
    }

    void mausfokusWaehltNichtsAus()
    {
        QFETCH(int, taste);
        form->show();
        form->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
        form->Editk2->setText(QStringLiteral("123"));
        // The focus has to be elsewhere first, so that it is the mouse press that brings it to
        // Editk2.
        form->Editk1->setFocus(Qt::TabFocusReason);
        // Press and release are sent separately because the selection is checked while the button
        // is still down.
        QTest::mousePress(form->Editk2, static_cast<Qt::MouseButton>(taste), Qt::NoModifier, QPoint(5, 5));
        QVERIFY(form->Editk2->hasFocus());
        QCOMPARE(form->Editk2->selectedText(), QString());
        QTest::mouseRelease(form->Editk2, static_cast<Qt::MouseButton>(taste), Qt::NoModifier, QPoint(5, 5));
        // A right click can open the context menu, on press or on release depending on the
        // platform. Left open, the popup would get in the way of the focus changes that follow.
        if (QWidget* menue = QApplication::activePopupWidget()) {
            menue->close();
        }
        // Setting the focus on a widget that already has it sends no focus event, so it must leave
        // Editk2 before it can return by keyboard.
        form->Editk1->setFocus(Qt::TabFocusReason);
        form->Editk2->setFocus(Qt::TabFocusReason);  // by keyboard it is all selected
        QCOMPARE(form->Editk2->selectedText(), QStringLiteral("123"));
    }

    // Emptied, a label shrinks back to 1 x 1 and covers nothing.
    void leeresLabelSchrumpft()
    {
        form->Labelp->setCaption(QStringLiteral("  99,951 %"));
        QVERIFY(form->Labelp->width() > 1);
        form->Labelp->setCaption(QString());
        QCOMPARE(form->Labelp->size(), QSize(1, 1));
    }

    void groesseAendernVerschiebtNichts()
    {
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        QList<QRect> vorher;
        const auto kinder = form->findChildren<QWidget*>();
        for (QWidget* w : kinder) {
            vorher << w->geometry();
        }
        form->resize(form->width() * 2, form->height() * 2);
        form->showMaximized();
        // Gives the event loop time to deliver the resize events. Compared at once, the geometries
        // could match merely because nothing had been processed yet.
        QTest::qWait(20);
        for (int i = 0; i < kinder.size(); ++i) {
            // Both lists come from the same findChildren() result, so equal indexes mean the same
            // widget.
            QCOMPARE(kinder[i]->geometry(), vorher[i]);
        }
    }

    void tastenvorschau()
    {
        QVERIFY(form->KeyPreview);
        // every control shows its characters to the form first
        QList<QObject*> absender;
        // The first argument is the control that received the key, not the form, which is what
        // makes the order of senders testable. Other characters are ignored.
        connect(form.get(), &TForm1::OnKeyPress, this, [&](QObject* s, char& key) {
            if (key == '4') {
                absender << s;
            }
        });
        form->show();
        form->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
        // The casts give the braced list a single element type, without which the loop does not
        // compile.
        for (QWidget* w : {static_cast<QWidget*>(form->Editk1), static_cast<QWidget*>(form->Editk2),
                           static_cast<QWidget*>(form->Buttonrechnen)}) {
            w->setFocus(Qt::TabFocusReason);
            QTest::keyClick(w, Qt::Key_4);
        }
        // Comparing the whole list also fixes the number of calls: a control that reported its key
        // twice, or not at all, would change it.
        QCOMPARE(absender, (QList<QObject*>{form->Editk1, form->Editk2, form->Buttonrechnen}));
        // The 0 was selected when the key arrived, so the field holds 4 and not 04.
        QCOMPARE(form->Editk1->text(), QStringLiteral("4"));  // and the field still gets it
    }
};

// The class uses Q_OBJECT inside a source file, so the moc output has to be included below, once
// the class is complete.
PLENVOKAT_TESTHAUPT(Fenster)
#include "fenster_test.moc"

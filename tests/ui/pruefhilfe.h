// SPDX-FileCopyrightText: 2026 Plenvokat developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Start-up of the window tests: the same application set-up as the program,
// on the offscreen platform unless another is given.
#pragma once

#include "anwendung.h"
#include "fensterzustand.h"
#include "tform1.h"

#include <QApplication>
#include <QtTest>

#include <functional>
#include <memory>

// A test's hook on the engine's event processing, ahead of the window's own.
inline std::function<void()> beiverarbeitung;

inline void pruefverarbeitung()
{
    if (beiverarbeitung) {
        beiverarbeitung();
    }
    plenvokat::nachrichtenverarbeiten();
}

// A fresh window on screen, nothing remembered, the hook empty.
inline std::unique_ptr<plenvokat::TForm1> neuesfenster()
{
    plenvokat::k1eingabe = 0;
    plenvokat::k2eingabe = 0;
    beiverarbeitung = nullptr;
    plenvokat::nachrichtenverarbeitung = pruefverarbeitung;
    auto form = std::make_unique<plenvokat::TForm1>();
    form->show();
    return form;
}

// The fixture of the tests that work on one fresh window per case.
class Fensterpruefung : public QObject {
protected:
    std::unique_ptr<plenvokat::TForm1> form;

    void klicken() { QTest::mouseClick(form->Buttonrechnen, Qt::LeftButton); }

    void aufbauen()
    {
        plenvokat::trennerlesen();
        form = neuesfenster();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    }

    void abbauen()
    {
        form.reset();
        beiverarbeitung = nullptr;
    }

    // A click at every yield, each with new counts, until genug() holds: they nest
    // up to the depth bound and wait beyond it. A fresh timer for every click: Qt does
    // not fire a timer again from inside its own slot.
    void klickstrom(int& abgegeben, std::function<bool()> genug)
    {
        klickgeber = [this, &abgegeben, genug = std::move(genug)] {
            if (genug()) {
                return;
            }
            ++abgegeben;
            QTimer::singleShot(0, this, klickgeber);
            form->Editk1->setText(QStringLiteral("2000"));
            form->Editk2->setText(QString::number(100'000 + abgegeben));
            klicken();
        };
        QTimer::singleShot(0, this, klickgeber);
    }

    // True at the first yield of every run.
    static bool ersteverarbeitung()
    {
        return plenvokat::rechenzustand.j == 1000 && plenvokat::rechenzustand.n == -1;
    }

private:
    std::function<void()> klickgeber;
};

#define PLENVOKAT_TESTHAUPT(Klasse)                                        \
    int main(int argc, char** argv)                                        \
    {                                                                      \
        plenvokat::plattformeinstellen();                                  \
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {              \
            qputenv("QT_QPA_PLATFORM", "offscreen");                       \
        }                                                                  \
        QApplication anwendung(argc, argv);                                \
        plenvokat::trennerlesen();                                         \
        plenvokat::nachrichtenverarbeitung = plenvokat::nachrichtenverarbeiten; \
        /* the tests act at given steps: every yield handles the events */ \
        plenvokat::verarbeitungsabstandsetzen(std::chrono::nanoseconds(0)); \
        Klasse pruefung;                                                   \
        return QTest::qExec(&pruefung, argc, argv);                        \
    }

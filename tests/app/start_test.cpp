// SPDX-FileCopyrightText: 2026 Plenvokat developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The main block on the offscreen platform, each case in a child process.
#include "anwendung.h"
#include "hauptblock.h"
#include "rechenzustand.h"
#include "tform1.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QIcon>
#include <QMenu>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <stdexcept>

namespace {

using namespace plenvokat;

class EResNotFound : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

void ohneformular()
{
    throw EResNotFound("Form resource TForm1 not found. For resourceless forms CreateNew constructor must be used.");
}

constexpr int ohnesymbol = 3;

void schliessenbald()
{
    // the application icon comes in its six sizes
    if (QApplication::windowIcon().availableSizes().size() != 6) {
        std::exit(ohnesymbol);
    }
    formularerzeugen();
    QTimer::singleShot(100, [] { Form1->close(); });
}

// Closes the window in the middle of a calculation; the result must be shown before the end.
void schliessenwaehrendrechnung()
{
    formularerzeugen();
    Form1->Editk2->setText(QStringLiteral("3000000"));
    nachrichtenverarbeitung = [] {
        if (rechenzustand.j == 2000) {
            Form1->close();
        }
        nachrichtenverarbeiten();
    };
    QTimer::singleShot(0, [] { Form1->Buttonrechnen->click(); });
    QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, [] {
        std::fprintf(stderr, "Ergebnis: %s\n", qPrintable(Form1->Labelp->caption()));
    });
}

// Prints the texts of a field's context menu, then closes the window.
void kontextmenuezeigen()
{
    formularerzeugen();
    std::unique_ptr<QMenu> menue(Form1->Editk1->createStandardContextMenu());
    for (const QAction* eintrag : menue->actions()) {
        if (!eintrag->isSeparator()) {
            std::fprintf(stderr, "%s\n", qPrintable(eintrag->text()));
        }
    }
    QTimer::singleShot(0, [] { Form1->close(); });
}

TEST(Start, QtEigeneTexteSindDeutschAuchImCGebietsschema)
{
    EXPECT_EXIT((setenv("LC_ALL", "C", 1), std::exit(hauptblock("plenvokat", kontextmenuezeigen))),
                ::testing::ExitedWithCode(0), "&R[^\\n]*ckg[^\\n]*ngig\tStrg\\+Z\n.*Alles ausw");
}

TEST(Start, SchliessenWaehrendDerRechnungEndetNachDemErgebnisMitNull)
{
    EXPECT_EXIT(std::exit(hauptblock("plenvokat", schliessenwaehrendrechnung)), ::testing::ExitedWithCode(0),
                "Ergebnis: 100 %");
}

TEST(Start, FehlerImStartEndetMit217VorJedemFenster)
{
    EXPECT_EXIT(std::exit(hauptblock("plenvokat", ohneformular)), ::testing::ExitedWithCode(217),
                "An unhandled exception occurred at \\$[0-9A-F]{16}:\n"
                "EResNotFound: Form resource TForm1 not found\\. For resourceless forms CreateNew constructor must be used\\.\n$");
}

TEST(Start, SchliessenOhneRechnungEndetMitNull)
{
    EXPECT_EXIT(std::exit(hauptblock("plenvokat", schliessenbald)), ::testing::ExitedWithCode(0), "");
}

}  // namespace

// SPDX-FileCopyrightText: 2026 Plenvokat developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The main block on the offscreen platform, each case in a child process.
#include "anwendung.h"
#include "hauptblock.h"
#include "fensterzustand.h"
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

// The first click right after start-up, its result on standard error.
void ersterklick()
{
    formularerzeugen();
    Form1->Editk2->setText(QStringLiteral("10"));
    QTimer::singleShot(0, [] {
        Form1->Buttonrechnen->click();
        std::fputs(qPrintable(QStringLiteral("Ergebnis: %1\n").arg(Form1->Labelp->caption())), stderr);
        Form1->close();
    });
}

// The window as shown, in pixels, on standard error.
void groessezeigen()
{
    formularerzeugen();
    QTimer::singleShot(0, [] {
        std::fputs(qPrintable(QStringLiteral("Fenster: %1 x %2, Pixelverhaeltnis %3\n")
                                  .arg(Form1->width())
                                  .arg(Form1->height())
                                  .arg(Form1->devicePixelRatioF())),
                   stderr);
        Form1->close();
    });
}

TEST(Start, UnterDeutschemGebietsschemaHatSchonDasErsteErgebnisDasDezimalkomma)
{
    EXPECT_EXIT(
        {
            setenv("LC_ALL", "de_DE.UTF-8", 1);
            std::exit(hauptblock("plenvokat", ersterklick));
        },
        ::testing::ExitedWithCode(0), "Ergebnis:   99,951 %\n");
}

// The window scales its layout itself; with Qt scaling on top it would come out at 96 DPI, stretched.
TEST(Start, Bei144DpiOhneQtsEigeneSkalierung)
{
    EXPECT_EXIT(
        {
            setenv("QT_FONT_DPI", "144", 1);
            unsetenv("QT_ENABLE_HIGHDPI_SCALING");
            unsetenv("QT_SCALE_FACTOR");
            std::exit(hauptblock("plenvokat", groessezeigen));
        },
        ::testing::ExitedWithCode(0), "Fenster: 759 x 477, Pixelverhaeltnis 1\n");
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

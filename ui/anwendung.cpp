// SPDX-FileCopyrightText: 2026 Plenvokat developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "anwendung.h"

#include "zahlentext.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QTranslator>
#include <QWidget>

#include <cstdio>
#include <cstdlib>

namespace plenvokat {

// The application's state, one for the process like the application itself: the
// close request, the depth of nested calculations, and when events were last handled.
namespace {
bool beendenangefordert = false;
int tiefe = 0;
std::chrono::nanoseconds abstand = verarbeitungsabstand;
std::chrono::steady_clock::duration zuletzt{};  // since the clock's epoch
constexpr unsigned uhrtakt = 4;
unsigned aufrufe = 0;
}  // namespace

Rechenebene::Rechenebene()
{
    ++tiefe;
}

Rechenebene::~Rechenebene()
{
    --tiefe;
}

int rechentiefe()
{
    return tiefe;
}

namespace {
char trenneraus(const QString& einstellung, char vorgabe)
{
    return trennerauseinstellung(std::u16string_view(reinterpret_cast<const char16_t*>(einstellung.utf16()),
                                                     static_cast<std::size_t>(einstellung.size())),
                                 vorgabe);
}
}  // namespace

void plattformeinstellen()
{
    // The window adjusts its layout to the DPI itself; Qt must not scale on top.
    // Wayland's plugin reports 96 DPI and draws at the output's scale even so; one
    // setting for every platform also holds when Qt falls back from Wayland to X11.
    qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
    // With shared-memory images, Qt's X11 backend waits for the server after every
    // repaint: a burst of clicks on the button then outruns the window, and an
    // Escape behind it waits for seconds. The window is small, so its pixels go
    // through the connection at no noticeable cost.
    if (!qEnvironmentVariableIsSet("QT_XCB_NO_MITSHM")) {
        qputenv("QT_XCB_NO_MITSHM", "1");
    }
}

// The thousands separator's fallback cannot show in the window: it writes no grouped
// text and reads back only texts it wrote itself.
Trenner trennerlesen()
{
    const QLocale gebietsschema = QLocale::system();
    return {trenneraus(gebietsschema.decimalPoint(), dezimalvorgabe),
            trenneraus(gebietsschema.groupSeparator(), tausendervorgabe)};
}

void qtuebersetzungladen()
{
    auto* uebersetzung = new QTranslator(QCoreApplication::instance());
    if (uebersetzung->load(QStringLiteral("qtbase_de"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        QCoreApplication::installTranslator(uebersetzung);
    } else {
        delete uebersetzung;  // without it Qt's texts stay English
    }
}

void verarbeitungsabstandsetzen(std::chrono::nanoseconds neuerabstand)
{
    abstand = neuerabstand;
}

void nachrichtenverarbeiten()
{
    // Most calls find nothing to do, and processEvents costs far more than a clock
    // read. On virtual machines a read costs up to 100 ns, so the clock is read at
    // every fourth call only, some 4000 steps or a few microseconds apart.
    if (abstand > std::chrono::nanoseconds::zero() && ++aufrufe % uhrtakt != 0) {
        return;
    }
    const auto jetzt = std::chrono::steady_clock::now().time_since_epoch();
    if (jetzt - zuletzt < abstand) {
        return;
    }
    QCoreApplication::processEvents();
    zuletzt = std::chrono::steady_clock::now().time_since_epoch();
}

void beenden()
{
    beendenangefordert = true;
    QCoreApplication::exit(0);
}

bool beendet()
{
    return beendenangefordert;
}

void prozessende()
{
    // Nothing is buffered when Escape or "Abort" ends the program; the flush only
    // keeps it so should that change.
    std::fflush(nullptr);
    std::_Exit(0);
}

QString anwendungstitel()
{
    return QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
}

void fehlerbericht(QWidget* besitzer, const std::exception& fehler)
{
    if (beendenangefordert) {
        return;
    }
    QString meldung = QString::fromUtf8(fehler.what());
    if (!meldung.endsWith(u'.')) {
        meldung += u'.';
    }
    const QString text = QStringLiteral("%1%2Press OK to ignore and risk data corruption.%3Press Abort to kill the program.")
                             .arg(meldung, QStringLiteral("\r\n\r\n"), QStringLiteral("\r\n"));
    QMessageBox box(QMessageBox::Critical, anwendungstitel(), text, QMessageBox::NoButton, besitzer);
    box.setTextFormat(Qt::PlainText);
    QPushButton* ok = box.addButton(QStringLiteral("&OK"), QMessageBox::AcceptRole);
    QPushButton* abbruch = box.addButton(QStringLiteral("Abort"), QMessageBox::DestructiveRole);
    box.setDefaultButton(ok);
    box.setEscapeButton(ok);  // Escape and the close box count as OK
    box.exec();
    if (box.clickedButton() == abbruch) {
        prozessende();
    }
}

}  // namespace plenvokat

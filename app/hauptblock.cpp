// SPDX-FileCopyrightText: 2026 Plenvokat developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "hauptblock.h"

#include "anwendung.h"
#include "fensterzustand.h"
#include "tform1.h"

#include <QApplication>
#include <QIcon>
#include <QRegularExpression>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cxxabi.h>
#include <exception>
#include <memory>
#include <mutex>
#include <string>
#include <typeinfo>
#include <vector>

// Resources of a static library must be registered by hand.
static void symboleladen()
{
    // Q_INIT_RESOURCE declares a function at global scope, so this must stay outside namespace
    // plenvokat; inside it the linker would look for the wrong name.
    Q_INIT_RESOURCE(symbole);
}

namespace plenvokat {

namespace {

constexpr int startfehlercode = 217;
constexpr int anzeigefehlercode = 1;

// typeid on a reference to a polymorphic class gives the dynamic type, so a caught
// std::runtime_error yields "runtime_error", not "exception". If demangling fails, the raw type
// name is used.
std::string klassenname(const std::exception& fehler)
{
    int status = 0;
    // __cxa_demangle returns a malloc buffer, hence std::free as the deleter.
    std::unique_ptr<char, void (*)(void*)> name(
        abi::__cxa_demangle(typeid(fehler).name(), nullptr, nullptr, &status), std::free);
    std::string voll = status == 0 && name ? name.get() : typeid(fehler).name();
    const auto trenner = voll.rfind("::");
    return trenner == std::string::npos ? voll : voll.substr(trenner + 2);
}

// Must not be inlined: __builtin_return_address(0) is then an address in the calling hauptblock,
// which is what the message prints.
[[gnu::noinline]] int unbehandelt(const std::exception& fehler)
{
    std::fprintf(stderr, "An unhandled exception occurred at $%016llX:\n%s: %s\n",
                 static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(__builtin_return_address(0))),
                 klassenname(fehler).c_str(), fehler.what());
    std::fflush(stderr);
    return startfehlercode;
}

QIcon anwendungssymbol()
{
    QIcon symbol;
    for (const int groesse : {PLENVOKAT_SYMBOLGROESSEN}) {
        symbol.addFile(QStringLiteral(":/symbole/plenvokat-%1.png").arg(groesse), QSize(groesse, groesse));
    }
    return symbol;
}

// When no platform plugin can start, Qt writes a few lines and aborts. While
// QApplication is being built, Qt's messages are therefore held back: they go out
// unchanged once it stands; on that failure one line names the displays that could
// not be opened instead, and the program ends with anzeigefehlercode.
struct Nachricht {
    // The texts are owned copies, since a QMessageLogContext holds bare pointers that need not
    // outlive the handler call.
    QtMsgType art;
    std::string datei, funktion, kategorie;
    int zeile;
    QString text;
};

class Anzeigewache {
public:
    explicit Anzeigewache(const char* programm)
    {
        const std::string pfad = programm != nullptr ? programm : "";
        // Without a slash rfind gives npos, and npos + 1 wraps to 0, so the whole name stays:
        // "/usr/bin/abc" and "abc" both give "abc".
        name = pfad.substr(pfad.rfind('/') + 1);
        vorher = qInstallMessageHandler(zurueckhalten);
    }
    ~Anzeigewache()
    {
        // The earlier handler goes back first, so that nothing is appended to gehalten while the
        // loop walks it.
        qInstallMessageHandler(vorher);
        for (const Nachricht& n : gehalten) {
            if (vorher != nullptr) {
                const QMessageLogContext ort(n.datei.c_str(), n.zeile, n.funktion.c_str(), n.kategorie.c_str());
                vorher(n.art, ort, n.text);
            }
        }
        gehalten.clear();
    }
    Anzeigewache(const Anzeigewache&) = delete;
    Anzeigewache& operator=(const Anzeigewache&) = delete;

private:
    // Qt takes a plain function pointer, so the handler and all it uses are static. Only one
    // Anzeigewache may therefore exist at a time.
    static void zurueckhalten(QtMsgType art, const QMessageLogContext& ort, const QString& text)
    {
        const std::lock_guard<std::mutex> sperre(schloss);
        // Qt aborts once a handler returns from a fatal message, so the process has to end in
        // here. The lock is still held, which lets keineanzeige read gehalten; it must not lock
        // again.
        if (art == QtFatalMsg) {
            keineanzeige(text);
        }
        gehalten.push_back({art, ort.file != nullptr ? ort.file : "", ort.function != nullptr ? ort.function : "",
                            ort.category != nullptr ? ort.category : "", ort.line, text});
    }

    static QString anzeigename(const QString& plattform)
    {
        if (plattform == QLatin1String("xcb")) {
            return qEnvironmentVariableIsEmpty("DISPLAY")
                       ? QStringLiteral("X11 display (DISPLAY is not set)")
                       : QStringLiteral("X11 display \"%1\"").arg(qEnvironmentVariable("DISPLAY"));
        }
        // The prefix also matches variants such as "wayland-egl".
        if (plattform.startsWith(QLatin1String("wayland"))) {
            return QStringLiteral("Wayland display \"%1\"")
                .arg(qEnvironmentVariable("WAYLAND_DISPLAY", QStringLiteral("wayland-0")));
        }
        return QStringLiteral("the display of Qt's platform \"%1\"").arg(plattform);
    }

    // Qt names each platform plugin it tried in a message of its own.
    [[noreturn]] static void keineanzeige(const QString& text)
    {
        // Group 1 tells "load" (plugin present but failed to start) from "find" (plugin absent);
        // group 2 is the plugin's name.
        static const QRegularExpression geladen(QStringLiteral("^Could not (load|find) the Qt platform plugin \"([^\"]*)\""));
        QStringList offen;
        QStringList fehlend;
        for (const Nachricht& n : gehalten) {
            const QRegularExpressionMatch treffer = geladen.match(n.text);
            if (n.kategorie == "qt.qpa.plugin" && treffer.hasMatch()) {
                (treffer.captured(1) == QLatin1String("load") ? offen : fehlend) << treffer.captured(2);
            }
        }
        QString zeile;
        // Plugins that failed to start take precedence over absent ones. With wayland and xcb
        // tried and neither variable set: no display: cannot open Wayland display "wayland-0" nor
        // X11 display (DISPLAY is not set).
        if (!offen.isEmpty()) {
            QStringList anzeigen;
            for (const QString& plattform : offen) {
                anzeigen << anzeigename(plattform);
            }
            zeile = QStringLiteral("no display: cannot open ") + anzeigen.join(QStringLiteral(" nor "));
        } else if (!fehlend.isEmpty()) {
            zeile = QStringLiteral("no display: Qt's platform plugin \"%1\" is not installed").arg(fehlend.join(u'/'));
        } else {
            // No plugin message was held, so the first line of the fatal text has to serve.
            zeile = QStringLiteral("no display: ") + text.section(u'\n', 0, 0);
        }
        std::fprintf(stderr, "%s: %s\n", name.c_str(), qPrintable(zeile));
        std::fflush(stderr);
        // _Exit runs no destructors or exit handlers, which would meet a half-built QApplication;
        // hence the explicit flush before it.
        std::_Exit(anzeigefehlercode);
    }

    static inline std::mutex schloss;
    static inline std::vector<Nachricht> gehalten;
    static inline std::string name;
    static inline QtMessageHandler vorher = nullptr;
};

}  // namespace

int hauptblock(const char* programm, Fenstererzeugung fenster)
{
    plattformeinstellen();
    // No command line: Qt sees the program name alone. QApplication keeps references
    // to both, so they live as long as it does.
    // cppcheck-suppress variableScope
    int argc = 1;
    // cppcheck-suppress variableScope
    char* argv[] = {const_cast<char*>(programm), nullptr};
    // Declared after argc and argv, so destroyed before them, and outside the try block, so that
    // it lasts through the message loop.
    std::unique_ptr<QApplication> anwendung;
    try {
        {
            // The inner block ends the guard as soon as the constructor is done or throws; later
            // messages go straight out.
            const Anzeigewache wache(programm);
            anwendung = std::make_unique<QApplication>(argc, argv);
        }
        qtuebersetzungladen();
        symboleladen();
        QApplication::setWindowIcon(anwendungssymbol());
        QApplication::setDesktopFileName(QStringLiteral(PLENVOKAT_KENNUNG));
        nachrichtenverarbeitung = nachrichtenverarbeiten;
        fenster();
    } catch (const std::exception& fehler) {
        return unbehandelt(fehler);
    }
    if (Form1 != nullptr) {
        Form1->show();
    }
    // Outside the try block: an exception leaving the loop does not become startfehlercode.
    QApplication::exec();
    nachrichtenverarbeitung = nullptr;
    // Widgets must go before QApplication, which anwendung destroys only on return.
    delete Form1;
    return 0;
}

}  // namespace plenvokat

// SPDX-FileCopyrightText: 2026 Plenvokat developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "hauptblock.h"

#include "anwendung.h"
#include "fensterzustand.h"
#include "tform1.h"

#include <QApplication>
#include <QIcon>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cxxabi.h>
#include <exception>
#include <memory>
#include <string>
#include <typeinfo>

// Resources of a static library must be registered by hand.
static void symboleladen()
{
    Q_INIT_RESOURCE(symbole);
}

namespace plenvokat {

namespace {

constexpr int startfehlercode = 217;

std::string klassenname(const std::exception& fehler)
{
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> name(
        abi::__cxa_demangle(typeid(fehler).name(), nullptr, nullptr, &status), std::free);
    std::string voll = status == 0 && name ? name.get() : typeid(fehler).name();
    const auto trenner = voll.rfind("::");
    return trenner == std::string::npos ? voll : voll.substr(trenner + 2);
}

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
    for (const int groesse : {16, 32, 48, 64, 128, 256}) {
        symbol.addFile(QStringLiteral(":/symbole/plenvokat-%1.png").arg(groesse), QSize(groesse, groesse));
    }
    return symbol;
}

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
    std::unique_ptr<QApplication> anwendung;
    try {
        anwendung = std::make_unique<QApplication>(argc, argv);
        qtuebersetzungladen();
        trennerlesen();
        symboleladen();
        QApplication::setWindowIcon(anwendungssymbol());
        QApplication::setDesktopFileName(QStringLiteral("invalid.plenvokat.plenvokat"));
        nachrichtenverarbeitung = nachrichtenverarbeiten;
        fenster();
    } catch (const std::exception& fehler) {
        return unbehandelt(fehler);
    }
    if (Form1 != nullptr) {
        Form1->show();
    }
    QApplication::exec();
    nachrichtenverarbeitung = nullptr;
    delete Form1;
    return 0;
}

}  // namespace plenvokat

// Start-up of the window tests: the same application set-up as the program,
// on the offscreen platform unless another is given.
#pragma once

#include "anwendung.h"
#include "rechenzustand.h"

#include <QApplication>
#include <QtTest>

#define PLENVOKAT_TESTHAUPT(Klasse)                                        \
    int main(int argc, char** argv)                                        \
    {                                                                      \
        qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");                         \
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {              \
            qputenv("QT_QPA_PLATFORM", "offscreen");                       \
        }                                                                  \
        QApplication anwendung(argc, argv);                                \
        plenvokat::trennerlesen();                                         \
        plenvokat::nachrichtenverarbeitung = plenvokat::nachrichtenverarbeiten; \
        Klasse pruefung;                                                   \
        return QTest::qExec(&pruefung, argc, argv);                        \
    }

// SPDX-FileCopyrightText: 2026 Plenvokat developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Answers the modal error report from a timer, as a user would, and keeps what it showed.
#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include <functional>

struct Bericht {
    QString titel;
    QString text;
    QStringList knoepfe;
    QString standardknopf;
    QString escapeknopf;
    QMessageBox::Icon symbol = QMessageBox::NoIcon;
    QWidget* besitzer = nullptr;
    QString knopfbeschriftung;  // the calculate button's caption while the report was open
};

class Berichtswaechter : public QObject {
public:
    // antwort closes the box; by default it presses OK.
    explicit Berichtswaechter(std::function<void(QMessageBox*)> antwort = {}) : antwort(std::move(antwort))
    {
        connect(&uhr, &QTimer::timeout, this, [this] { schauen(); });
        uhr.start(5);
    }

    QList<Bericht> berichte;
    std::function<QString()> knopfzustand;

    static void okdruecken(QMessageBox* box)
    {
        for (QAbstractButton* knopf : box->buttons()) {
            if (knopf->text() == QLatin1String("&OK")) {
                knopf->click();
            }
        }
    }

private:
    void schauen()
    {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr || !box->isVisible()) {
            return;
        }
        Bericht b;
        b.titel = box->windowTitle();
        b.text = box->text();
        for (QAbstractButton* knopf : box->buttons()) {
            b.knoepfe << knopf->text();
        }
        b.standardknopf = box->defaultButton() ? box->defaultButton()->text() : QString();
        b.escapeknopf = box->escapeButton() ? box->escapeButton()->text() : QString();
        b.symbol = box->icon();
        b.besitzer = box->parentWidget();
        if (knopfzustand) {
            b.knopfbeschriftung = knopfzustand();
        }
        berichte << b;
        if (antwort) {
            antwort(box);
        } else {
            okdruecken(box);
        }
    }

    QTimer uhr;
    std::function<void(QMessageBox*)> antwort;
};

// SPDX-FileCopyrightText: 2026 Plenvokat developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "tform1.h"

#include "anwendung.h"
#include "ausgabestring.h"
#include "fensterzustand.h"
#include "paar.h"
#include "zahlentext.h"
#include "ui_tform1.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QShowEvent>

#include <algorithm>
#include <cmath>
#include <new>
#include <stdexcept>
#include <string>
#include <string_view>

namespace plenvokat {

namespace {

// Layout lengths scale to the nearest pixel, halves to even.
int skaliert(int laenge, double faktor)
{
    return static_cast<int>(std::nearbyint(laenge * faktor));
}

constexpr char escape = 27;

std::string_view sicht(const QByteArray& text)
{
    return {text.constData(), static_cast<std::size_t>(text.size())};
}

void ueberlangleeren(QLineEdit* feld)
{
    if (ueberlang(sicht(feld->text().toUtf8()))) {
        feld->setText(QString());
    }
}

// The engine's field rule; the field then shows the value that will be used.
void uebernehmen(QLineEdit* feld, std::int32_t& eingabe)
{
    const QString normiert = QString::fromStdString(plenvokat::uebernehmen(sicht(feld->text().toUtf8()), eingabe));
    if (feld->text() != normiert) {
        feld->setText(normiert);
    }
}

// Qt presents a top-level QWidget as a mere filler; screen readers look for a frame.
QAccessibleInterface* fensterzugang(const QString& klasse, QObject* objekt)
{
    if (klasse == QLatin1String(TForm1::staticMetaObject.className())) {
        return new QAccessibleWidget(static_cast<QWidget*>(objekt), QAccessible::Window);
    }
    return nullptr;
}

}  // namespace

std::int32_t k1eingabe = 0;
std::int32_t k2eingabe = 0;
int wartendeklicks = 0;
TForm1* Form1 = nullptr;

TForm1::TForm1(QWidget* parent) : QWidget(parent)
{
    [[maybe_unused]] static const bool zugang = (QAccessible::installFactory(fensterzugang), true);
    Ui::TForm1 formular;
    formular.setupUi(this);
    LabelText = formular.LabelText;
    Editk1 = formular.Editk1;
    Labelk1 = formular.Labelk1;
    Editk2 = formular.Editk2;
    Labelk2 = formular.Labelk2;
    Labelptext = formular.Labelptext;
    Labelp = formular.Labelp;
    Buttonrechnen = formular.Buttonrechnen;
    Labelvorzeitig = formular.Labelvorzeitig;
    Irrtumtext = formular.Irrtumtext;
    LabelIrrtum = formular.LabelIrrtum;
    trenner_ = trennerlesen();
    pixelsperinch = property("DesignTimePPI").toInt();
    move(property("Left").toInt(), property("Top").toInt());
    emit OnCreate(this);
    dpianpassen();
    Editk1->setFocus(Qt::OtherFocusReason);
}

void TForm1::FormCreate(QObject* /*Sender*/)
{
    KeyPreview = true;
    installEventFilter(this);
    for (QWidget* kind : findChildren<QWidget*>()) {
        kind->installEventFilter(this);
    }
}

void TForm1::ButtonrechnenClick(QObject* /*Sender*/)
{
    // At the depth bound a click does not nest: it waits until the calculation at
    // the bound has ended, so the stack stays bounded while events keep flowing.
    // After a close request the main loop ends before its next event, but Qt hands
    // it the window system's queued events in one batch: a click still in that
    // batch must not start a calculation, or a queue of clicks keeps the program on.
    if (rechentiefe() >= hoechsttiefe || (beendet() && rechentiefe() == 0)) {
        ++wartendeklicks;
        return;
    }
    klicken();
    // After a close request a waiting click does not start.
    while (wartendeklicks > 0 && !beendet()) {
        --wartendeklicks;
        klicken();
    }
}

void TForm1::klicken()
{
    // Errors end the click here and go to the one error report.
    try {
        rechnenbefehl();
    } catch (const std::exception& fehler) {
        fehlerbericht(this, fehler);
    } catch (...) {
        fehlerbericht(this, std::runtime_error("Unknown exception"));  // nothing may cross Qt's dispatch
    }
}

// Fields, counts, series, texts, labels: in this order, nothing held across rechnen.
// It writes the window's controls, though through pointers only.
void TForm1::rechnenbefehl()  // NOLINT(readability-make-member-function-const)
{
    ueberlangleeren(Editk1);
    ueberlangleeren(Editk2);
    uebernehmen(Editk1, k1eingabe);
    uebernehmen(Editk2, k2eingabe);

    rechenzustand.k1 = k1eingabe;
    rechenzustand.k2 = k2eingabe;

    Labelvorzeitig->setCaption(QString());
    Buttonrechnen->setCaption(QStringLiteral("in Arbeit"));
    Labelp->setCaption(QString());
    LabelIrrtum->setCaption(QString());

    {
        const Rechenebene ebene;
        plenvokat::rechnen();
    }

    Buttonrechnen->setCaption(QStringLiteral("rechnen"));
    const Paarergebnis ergebnis = reihenergebnis(rechenzustand);
    if (ergebnis.vorzeitig) {
        Labelvorzeitig->setCaption(QStringLiteral("vorzeitiger Abbruch"));
        return;
    }
    const Paartexte texte = paartexte(ergebnis, trenner_);
    Labelp->setCaption(QString::fromStdString(texte.wahrscheinlichkeit));
    LabelIrrtum->setCaption(QString::fromStdString(texte.irrtum));
}

// Key is passed in and out, as key handlers may replace it; this one never does.
// cppcheck-suppress constParameter
void TForm1::FormKeyPress(QObject* /*Sender*/, char& Key)
{
    if (Key == escape) {
        prozessende();
    }
}

bool TForm1::eventFilter(QObject* empfaenger, QEvent* ereignis)
{
    // A key a control leaves unused travels on to its parents: offer it only once.
    const QWidget* fokus = QApplication::focusWidget();
    const bool ersteempfaenger = empfaenger == fokus || (fokus == nullptr && empfaenger == this);
    if (KeyPreview && ereignis->type() == QEvent::KeyPress && ersteempfaenger) {
        const auto* taste = static_cast<QKeyEvent*>(ereignis);
        const QString text = taste->text();
        char Key = 0;
        if (taste->key() == Qt::Key_Escape) {
            Key = escape;
        } else if (text.size() == 1 && text.at(0).unicode() <= 0xFF) {
            Key = static_cast<char>(text.at(0).unicode());
        }
        if (Key != 0) {
            emit OnKeyPress(empfaenger, Key);
            if (Key == 0) {
                return true;
            }
        }
    }
    return QWidget::eventFilter(empfaenger, ereignis);
}

void TForm1::showEvent(QShowEvent* ereignis)
{
    QWidget::showEvent(ereignis);
    dpianpassen();
}

void TForm1::closeEvent(QCloseEvent* ereignis)
{
    // The window stays and keeps working until control is back in the main loop.
    ereignis->ignore();
    beenden();
}

void TForm1::changeEvent(QEvent* ereignis)
{
    if (ereignis->type() == QEvent::LocaleChange) {
        trenner_ = trennerlesen();
    }
    QWidget::changeEvent(ereignis);
}

void TForm1::dpianpassen()
{
    const int dpi = logicalDpiX();
    if (dpi == pixelsperinch || dpi <= 0) {
        return;
    }
    const double faktor = static_cast<double>(dpi) / pixelsperinch;
    for (QWidget* kind : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        const QRect alt = kind->geometry();
        kind->move(skaliert(alt.x(), faktor), skaliert(alt.y(), faktor));
        if (auto* label = qobject_cast<TLabel*>(kind)) {
            label->anpassen();
        } else {
            kind->resize(skaliert(alt.width(), faktor), skaliert(alt.height(), faktor));
        }
    }
    resize(skaliert(width(), faktor), skaliert(height(), faktor));
    pixelsperinch = dpi;
}

void formularerzeugen()
{
    // Construction already reaches Form1 (FormCreate and its handlers may), so it is
    // set to the memory first and the window built there.
    void* speicher = ::operator new(sizeof(TForm1));
    Form1 = static_cast<TForm1*>(speicher);
    try {
        new (speicher) TForm1();
    } catch (...) {
        ::operator delete(speicher);
        Form1 = nullptr;
        throw;
    }
}

}  // namespace plenvokat

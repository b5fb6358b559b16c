// SPDX-FileCopyrightText: 2026 Plenvokat developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "steuerelemente.h"

#include <QFocusEvent>
#include <QKeyEvent>

namespace plenvokat {

TLabel::TLabel(QWidget* parent) : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
    setWordWrap(false);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setMargin(0);
    setIndent(0);
}

void TLabel::setCaption(const QString& caption)
{
    // Captions break lines with CR LF, whatever the description stored; the text
    // layout wants LF alone.
    QString zeilen = caption;
    zeilen.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
    if (zeilen == text()) {
        return;
    }
    beschriftung = zeilen;
    beschriftung.replace(u'\n', QStringLiteral("\r\n"));
    setText(zeilen);
    anpassen();
}

void TLabel::anpassen()
{
    if (text().isEmpty()) {
        resize(1, 1);
    } else {
        resize(sizeHint());
    }
}

TEdit::TEdit(QWidget* parent) : QLineEdit(parent) {}

void TEdit::keyPressEvent(QKeyEvent* event)
{
    if (nurziffern) {
        const QString zeichen = event->text();
        const bool befehl = (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) != 0;
        const bool druckbar = zeichen.size() == 1 && zeichen.at(0).isPrint();
        if (!befehl && druckbar && !(zeichen.at(0) >= u'0' && zeichen.at(0) <= u'9')) {
            event->accept();  // refused, like a digit-only edit control
            return;
        }
    }
    QLineEdit::keyPressEvent(event);
}

void TEdit::focusInEvent(QFocusEvent* event)
{
    QLineEdit::focusInEvent(event);
    if (event->reason() != Qt::MouseFocusReason) {
        selectAll();
    }
}

TButton::TButton(QWidget* parent) : QPushButton(parent)
{
    setAutoDefault(false);
    setDefault(false);
    connect(this, &QAbstractButton::clicked, this, [this] { emit OnClick(this); });
}

void TButton::keyPressEvent(QKeyEvent* event)
{
    const bool eingabetaste = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    const auto umschalter = event->modifiers() & ~Qt::KeypadModifier;
    if (eingabetaste && umschalter == Qt::NoModifier) {
        if (!event->isAutoRepeat()) {  // held down, it presses once, like Space
            click();
        }
        event->accept();
        return;
    }
    QPushButton::keyPressEvent(event);
}

void TButton::setCaption(const QString& caption)
{
    if (caption != text()) {
        setText(caption);
    }
}

}  // namespace plenvokat

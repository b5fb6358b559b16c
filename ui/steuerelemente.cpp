// SPDX-FileCopyrightText: 2026 Plenvokat developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "steuerelemente.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QFocusEvent>
#include <QKeyEvent>

namespace plenvokat {

namespace {

// Assistive technology reads a label's shown text through its text interface, so
// a label may carry a name of its own that says what it shows.
class Beschriftungszugang : public QAccessibleWidget, public QAccessibleTextInterface {
public:
    explicit Beschriftungszugang(QLabel* label) : QAccessibleWidget(label, QAccessible::StaticText) {}

    // The two bases sit at different addresses inside the object, and the void pointer loses its
    // type, so the cast must name the text interface first. A bare this would hand out the address
    // of the wrong base.
    void* interface_cast(QAccessible::InterfaceType typ) override
    {
        if (typ == QAccessible::TextInterface) {
            return static_cast<QAccessibleTextInterface*>(this);
        }
        return QAccessibleWidget::interface_cast(typ);
    }

    QString text(QAccessible::Text art) const override
    {
        // The shown text stands in as the name only while no accessible name is set; a name given
        // to the label wins.
        if (art == QAccessible::Name && widget()->accessibleName().isEmpty()) {
            return inhalt();
        }
        return QAccessibleWidget::text(art);
    }

    QAccessible::State state() const override
    {
        QAccessible::State zustand = QAccessibleWidget::state();
        zustand.readOnly = true;
        return zustand;
    }

    // A label names the control it is the buddy of.
    QList<QPair<QAccessibleInterface*, QAccessible::Relation>> relations(QAccessible::Relation art) const override
    {
        auto beziehungen = QAccessibleWidget::relations(art);
        QWidget* partner = static_cast<const QLabel*>(widget())->buddy();
        if ((art & QAccessible::Labelled) != 0 && partner != nullptr) {
            beziehungen.append({QAccessible::queryAccessibleInterface(partner), QAccessible::Labelled});
        }
        return beziehungen;
    }

    // ende is exclusive: text(2, 5) yields the three characters at 2, 3 and 4.
    QString text(int anfang, int ende) const override { return inhalt().mid(anfang, ende - anfang); }
    int characterCount() const override { return static_cast<int>(inhalt().size()); }
    // Static text has neither selection nor caret, so from here on the queries report none and the
    // setters do nothing.
    void selection(int /*nummer*/, int* anfang, int* ende) const override { *anfang = *ende = 0; }
    int selectionCount() const override { return 0; }
    void addSelection(int /*anfang*/, int /*ende*/) override {}
    void removeSelection(int /*nummer*/) override {}
    void setSelection(int /*nummer*/, int /*anfang*/, int /*ende*/) override {}
    int cursorPosition() const override { return 0; }
    void setCursorPosition(int /*position*/) override {}
    QRect characterRect(int /*position*/) const override { return {}; }
    int offsetAtPoint(const QPoint& /*punkt*/) const override { return -1; }
    void scrollToSubstring(int /*anfang*/, int /*ende*/) override {}
    QString attributes(int position, int* anfang, int* ende) const override
    {
        *anfang = *ende = position;
        return {};
    }

private:
    // Read from the widget at each call, so no copy can go stale. Its lines are separated by LF,
    // unlike caption().
    QString inhalt() const { return static_cast<const QLabel*>(widget())->text(); }
};

// Qt asks the factory with an object's class name and then with those of its base classes. A null
// return passes the question on, so other widgets keep their usual interfaces.
QAccessibleInterface* beschriftungszugang(const QString& klasse, QObject* objekt)
{
    if (klasse == QLatin1String(TLabel::staticMetaObject.className())) {
        return new Beschriftungszugang(static_cast<TLabel*>(objekt));
    }
    return nullptr;
}

}  // namespace

TLabel::TLabel(QWidget* parent) : QLabel(parent)
{
    // The static initialiser runs once, at the first label, so further labels do not install the
    // factory again. The comma supplies the value, as installFactory returns none.
    [[maybe_unused]] static const bool zugang = (QAccessible::installFactory(beschriftungszugang), true);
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
    // The pairs must go first: replacing single CRs first would turn "a\r\nb" into two line breaks
    // instead of one.
    zeilen.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
    // Compared after normalising, so a caption that differs only in its kind of line break counts
    // as unchanged.
    if (zeilen == text()) {
        return;
    }
    // Taken before setText overwrites it; the accessibility event below needs both the old and the
    // new text.
    const QString alt = text();
    beschriftung = zeilen;
    beschriftung.replace(u'\n', QStringLiteral("\r\n"));
    setText(zeilen);
    anpassen();
    if (QAccessible::isActive()) {
        QAccessibleTextUpdateEvent ereignis(this, 0, alt, zeilen);
        QAccessible::updateAccessibility(&ereignis);
    }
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
        // Backspace yields a control character and the arrow keys yield no text, so neither counts
        // as printable and both reach QLineEdit.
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
    // The base class runs first because it may set cursor and selection itself; selectAll has to
    // come last to hold.
    QLineEdit::focusInEvent(event);
    if (event->reason() != Qt::MouseFocusReason) {
        selectAll();
    }
}

TButton::TButton(QWidget* parent) : QPushButton(parent)
{
    setAutoDefault(false);  // only a QDialog ancestor reads it; said for clarity, not needed
    setDefault(false);
    // Mouse, Space and the click() call for Enter all end in clicked, so OnClick is emitted from
    // this one place, with the button as Sender.
    connect(this, &QAbstractButton::clicked, this, [this] { emit OnClick(this); });
}

void TButton::keyPressEvent(QKeyEvent* event)
{
    const bool eingabetaste = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // The keypad's Enter carries KeypadModifier; without masking it would not count as a plain
    // Enter. Shift+Enter and the like still go to the base class.
    const auto umschalter = event->modifiers() & ~Qt::KeypadModifier;
    if (eingabetaste && umschalter == Qt::NoModifier) {
        if (!event->isAutoRepeat()) {  // held down, it presses once, like Space
            click();
        }
        // Repeats are accepted too, so a held Enter does not travel on to the parent.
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

// SPDX-FileCopyrightText: 2026 Plenvokat developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The controls the form description names: labels that size themselves to their
// caption, edit fields that take typed digits only, a push button.
#pragma once

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace plenvokat {

// A label that grows right and down from its top-left corner to fit its caption,
// one line per line break, no wrap. Empty, it shrinks to 1 x 1 and shows nothing.
class TLabel : public QLabel {
    Q_OBJECT
    Q_PROPERTY(QString Caption READ caption WRITE setCaption)

public:
    explicit TLabel(QWidget* parent = nullptr);
    QString caption() const { return beschriftung; }
    void setCaption(const QString& caption);
    void anpassen();  // size to the caption at the current font

private:
    QString beschriftung;
};

// With NumbersOnly, typed characters other than 0 to 9 are refused; pasted text is not.
// The whole text is selected whenever the field gets the focus other than by a click.
class TEdit : public QLineEdit {
    Q_OBJECT
    Q_PROPERTY(bool NumbersOnly READ numbersOnly WRITE setNumbersOnly)

public:
    explicit TEdit(QWidget* parent = nullptr);
    bool numbersOnly() const { return nurziffern; }
    void setNumbersOnly(bool an) { nurziffern = an; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;

private:
    bool nurziffern = false;
};

// Neither default nor cancel button: Enter elsewhere and Escape do not press it.
// With the focus on it, Enter presses it, as Space does.
class TButton : public QPushButton {
    Q_OBJECT
    Q_PROPERTY(QString Caption READ caption WRITE setCaption)

public:
    explicit TButton(QWidget* parent = nullptr);
    QString caption() const { return text(); }
    void setCaption(const QString& caption);

signals:
    void OnClick(QObject* Sender);

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

}  // namespace plenvokat

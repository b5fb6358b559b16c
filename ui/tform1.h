// SPDX-FileCopyrightText: 2026 Plenvokat developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The main window: two counts in, the probability and the error probability out.
#pragma once

#include "steuerelemente.h"
#include "zahlentext.h"

#include <QString>

#include <cstdint>
#include <QWidget>

namespace plenvokat {

class TForm1 : public QWidget {
    Q_OBJECT

public:
    explicit TForm1(QWidget* parent = nullptr);

    // The controls of tform1.ui, as its generated Ui::TForm1 builds them. Not
    // inherited from it: moc reads this header, and it must not see ui_tform1.h,
    // which uic may still be writing in a parallel build.
    TLabel* LabelText = nullptr;
    TEdit* Editk1 = nullptr;
    TLabel* Labelk1 = nullptr;
    TEdit* Editk2 = nullptr;
    TLabel* Labelk2 = nullptr;
    TLabel* Labelptext = nullptr;
    TLabel* Labelp = nullptr;
    TButton* Buttonrechnen = nullptr;
    TLabel* Labelvorzeitig = nullptr;
    TLabel* Irrtumtext = nullptr;
    TLabel* LabelIrrtum = nullptr;

    bool KeyPreview = false;

    // The separators of every text the window writes and reads: the locale's, read when
    // the window is made and again when the locale changes.
    Trenner trenner() const { return trenner_; }
    void trennersetzen(Trenner trenner) { trenner_ = trenner; }

public slots:
    void FormCreate(QObject* Sender);
    void ButtonrechnenClick(QObject* Sender);
    void FormKeyPress(QObject* Sender, char& Key);

signals:
    void OnCreate(QObject* Sender);
    void OnKeyPress(QObject* Sender, char& Key);

protected:
    bool eventFilter(QObject* empfaenger, QEvent* ereignis) override;
    void showEvent(QShowEvent* ereignis) override;
    void closeEvent(QCloseEvent* ereignis) override;
    void changeEvent(QEvent* ereignis) override;

private:
    void dpianpassen();
    void klicken();
    void rechnenbefehl();

    int pixelsperinch = 96;
    Trenner trenner_;
};

// The window's state that outlives a click. Global because every click, nested
// ones included, shares it: a nested click changes what the interrupted one sees.
// The last accepted counts of the two fields:
extern std::int32_t k1eingabe;
extern std::int32_t k2eingabe;
// Clicks that arrived at the depth bound, or after a close request, and have not started:
extern int wartendeklicks;
// The one main window, written before its construction begins:
extern TForm1* Form1;

// Allocates the window, stores it in Form1, then constructs it.
void formularerzeugen();

}  // namespace plenvokat

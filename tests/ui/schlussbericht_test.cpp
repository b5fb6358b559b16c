// SPDX-FileCopyrightText: 2026 Plenvokat developers
// SPDX-License-Identifier: GPL-3.0-or-later

// After a close request no error report appears, not even for a moment: every
// Show event of a message box in the application is counted. Its own process:
// termination is final.
#include "pruefhilfe.h"
#include "tform1.h"

#include <QMessageBox>

#include <memory>

using namespace plenvokat;

namespace {

// Counts message boxes shown anywhere and closes each one right away.
class Berichtszaehler : public QObject {
public:
    int gezeigt = 0;

protected:
    bool eventFilter(QObject* empfaenger, QEvent* ereignis) override
    {
        if (ereignis->type() == QEvent::Show) {
            if (auto* box = qobject_cast<QMessageBox*>(empfaenger)) {
                ++gezeigt;
                QMetaObject::invokeMethod(box, [box] { box->done(0); }, Qt::QueuedConnection);
            }
        }
        return QObject::eventFilter(empfaenger, ereignis);
    }
};

}  // namespace

class Schlussbericht : public QObject {
    Q_OBJECT

private slots:
    void nachDemSchliessenKeinBericht()
    {
        auto form = neuesfenster();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        Berichtszaehler zaehler;
        QApplication::instance()->installEventFilter(&zaehler);
        auto falschklicken = [&form] {
            form->Editk1->setText(QStringLiteral("12a"));
            QTest::mouseClick(form->Buttonrechnen, Qt::LeftButton);
            form->Editk1->setText(QStringLiteral("0"));
        };

        falschklicken();
        QCOMPARE(zaehler.gezeigt, 1);  // before the close request the report shows

        form->Editk2->setText(QStringLiteral("3000000"));
        bool geschlossen = false;
        beiverarbeitung = [&] {
            if (!geschlossen && rechenzustand.j == 2000) {
                geschlossen = true;
                form->close();
                falschklicken();  // nested in the running calculation
            }
        };
        QTimer::singleShot(0, form.get(), [&] { QTest::mouseClick(form->Buttonrechnen, Qt::LeftButton); });
        QCOMPARE(QApplication::exec(), 0);
        QVERIFY(geschlossen);
        falschklicken();  // at rest, after the main loop has ended
        QCoreApplication::processEvents();
        QCOMPARE(zaehler.gezeigt, 1);
        QCOMPARE(form->Labelp->caption(), QStringLiteral("100 %"));
    }
};

PLENVOKAT_TESTHAUPT(Schlussbericht)
#include "schlussbericht_test.moc"

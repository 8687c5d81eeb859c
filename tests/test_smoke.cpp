/*
 * Builds the main window, shows it and checks that it becomes visible.
 */
#include "app/MainUnit.h"

#include <QtTest>

class SmokeTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void windowConstructs()
    {
        TMainForm form;
        form.show();
        QVERIFY(form.isVisible());
    }
};

QTEST_MAIN(SmokeTest)
#include "test_smoke.moc"

// The application object turns an error that escapes an event handler into the error report.
#include "app/GuardedApplication.h"
#include "model/CorvantaError.h"
#include "model/CorvantaLib.h"

#include <QtTest>

#include <functional>
#include <new>

namespace {

// Calls onEvent for each User event, then lets QObject handle the event, so anything onEvent
// throws leaves through event().
class ThrowingObject : public QObject
{
public:
    std::function<void()> onEvent;

protected:
    bool event(QEvent *event) override
    {
        if (event->type() == QEvent::User)
            onEvent();
        return QObject::event(event);
    }
};

} // namespace

class GuardedApplicationTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void escapingErrorsAreReported_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("report");
        QTest::newRow("out of memory") << 0 << "Out of memory.";
        QTest::newRow("program error") << 1 << "Cannot write file \"x\". No space left on device";
    }

    void escapingErrorsAreReported()
    {
        QFETCH(int, kind);
        QFETCH(QString, report);
        QStringList reports;
        const auto collect = [&reports](const QString &message) { reports << message; };
        // SetMessageHandler returns the handler already in place, which is restored before the
        // comparison.
        const MessageHandler boxes = SetMessageHandler({collect, {}, collect});
        ThrowingObject thrower;
        thrower.onEvent = [kind] {
            if (kind == 0)
                throw std::bad_alloc();
            throw ECorvantaError(QStringLiteral("Cannot write file \"x\". No space left on device"));
        };
        QEvent event(QEvent::User);
        // The thrown error must not escape sendEvent, which returns false; the application reports
        // it through the handler instead.
        QVERIFY(!QCoreApplication::sendEvent(&thrower, &event));
        // The program goes on: the next event is delivered as usual.
        thrower.onEvent = [] {};
        QCoreApplication::sendEvent(&thrower, &event);
        SetMessageHandler(boxes);
        // Exactly one report: the second, quiet event adds none.
        QCOMPARE(reports, QStringList {report});
    }
};

int main(int argc, char *argv[])
{
    // The guarded application is created before the tests run, so the events they send pass
    // through it.
    TGuardedApplication app(argc, argv);
    GuardedApplicationTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_guarded_application.moc"

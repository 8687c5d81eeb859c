/*
 * Catches C++ exceptions thrown while an event is delivered and shows them through
 * ReportException. The event is then treated as unhandled, and the event loop goes on.
 */
#include "app/GuardedApplication.h"

#include "model/CorvantaLib.h"

#include <exception>
#include <stdexcept>

TGuardedApplication::TGuardedApplication(int &argc, char **argv)
    : QApplication(argc, argv)
{
}

bool TGuardedApplication::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception &error) {
        ReportException(error);
    } catch (...) {
        ReportException(std::runtime_error("An unexpected error stopped the command."));
    }
    return false;
}

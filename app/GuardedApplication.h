#pragma once

#include <QApplication>

// The program's application object. An error that escapes an event handler (running out of memory in the middle
// of a paint or a key press, say) is shown by the application's error report instead of ending the program.
class TGuardedApplication : public QApplication
{
public:
    TGuardedApplication(int &argc, char **argv);

    bool notify(QObject *receiver, QEvent *event) override;
};

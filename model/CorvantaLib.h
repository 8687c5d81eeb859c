#pragma once

#include <QString>
#include <QStringList>

#include <exception>
#include <functional>

// Settings record <-> in-memory settings document (widget-free, model library).
void LoadEnvOptions();
void SaveEnvOptions();

// The answer to a question that can be cancelled.
enum class TAnswer { Yes, No, Cancel };

// Messages for the user. They pass through one replaceable handler, whose default needs no window: it writes
// errors to stderr and answers every question No. The window installs message boxes at start-up
// (InstallMessageBoxes, controls/MessageBoxes.h).
struct MessageHandler
{
    // An error the program detected itself; returns when it has been acknowledged.
    std::function<void(const QString &)> showError;
    // A yes/no question; true only for Yes.
    std::function<bool(const QString &)> askYesNo;
    // The application's default error report, for a failure that abandoned a command.
    std::function<void(const QString &)> showErrorReport;
    // A yes/no question that may also be cancelled (the question whether to save changes).
    std::function<TAnswer(const QString &)> askYesNoCancel = {};
    // A question with buttons of its own; the index of the one chosen.
    std::function<int(const QString &, const QStringList &)> askChoice = {};
};
// Installs a handler and returns the one it replaces; a member left empty falls back to the default.
MessageHandler SetMessageHandler(MessageHandler handler);

// Modal error box: caption "Error", error icon, one "OK" button.
void ShowError(const QString &message);
// Modal confirmation box: caption "Confirm", question icon, Yes (default) and No (also Escape). True only for Yes.
bool AskYesNo(const QString &message);
// Modal confirmation box with Yes (default), No and Cancel; Escape and the close box answer Cancel. Without a
// window the answer is No, as for AskYesNo.
TAnswer AskYesNoCancel(const QString &message);
// Modal confirmation box with the given buttons, left to right, the first the default; returns the index of the one
// chosen. Escape and the close box choose the last, which must be the answer that changes nothing; so does the
// default handler without a window.
int AskChoice(const QString &message, const QStringList &buttons);
// The application's default error report: a modal box with the failure's text and the application title.
void ShowErrorReport(const QString &message);
// The text the error report gives for an exception that abandoned a command.
QString ErrorReportText(const std::exception &error);
// Turns an exception that abandoned a command into the default error report.
void ReportException(const std::exception &error);

// Runs a command so that any error it raises is shown by the default error report instead of escaping into the
// event loop. Returns false when the command ended with an error.
template <typename Command> bool RunGuarded(Command &&command)
{
    try {
        command();
        return true;
    } catch (const std::exception &error) {
        ReportException(error);
        return false;
    }
}

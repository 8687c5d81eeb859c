#pragma once

#include <QString>

#include <exception>
#include <functional>

class QWidget;

// Settings record <-> in-memory settings document (widget-free, model library).
void LoadEnvOptions();
void SaveEnvOptions();

// Message boxes (widget library).
// Modal error box: caption "Error", error icon, one "OK" button.
void ShowError(const QString &message);
// Modal confirmation box: caption "Confirm", question icon, Yes (default) and No (also Escape). True only for Yes.
bool AskYesNo(const QString &message);
// The application's default error report: a modal box with the failure's text and the application title.
void ShowErrorReport(const QString &message);
// Without a window to show boxes in (the headless renderer): while a sink is set, ShowError and ShowErrorReport
// hand their text to it and return as if OK had been pressed, and AskYesNo answers No without asking. An empty
// sink restores the boxes.
void SetHeadlessMessageSink(std::function<void(const QString &)> sink);
// Turns an exception that abandoned a command into the default error report.
void ReportException(const std::exception &error);

// Runs a command so that any error it raises is shown by the default error report instead of escaping into the
// event loop. Returns false when the command ended with an error.
template<typename Command>
bool RunGuarded(Command &&command)
{
    try {
        command();
        return true;
    } catch (const std::exception &error) {
        ReportException(error);
        return false;
    }
}

/*
 * Routes every message through one installed MessageHandler, a function-local static.
 * SetMessageHandler swaps the whole handler and returns the previous one. Each call uses its
 * member when set, and otherwise a fallback that needs no window: errors and reports go to stderr,
 * and questions answer No.
 */
#include "model/CorvantaError.h"
#include "model/CorvantaLib.h"

#include <cstdio>
#include <new>
#include <utility>

namespace {

void printMessage(const QString &message)
{
    std::fputs(message.toLocal8Bit().constData(), stderr);
    std::fputc('\n', stderr);
}

MessageHandler &installed()
{
    static MessageHandler handler;
    return handler;
}

} // namespace

MessageHandler SetMessageHandler(MessageHandler handler)
{
    return std::exchange(installed(), std::move(handler));
}

void ShowError(const QString &message)
{
    if (installed().showError)
        installed().showError(message);
    else
        printMessage(message);
}

bool AskYesNo(const QString &message)
{
    return installed().askYesNo ? installed().askYesNo(message) : false;
}

TAnswer AskYesNoCancel(const QString &message)
{
    return installed().askYesNoCancel ? installed().askYesNoCancel(message) : TAnswer::No;
}

int AskChoice(const QString &message, const QStringList &buttons)
{
    // With no handler the last button is chosen: for "Save", "Discard", "Cancel" that is 2; an
    // empty list gives -1.
    return installed().askChoice ? installed().askChoice(message, buttons) : int(buttons.size()) - 1;
}

void ShowErrorReport(const QString &message)
{
    if (installed().showErrorReport)
        installed().showErrorReport(message);
    else
        printMessage(message);
}

QString ErrorReportText(const std::exception &error)
{
    // Checked before what(), because what() holds only the message converted to std::string.
    if (const auto *own = dynamic_cast<const ECorvantaError *>(&error))
        return own->message();
    if (dynamic_cast<const std::bad_alloc *>(&error))
        return QStringLiteral("Out of memory.");
    return QString::fromLocal8Bit(error.what());
}

void ReportException(const std::exception &error)
{
    ShowErrorReport(ErrorReportText(error));
}

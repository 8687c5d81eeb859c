/*
 * Shows the program's messages as modal Qt message boxes. Once SetHeadlessMessageSink has been
 * given a non-empty function, errors and error reports go to that function instead, and every
 * question answers No. The sink is one function-local static shared by all calls; setting an empty
 * function brings the boxes back.
 */
#include "model/CorvantaError.h"
#include "model/CorvantaLib.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

#include <new>
#include <utility>

namespace {

std::function<void(const QString &)> &headlessSink()
{
    static std::function<void(const QString &)> sink;
    return sink;
}

} // namespace

void SetHeadlessMessageSink(std::function<void(const QString &)> sink)
{
    headlessSink() = std::move(sink);
}

void ShowError(const QString &message)
{
    if (headlessSink()) {
        headlessSink()(message);
        return;
    }
    QMessageBox box(QMessageBox::Critical, QStringLiteral("Error"), message, QMessageBox::Ok);
    box.setObjectName(QStringLiteral("ErrorMessageBox"));
    box.setDefaultButton(QMessageBox::Ok);
    box.exec();
}

bool AskYesNo(const QString &message)
{
    if (headlessSink())
        return false;
    QMessageBox box(QMessageBox::Question, QStringLiteral("Confirm"), message, QMessageBox::Yes | QMessageBox::No);
    box.setObjectName(QStringLiteral("ConfirmMessageBox"));
    box.setDefaultButton(QMessageBox::Yes);
    box.setEscapeButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

void ShowErrorReport(const QString &message)
{
    if (headlessSink()) {
        headlessSink()(message);
        return;
    }
    QString title = QApplication::applicationDisplayName();
    // With no display name set, the caption falls back to "Corvanta", so it is never empty.
    if (title.isEmpty())
        title = QStringLiteral("Corvanta");
    QMessageBox box(QMessageBox::Critical, title, message, QMessageBox::Ok);
    box.setObjectName(QStringLiteral("ErrorReportBox"));
    box.exec();
}

void ReportException(const std::exception &error)
{
    // ECorvantaError keeps its text as a QString, so that text is shown as given instead of being
    // decoded again from what(). bad_alloc gets a fixed text.
    if (const auto *own = dynamic_cast<const ECorvantaError *>(&error))
        ShowErrorReport(own->message());
    else if (dynamic_cast<const std::bad_alloc *>(&error))
        ShowErrorReport(QStringLiteral("Out of memory."));
    else
        ShowErrorReport(QString::fromLocal8Bit(error.what()));
}

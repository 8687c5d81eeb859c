#include "dialogs/StatusWindowUnit.h"

#include "controls/FixedDialog.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QLabel>
#include <QProgressBar>
#include <QThread>
#include <QWindow>

namespace {

// How long ShowStatus waits for the window system to put a new window on the screen. A window manager frames and
// maps it in a few milliseconds; a display that never shows it must not hold the work up for longer than this.
constexpr int ExposeWaitMs = 1000;

bool exposed(const QWidget *window)
{
    const QWindow *handle = window->windowHandle();
    return handle && handle->isExposed();
}

} // namespace

TStatusWindowForm::TStatusWindowForm(QWidget *parent)
    : QWidget(parent, fixedDialogFlags(false))
{
    setUpFixedDialog(this, QStringLiteral("StatusWindowForm"), QStringLiteral("StatusWindowForm"), QSize(312, 85));

    // The label sits a little higher than the bar below it, so that both read as one block.
    MessageLabel = new QLabel(QStringLiteral("MessageLabel"), this);
    MessageLabel->setObjectName(QStringLiteral("MessageLabel"));
    MessageLabel->setGeometry(4, 30, 305, 16);
    MessageLabel->setAlignment(Qt::AlignHCenter | Qt::AlignTop);

    ProgressBar = new QProgressBar(this);
    ProgressBar->setObjectName(QStringLiteral("ProgressBar"));
    ProgressBar->setGeometry(4, 56, 305, 14);
    ProgressBar->setRange(0, 100);
    ProgressBar->setValue(0);
    ProgressBar->setTextVisible(false);
}

void TStatusWindowForm::ShowStatus(const QString &caption, const QString &message)
{
    setWindowTitle(caption);
    MessageLabel->setText(message);
    if (!isVisible())
        show();
    raise();
    // The window system maps a new window some time after show(), and painting before that goes nowhere: the work
    // would then run under an empty frame. Wait until the window is on the screen (user input waits too), then
    // paint all of it at once, before the long work starts.
    const QDeadlineTimer deadline(ExposeWaitMs);
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    while (!exposed(this) && !deadline.hasExpired()) {
        QThread::msleep(2);
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
    repaint();
}

void TStatusWindowForm::SetProgress(int percent)
{
    ProgressBar->setValue(qBound(0, percent, 100));
    // The message stays as it is; only the bar moves.
    ProgressBar->repaint();
}

void TStatusWindowForm::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    centreOnScreen(this);
}

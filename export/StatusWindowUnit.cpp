#include "export/StatusWindowUnit.h"

#include "controls/WindowFont.h"

#include <QCoreApplication>
#include <QLabel>
#include <QProgressBar>
#include <QScreen>

TStatusWindowForm::TStatusWindowForm(QWidget *parent)
    : QWidget(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("StatusWindowForm"));
    setWindowTitle(QStringLiteral("StatusWindowForm"));
    setFixedSize(312, 85);
    setFont(WindowFont(13));
    setAutoFillBackground(true);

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
    // Once, so that the window is mapped and painted before the long work starts; user input waits.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    repaint();
}

void TStatusWindowForm::SetProgress(int percent)
{
    ProgressBar->setValue(qBound(0, percent, 100));
    repaint();
}

void TStatusWindowForm::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (const QScreen *display = screen()) {
        QRect frame = frameGeometry();
        frame.moveCenter(display->availableGeometry().center());
        move(frame.topLeft());
    }
}

#include "dialogs/StatusWindowUnit.h"

#include "controls/FixedDialog.h"

#include <QCoreApplication>
#include <QLabel>
#include <QProgressBar>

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
    centreOnScreen(this);
}

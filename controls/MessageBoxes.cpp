#include "controls/MessageBoxes.h"

#include "controls/Choosers.h"
#include "model/CorvantaLib.h"

#include <QApplication>
#include <QMessageBox>

namespace {

void errorBox(const QString &message)
{
    QMessageBox box(QMessageBox::Critical, QStringLiteral("Error"), message, QMessageBox::Ok);
    box.setObjectName(QStringLiteral("ErrorMessageBox"));
    box.setDefaultButton(QMessageBox::Ok);
    box.exec();
}

bool confirmBox(const QString &message)
{
    QMessageBox box(QMessageBox::Question, QStringLiteral("Confirm"), message, QMessageBox::Yes | QMessageBox::No);
    box.setObjectName(QStringLiteral("ConfirmMessageBox"));
    box.setDefaultButton(QMessageBox::Yes);
    box.setEscapeButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

TAnswer confirmCancelBox(const QString &message)
{
    QMessageBox box(QMessageBox::Question, QStringLiteral("Confirm"), message,
        QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    box.setObjectName(QStringLiteral("ConfirmMessageBox"));
    box.setDefaultButton(QMessageBox::Yes);
    // Escape and the close box both give the escape button: stop, nothing lost.
    box.setEscapeButton(QMessageBox::Cancel);
    switch (box.exec()) {
    case QMessageBox::Yes:
        return TAnswer::Yes;
    case QMessageBox::No:
        return TAnswer::No;
    default:
        return TAnswer::Cancel;
    }
}

void errorReportBox(const QString &message)
{
    QString title = QApplication::applicationDisplayName();
    if (title.isEmpty())
        title = QStringLiteral("Corvanta");
    QMessageBox box(QMessageBox::Critical, title, message, QMessageBox::Ok);
    box.setObjectName(QStringLiteral("ErrorReportBox"));
    box.exec();
}

} // namespace

void InstallMessageBoxes()
{
    SetMessageHandler({errorBox, confirmBox, errorReportBox, confirmCancelBox});
    SetChooserHandler(PlatformChoosers());
}

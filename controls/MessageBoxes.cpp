/*
 * Hands the library's message handler modal boxes for errors, yes/no and yes/no/cancel questions,
 * a choice among captions and the error report, and gives its chooser handler the platform
 * choosers. Each box is built on the stack and run with exec, and its answer is mapped to a plain
 * result.
 */
#include "controls/MessageBoxes.h"

#include "controls/Choosers.h"
#include "model/CorvantaLib.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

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
    // Escape and the close box both answer No, so dismissing the box counts as a refusal.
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
    // Any other result, Cancel included, gives Cancel.
    default:
        return TAnswer::Cancel;
    }
}

int choiceBox(const QString &message, const QStringList &captions)
{
    QMessageBox box(QMessageBox::Question, QStringLiteral("Confirm"), message, QMessageBox::NoButton);
    box.setObjectName(QStringLiteral("ConfirmMessageBox"));
    QList<QAbstractButton *> buttons;
    // Every caption becomes a button, the first the default and the last the reject button that
    // Escape presses; for {"Save", "Discard", "Back"}, Choice1Button "Save" is the default and
    // Choice3Button "Back" the escape button.
    for (qsizetype i = 0; i < captions.size(); ++i) {
        const bool last = i + 1 == captions.size();
        QPushButton *button = box.addButton(captions.at(i), last ? QMessageBox::RejectRole : QMessageBox::AcceptRole);
        button->setObjectName(QStringLiteral("Choice%1Button").arg(i + 1));
        buttons.append(button);
        if (i == 0)
            box.setDefaultButton(button);
        if (last)
            box.setEscapeButton(button);
    }
    box.exec();
    const qsizetype chosen = buttons.indexOf(box.clickedButton());
    // When no listed button was clicked, the last index is returned; with no captions this gives
    // -1.
    return chosen >= 0 ? int(chosen) : int(captions.size()) - 1;
}

void errorReportBox(const QString &message)
{
    QString title = QApplication::applicationDisplayName();
    // Without a display name set, the title falls back to the program's name.
    if (title.isEmpty())
        title = QStringLiteral("Corvanta");
    QMessageBox box(QMessageBox::Critical, title, message, QMessageBox::Ok);
    box.setObjectName(QStringLiteral("ErrorReportBox"));
    box.exec();
}

} // namespace

void InstallMessageBoxes()
{
    SetMessageHandler({errorBox, confirmBox, errorReportBox, confirmCancelBox, choiceBox});
    SetChooserHandler(PlatformChoosers());
}

/*
 * Builds the window flags and basic set-up for the program's fixed-size boxes, and moves a window
 * to the centre of its screen. Centring reads the frame geometry, so it gives the right place only
 * once the window is shown.
 */
#include "controls/FixedDialog.h"

#include "controls/WindowFont.h"

#include <QScreen>
#include <QWidget>

Qt::WindowFlags fixedDialogFlags(bool closeBox)
{
    // CustomizeWindowHint with only WindowTitleHint drops the minimize and maximize buttons.
    Qt::WindowFlags flags
        = Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    if (closeBox)
        flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    return flags;
}

void setUpFixedDialog(
    QWidget *dialog, const QString &name, const QString &caption, const QSize &clientSize, int characterHeight)
{
    dialog->setObjectName(name);
    dialog->setWindowTitle(caption);
    dialog->setFixedSize(clientSize);
    dialog->setFont(WindowFont(characterHeight));
    dialog->setAutoFillBackground(true);
}

void centreOnScreen(QWidget *window)
{
    if (const QScreen *display = window->screen()) {
        QRect frame = window->frameGeometry();
        frame.moveCenter(display->availableGeometry().center());
        window->move(frame.topLeft());
    }
}

#pragma once

#include <QSize>
#include <QString>
#include <Qt>

class QWidget;

// The program's boxes are laid out in pixels and cannot be resized: a title bar and, unless `closeBox` is false (a
// progress window the user must not close), the system menu and close box.
Qt::WindowFlags fixedDialogFlags(bool closeBox = true);

// Names a fixed-size box, sets its caption, client size and layout font, and lets it paint its own background.
void setUpFixedDialog(
    QWidget *dialog, const QString &name, const QString &caption, const QSize &clientSize, int characterHeight = 13);

// Puts a window's frame in the middle of its screen's available area. Call it from showEvent, when the frame is known.
void centreOnScreen(QWidget *window);

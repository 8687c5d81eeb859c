#include "controls/Edit.h"

#include <QApplication>
#include <QFocusEvent>

TEdit::TEdit(QWidget *parent)
    : QLineEdit(parent)
{
    connect(this, &QLineEdit::textChanged, this, [this] { Q_EMIT Change(); });
}

void TEdit::SetFocus()
{
    if (window()->focusWidget() == this)
        return;
    setFocus(Qt::OtherFocusReason);
    if (QApplication::focusWidget() == this)
        return; // the window is active: focusInEvent has entered already
    // An inactive window records the focus but delivers it only on activation: enter now.
    Q_EMIT Enter();
}

void TEdit::focusInEvent(QFocusEvent *event)
{
    QLineEdit::focusInEvent(event);
    // Focus coming back with the window's activation or after a popup is not a move within the window.
    if (event->reason() == Qt::ActiveWindowFocusReason || event->reason() == Qt::PopupFocusReason)
        return;
    Q_EMIT Enter();
}

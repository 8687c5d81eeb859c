#include "controls/Edit.h"

#include <QApplication>
#include <QFocusEvent>
#include <QPointer>

namespace {

// The edit of a window that last ran Enter. A window that is not active (no window manager, or one that has not
// activated it yet) moves its focus without focus events; the edit then notices its entry when its first key
// arrives.
const char *const EnteredEditProperty = "_corvanta_entered_edit";

QPointer<QObject> enteredEditOf(const QWidget *window)
{
    return window->property(EnteredEditProperty).value<QPointer<QObject>>();
}

} // namespace

TEdit::TEdit(QWidget *parent)
    : QLineEdit(parent)
{
    connect(this, &QLineEdit::textChanged, this, [this] { Q_EMIT Change(); });
}

void TEdit::enter()
{
    window()->setProperty(EnteredEditProperty, QVariant::fromValue(QPointer<QObject>(this)));
    Q_EMIT Enter();
}

void TEdit::SetFocus()
{
    if (window()->focusWidget() == this)
        return;
    setFocus(Qt::OtherFocusReason);
    if (QApplication::focusWidget() == this)
        return; // the window is active: focusInEvent has entered already
    // An inactive window records the focus but delivers it only on activation: enter now.
    enter();
}

void TEdit::focusInEvent(QFocusEvent *event)
{
    QLineEdit::focusInEvent(event);
    // Focus coming back with the window's activation or after a popup is not a move within the window.
    if (event->reason() == Qt::ActiveWindowFocusReason || event->reason() == Qt::PopupFocusReason) {
        if (enteredEditOf(window()) != this)
            enter();
        return;
    }
    enter();
}

void TEdit::focusOutEvent(QFocusEvent *event)
{
    QLineEdit::focusOutEvent(event);
    if (event->reason() != Qt::ActiveWindowFocusReason && event->reason() != Qt::PopupFocusReason
        && enteredEditOf(window()) == this)
        window()->setProperty(EnteredEditProperty, QVariant());
}

bool TEdit::event(QEvent *event)
{
    if ((event->type() == QEvent::KeyPress || event->type() == QEvent::InputMethod) && enteredEditOf(window()) != this)
        enter();
    return QLineEdit::event(event);
}

#include "controls/RadioButton.h"

TRadioButton::TRadioButton(const QString &text, QWidget *parent)
    : QRadioButton(text, parent)
{
    connect(this, &QRadioButton::toggled, this, [this](bool checked) {
        if (checked)
            Q_EMIT Click();
    });
}

void TRadioButton::focusInEvent(QFocusEvent *event)
{
    // QAbstractButton takes Tab focus from the other buttons of an exclusive group when one of them gets the focus,
    // which would drop them from the window's tab order; the arrow keys still move among them.
    QWidget::focusInEvent(event); // NOLINT(bugprone-parent-virtual-call)
}

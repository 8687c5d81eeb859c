#include "controls/SpinEdit.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>

#include <limits>

TSpinEdit::TSpinEdit(QWidget *parent)
    : QSpinBox(parent)
{
    // The box itself accepts every whole number; the field's own limits are applied by SetValue and on leaving.
    setRange(std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
    setKeyboardTracking(true);
    setCorrectionMode(QAbstractSpinBox::CorrectToPreviousValue);
    connect(lineEdit(), &QLineEdit::textChanged, this, [this] { Q_EMIT Change(); });
}

void TSpinEdit::SetLimits(int minValue, int maxValue)
{
    m_minValue = minValue;
    m_maxValue = maxValue;
}

int TSpinEdit::checkValue(qint64 value) const
{
    if (m_maxValue != m_minValue) {
        if (value < m_minValue)
            return m_minValue;
        if (value > m_maxValue)
            return m_maxValue;
    }
    return static_cast<int>(value);
}

int TSpinEdit::Value() const
{
    bool ok = false;
    const int value = lineEdit()->text().trimmed().toInt(&ok);
    return ok ? value : m_minValue;
}

void TSpinEdit::SetValue(int value)
{
    SetText(QString::number(checkValue(value)));
}

QString TSpinEdit::Text() const
{
    return lineEdit()->text();
}

void TSpinEdit::SetText(const QString &text)
{
    // Through the line edit, so that Change fires exactly when the shown text changes.
    lineEdit()->setText(text);
}

void TSpinEdit::focusOutEvent(QFocusEvent *event)
{
    // Keep the text as typed (an empty field stays empty); only a number out of limits is corrected, and the
    // correction fires Change like any other change of the text.
    const QString text = lineEdit()->text();
    {
        const QSignalBlocker blocker(lineEdit());
        QSpinBox::focusOutEvent(event);
        lineEdit()->setText(text);
    }
    // Only moving to another control of the window corrects the number: when the whole window loses the focus
    // (a file dialog opening over it, another program) or a popup takes it, the text stays as typed for whoever
    // reads it next.
    if (event->reason() == Qt::ActiveWindowFocusReason || event->reason() == Qt::PopupFocusReason)
        return;
    bool ok = false;
    const qint64 value = text.trimmed().toLongLong(&ok);
    if (ok && checkValue(value) != value)
        SetValue(checkValue(value));
}

void TSpinEdit::keyPressEvent(QKeyEvent *event)
{
    if (event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter) {
        QSpinBox::keyPressEvent(event);
        return;
    }
    // The box would put its last valid number back into a field the user emptied; the default button that Enter
    // presses next must read the text as typed, so an empty field counts as the minimum.
    const QString text = lineEdit()->text();
    {
        const QSignalBlocker blocker(lineEdit());
        QSpinBox::keyPressEvent(event);
        lineEdit()->setText(text);
    }
    selectAll();
}

void TSpinEdit::stepBy(int steps)
{
    SetValue(checkValue(static_cast<qint64>(Value()) + steps));
}

QAbstractSpinBox::StepEnabled TSpinEdit::stepEnabled() const
{
    return StepUpEnabled | StepDownEnabled;
}

void TSpinEdit::fixup(QString &input) const
{
    Q_UNUSED(input);
}

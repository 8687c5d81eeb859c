#pragma once

#include <QSpinBox>

// An integer spin field with the editor's rules. Any whole number can be typed; Value() reads the text, or
// MinValue when the text is not a whole number (an empty field included); SetValue() brings the number into
// MinValue..MaxValue (no limits when both are equal) and shows it; Change follows every change of the text, by the
// user or from code; moving the focus to another control with a number outside the limits sets it to the nearer
// limit (the window losing the focus as a whole leaves the text alone). Enter leaves the text as typed too and passes
// on to the window's default button, which reads it as Value() does.
class TSpinEdit : public QSpinBox
{
    Q_OBJECT

public:
    explicit TSpinEdit(QWidget *parent = nullptr);

    int MinValue() const { return m_minValue; }
    int MaxValue() const { return m_maxValue; }
    void SetLimits(int minValue, int maxValue);

    int Value() const;
    void SetValue(int value);
    QString Text() const;
    void SetText(const QString &text);

    int Tag = 0;

Q_SIGNALS:
    void Change();

protected:
    void focusOutEvent(QFocusEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void stepBy(int steps) override;
    StepEnabled stepEnabled() const override;
    void fixup(QString &input) const override;

private:
    int checkValue(qint64 value) const;

    int m_minValue = 0;
    int m_maxValue = 0;
};

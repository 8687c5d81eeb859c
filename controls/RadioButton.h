#pragma once

#include <QRadioButton>

// A radio button whose Click follows every change to checked, by the user or from code (SetChecked). Each button of a
// group stays a Tab stop of its own, checked or not.
class TRadioButton : public QRadioButton
{
    Q_OBJECT

public:
    explicit TRadioButton(const QString &text = QString(), QWidget *parent = nullptr);

    bool Checked() const { return isChecked(); }
    void SetChecked(bool checked) { setChecked(checked); }

    int Tag = 0;

Q_SIGNALS:
    void Click();

protected:
    void focusInEvent(QFocusEvent *event) override;
};

#pragma once

#include <QRadioButton>

// A radio button whose Click follows every change to checked, by the user or from code (SetChecked).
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
};

#pragma once

#include <QCheckBox>

// A check box whose Click follows every change of state, by the user or from code (SetChecked).
class TCheckBox : public QCheckBox
{
    Q_OBJECT

public:
    explicit TCheckBox(const QString &text = QString(), QWidget *parent = nullptr);

    bool Checked() const { return isChecked(); }
    void SetChecked(bool checked) { setChecked(checked); }

Q_SIGNALS:
    void Click();
};

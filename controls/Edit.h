#pragma once

#include <QLineEdit>

// A single-line edit with the editor's event rules: Change follows every change of the text, by the user or from
// code; Enter follows every move of the input focus to the edit within its window, also when the focus is moved
// from code while the window is not active (the toolkit then delivers the focus only on activation, and that late
// delivery is not a new entry).
class TEdit : public QLineEdit
{
    Q_OBJECT

public:
    explicit TEdit(QWidget *parent = nullptr);

    QString Text() const { return text(); }
    void SetText(const QString &value) { setText(value); }

    // Moves the focus here from code; runs Enter unless the edit already is its window's focus control.
    void SetFocus();

    int Tag = 0;

Q_SIGNALS:
    void Change();
    void Enter();

protected:
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    bool event(QEvent *event) override;

private:
    void enter();
};

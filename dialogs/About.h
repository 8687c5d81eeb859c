#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

// The About box. It sees every key press before its controls do, so Escape closes it with OK even while the OK
// button holds the focus.
class TAboutForm : public QDialog
{
    Q_OBJECT

public:
    explicit TAboutForm(QWidget *parent = nullptr);

    QLabel *ProgramIcon = nullptr;
    QLabel *ProductName = nullptr;
    QLabel *Version = nullptr;
    QLabel *Image1 = nullptr;
    QLabel *Comments = nullptr;
    QPushButton *OKButton = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    // Returns true when the key was handled.
    bool FormKeyDown(int key);
};

// Shows a new About box modally and frees it on every way out. The parent only keeps it above the main window.
void ShowAboutBox(QWidget *parent = nullptr);

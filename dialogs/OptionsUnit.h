#pragma once

#include <QDialog>

class QGroupBox;
class QLabel;
class QPushButton;
class TCheckBox;
class TEdit;

// Edits two settings: reopening the last project at start-up and the default folder of the file dialogs. OK
// stores them in EnvOptions and writes the settings file; the dialog works on EnvOptions directly.
class TOptionsForm : public QDialog
{
    Q_OBJECT

public:
    explicit TOptionsForm(QWidget *parent = nullptr);

    QGroupBox *GroupBox1 = nullptr;
    TCheckBox *LastImateCheckBox = nullptr;
    QLabel *Label1 = nullptr;
    TEdit *DefaultPathEdit = nullptr;
    QPushButton *Button1 = nullptr;
    QPushButton *OKButton = nullptr;
    QPushButton *CancelButton = nullptr;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void FormShow();
    void Button1Click();
    void OKButtonClick();
};

// Runs the options dialog modally; a new dialog for every use, freed on every way out. The parent only keeps the
// dialog above the main window.
void ShowOptionsDialog(QWidget *parent = nullptr);

/*
 * A fixed-size Options dialog. The constructor places its controls at absolute positions.
 * showEvent centres the dialog and loads the two settings from EnvOptions each time it is shown.
 * The "..." button fills the path from a folder chooser. OK checks the path, writes EnvOptions and
 * saves the settings file before accepting. Cancel rejects without touching EnvOptions.
 * ShowOptionsDialog builds a new dialog for each call and owns it for that call only.
 */
#include "dialogs/OptionsUnit.h"

#include "controls/CheckBox.h"
#include "controls/Edit.h"
#include "controls/FileDialogs.h"
#include "controls/FixedDialog.h"
#include "model/CorvantaLib.h"
#include "model/CorvantaType.h"

#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

#include <memory>

TOptionsForm::TOptionsForm(QWidget *parent)
    : QDialog(parent, fixedDialogFlags())
{
    setUpFixedDialog(this, QStringLiteral("OptionsForm"), QStringLiteral("Options"), QSize(632, 160));

    // Created in tab order: the focus chain follows creation.
    GroupBox1 = new QGroupBox(QStringLiteral(" General "), this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    GroupBox1->setGeometry(8, 8, 617, 109);

    LastImateCheckBox = new TCheckBox(QStringLiteral("Show last opened image on startup"), GroupBox1);
    LastImateCheckBox->setObjectName(QStringLiteral("LastImateCheckBox"));
    LastImateCheckBox->setGeometry(12, 24, 337, 17);

    Label1 = new QLabel(QStringLiteral("Default Path:"), GroupBox1);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setGeometry(12, 52, 75, 16);
    Label1->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    DefaultPathEdit = new TEdit(GroupBox1);
    DefaultPathEdit->setObjectName(QStringLiteral("DefaultPathEdit"));
    DefaultPathEdit->setGeometry(12, 72, 561, 24);

    Button1 = new QPushButton(QStringLiteral("..."), GroupBox1);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setGeometry(576, 75, 21, 21);

    OKButton = new QPushButton(QStringLiteral("OK"), this);
    OKButton->setObjectName(QStringLiteral("OKButton"));
    OKButton->setGeometry(468, 124, 75, 25);
    // OK is the default button, so Enter in the path edit also runs OKButtonClick and its folder
    // check.
    OKButton->setAutoDefault(true);
    OKButton->setDefault(true);

    CancelButton = new QPushButton(QStringLiteral("Cancel"), this);
    CancelButton->setObjectName(QStringLiteral("CancelButton"));
    CancelButton->setGeometry(548, 124, 75, 25);

    connect(Button1, &QPushButton::clicked, this, &TOptionsForm::Button1Click);
    connect(OKButton, &QPushButton::clicked, this, &TOptionsForm::OKButtonClick);
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);

    // Focus starts on the check box, which comes first in the tab order.
    LastImateCheckBox->setFocus(Qt::OtherFocusReason);
}

void TOptionsForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // FormShow runs on every show, after centring, so the boxes always start from EnvOptions as it
    // stands at that moment.
    centreOnScreen(this);
    FormShow();
}

void TOptionsForm::FormShow()
{
    LastImateCheckBox->SetChecked(EnvOptions.OpenLastImage);
    DefaultPathEdit->SetText(EnvOptions.DefaultPath);
}

void TOptionsForm::Button1Click()
{
    TFileDialogRequest request;
    request.kind = TFileDialogRequest::Folder;
    request.title = QStringLiteral("Select default path");
    const QString folder = FileDialogs::Run(this, request);
    // An empty result means the folder chooser was cancelled, and the typed path stays as it was.
    if (!folder.isEmpty())
        DefaultPathEdit->SetText(folder);
}

void TOptionsForm::OKButtonClick()
{
    // Stored before the folder is checked: a rejected folder still leaves the new check box state in memory.
    EnvOptions.OpenLastImage = LastImateCheckBox->Checked();

    const QString path = DefaultPathEdit->Text();
    // Only a non-blank path has to be an existing folder. For example "" and "   " pass this
    // check, while a path to a missing folder or to a file fails it.
    if (!path.trimmed().isEmpty() && !QFileInfo(path).isDir()) {
        ShowError(QStringLiteral("The Default Path you entered does not exist."));
        // The dialog stays open with focus on the path, so the user can correct it.
        // EnvOptions.DefaultPath keeps its old value.
        DefaultPathEdit->SetFocus();
        return;
    }
    // As typed: a path of blanks is kept; the file dialogs ignore it since it names no folder.
    EnvOptions.DefaultPath = path;
    // If saving fails, the dialog stays open, but EnvOptions already holds the new values in
    // memory.
    if (!RunGuarded([] { SaveEnvOptions(); }))
        return;
    accept();
}

void ShowOptionsDialog(QWidget *parent)
{
    // The unique_ptr frees the dialog when the function returns, whether exec ended with OK,
    // Cancel or closing the window.
    const auto form = std::make_unique<TOptionsForm>(parent);
    form->exec();
}

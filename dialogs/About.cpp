/*
 * Builds a fixed-size About box with a white background, pictures and labels placed at fixed pixel
 * positions, and a default OK button that holds the focus. Key presses reach FormKeyDown first:
 * through the event filter while the OK button has the focus, and through keyPressEvent when the
 * dialog itself gets them. Either route makes Escape accept the box. ShowAboutBox owns one box for
 * the length of a modal exec, and the box centres itself each time it is shown.
 */
#include "dialogs/About.h"

#include "controls/FixedDialog.h"
#include "controls/WindowFont.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>

#include <memory>

// The pictures live in a static library, whose resources the linker would otherwise leave out.
static void initResources()
{
    Q_INIT_RESOURCE(resources);
}

TAboutForm::TAboutForm(QWidget *parent)
    : QDialog(parent, fixedDialogFlags())
{
    // Runs before the two pixmaps below are loaded from the resource paths, so the pictures can be
    // found.
    initResources();
    setUpFixedDialog(this, QStringLiteral("AboutForm"), QStringLiteral("About Corvanta"), QSize(253, 242), 14);
    // Only the Window role of a copy of the palette changes, so the labels draw on white and keep
    // their other colours.
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);

    // A missing picture leaves its frame blank.
    ProgramIcon = new QLabel(this);
    ProgramIcon->setObjectName(QStringLiteral("ProgramIcon"));
    ProgramIcon->setGeometry(10, 10, 47, 39);
    ProgramIcon->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    ProgramIcon->setPixmap(QPixmap(QStringLiteral(":/app/corvanta.png")));

    ProductName = new QLabel(QStringLiteral("Corvanta"), this);
    ProductName->setObjectName(QStringLiteral("ProductName"));
    ProductName->setGeometry(56, 12, 107, 26);
    ProductName->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    ProductName->setFont(WindowFont(23, true));

    Version = new QLabel(QStringLiteral("Version 1.2"), this);
    Version->setObjectName(QStringLiteral("Version"));
    Version->setGeometry(182, 21, 66, 16);
    Version->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(11, 52, 230, 110);
    Image1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Image1->setPixmap(QPixmap(QStringLiteral(":/about/banner.jpg")));

    Comments = new QLabel(QStringLiteral("Laurels for every screen."), this);
    Comments->setObjectName(QStringLiteral("Comments"));
    Comments->setGeometry(57, 168, 140, 16);
    Comments->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Comments->setWordWrap(true);
    // This comes after setGeometry and setWordWrap because OneLineFont measures against
    // contentsRect and the label's alignment; called earlier, it would measure an empty rectangle.
    Comments->setFont(OneLineFont(Comments->font(), Comments->text(), Comments->contentsRect(), Comments->alignment()));

    OKButton = new QPushButton(QStringLiteral("OK"), this);
    OKButton->setObjectName(QStringLiteral("OKButton"));
    OKButton->setGeometry(80, 198, 92, 30);
    // The button keeps the usual face on the white box.
    OKButton->setPalette(QPalette());
    OKButton->setAutoDefault(true);
    OKButton->setDefault(true);
    // The OK button takes the focus below, so its key presses would otherwise never reach the
    // dialog's own key handling.
    OKButton->installEventFilter(this);
    connect(OKButton, &QPushButton::clicked, this, &QDialog::accept);
    OKButton->setFocus(Qt::OtherFocusReason);
}

bool TAboutForm::FormKeyDown(int key)
{
    // Escape accepts rather than rejects, so exec reports the same result as a click on OK.
    if (key == Qt::Key_Escape) {
        accept();
        return true;
    }
    return false;
}

bool TAboutForm::eventFilter(QObject *watched, QEvent *event)
{
    // Key preview: the box sees the key before the control that has the focus.
    if (event->type() == QEvent::KeyPress && FormKeyDown(static_cast<QKeyEvent *>(event)->key()))
        return true;
    return QDialog::eventFilter(watched, event);
}

void TAboutForm::keyPressEvent(QKeyEvent *event)
{
    // Keys that FormKeyDown takes never reach QDialog's handler, so Escape does not run the base
    // class's reject.
    if (!FormKeyDown(event->key()))
        QDialog::keyPressEvent(event);
}

void TAboutForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    centreOnScreen(this);
}

void ShowAboutBox(QWidget *parent)
{
    // The unique_ptr deletes the box when the function returns, even if exec throws.
    const auto form = std::make_unique<TAboutForm>(parent);
    form->exec();
}

/*
 * Builds a top-level help window: a text browser opened at the manual's local file URL, with Back,
 * Forward and Contents buttons above it. The buttons follow the browser's history through its
 * backwardAvailable and forwardAvailable signals. Contents loads the stored home URL again.
 * Shortcuts add Alt+Home, the platform's close key and Escape. The window frees itself when
 * closed, so anyone holding it must use a pointer that notices deletion.
 */
#include "dialogs/HelpWindow.h"

#include <QHBoxLayout>
#include <QKeySequence>
#include <QPushButton>
#include <QShortcut>
#include <QTextBrowser>
#include <QVBoxLayout>

THelpWindow::THelpWindow(const QString &manualFile, QWidget *parent)
    : QWidget(parent, Qt::Window)
    , m_home(QUrl::fromLocalFile(manualFile))
{
    setObjectName(QStringLiteral("HelpWindow"));
    setWindowTitle(QStringLiteral("Corvanta Help"));
    // Closing the window deletes it. OnlineHelp's QPointer then becomes null, and the next request
    // builds a fresh window.
    setAttribute(Qt::WA_DeleteOnClose);
    resize(860, 680);

    BackButton = new QPushButton(QStringLiteral("Back"), this);
    BackButton->setObjectName(QStringLiteral("BackButton"));
    BackButton->setToolTip(QStringLiteral("The page shown before (Alt+Left)"));
    ForwardButton = new QPushButton(QStringLiteral("Forward"), this);
    ForwardButton->setObjectName(QStringLiteral("ForwardButton"));
    ForwardButton->setToolTip(QStringLiteral("The page shown after (Alt+Right)"));
    ContentsButton = new QPushButton(QStringLiteral("Contents"), this);
    ContentsButton->setObjectName(QStringLiteral("ContentsButton"));
    ContentsButton->setToolTip(QStringLiteral("The start of the manual (Alt+Home)"));

    Browser = new QTextBrowser(this);
    Browser->setObjectName(QStringLiteral("HelpBrowser"));
    Browser->setAccessibleName(QStringLiteral("User manual"));
    Browser->setOpenExternalLinks(true);
    // Pages are resolved against the local file URL, so the manual's relative links and pictures
    // load from its folder.
    Browser->setSource(m_home);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(BackButton);
    buttons->addWidget(ForwardButton);
    buttons->addWidget(ContentsButton);
    buttons->addStretch();
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(buttons);
    layout->addWidget(Browser);

    // The browser's history signals are connected only after the first setSource has run, so the
    // starting state of both buttons is set here by hand.
    BackButton->setEnabled(false);
    ForwardButton->setEnabled(false);
    connect(Browser, &QTextBrowser::backwardAvailable, BackButton, &QPushButton::setEnabled);
    connect(Browser, &QTextBrowser::forwardAvailable, ForwardButton, &QPushButton::setEnabled);
    connect(BackButton, &QPushButton::clicked, Browser, &QTextBrowser::backward);
    connect(ForwardButton, &QPushButton::clicked, Browser, &QTextBrowser::forward);
    // Contents goes through setSource as a followed link does, so Back afterwards returns to the
    // page that was shown before.
    connect(ContentsButton, &QPushButton::clicked, this, [this] { Browser->setSource(m_home); });
    // The shortcut clicks the Contents button rather than calling setSource itself, so both routes
    // run the same lambda.
    connect(new QShortcut(QKeySequence(Qt::ALT | Qt::Key_Home), this), &QShortcut::activated, ContentsButton,
        &QPushButton::click);
    connect(new QShortcut(QKeySequence::Close, this), &QShortcut::activated, this, &QWidget::close);
    connect(new QShortcut(QKeySequence(Qt::Key_Escape), this), &QShortcut::activated, this, &QWidget::close);
    // Focus starts in the browser so that the keyboard scrolls the page straight away.
    Browser->setFocus();
}

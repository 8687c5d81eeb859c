#include "dialogs/About.h"
#include "dialogs/HelpWindow.h"
#include "dialogs/OnlineHelp.h"

#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>

#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QtTest>

#include <functional>

namespace {

// Queues the answer to the next modal window; it runs once that window's event loop turns.
void answerNextModal(const std::function<void(QWidget *)> &answer)
{
    QTimer::singleShot(0, qApp, [answer] {
        if (QWidget *modal = QApplication::activeModalWidget())
            answer(modal);
    });
}

bool anyAboutBoxLeft()
{
    const QWidgetList windows = QApplication::topLevelWidgets();
    return std::any_of(
        windows.begin(), windows.end(), [](QWidget *window) { return qobject_cast<TAboutForm *>(window) != nullptr; });
}

} // namespace

class AboutTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleanup();

    void layout();
    void closesByKeyOrCloseBox_data();
    void closesByKeyOrCloseBox();
    void showAboutBoxTwiceMakesTwoInstances();
    void helpPageAddress();
    void helpFailureShowsPlainMessage();
    void helpSuccessShowsNothing();
    void manualOpensInTheBrowser();
    void manualWithoutBrowserOpensHelpWindow();
};

void AboutTest::cleanup()
{
    SetUrlOpenerForTesting({});
    SetManualFileForTesting(std::nullopt);
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (qobject_cast<THelpWindow *>(window))
            delete window;
    }
    QVERIFY(!anyAboutBoxLeft());
}

void AboutTest::layout()
{
    TAboutForm form;
    form.show();
    QCOMPARE(form.windowTitle(), QStringLiteral("About Corvanta"));
    QCOMPARE(form.size(), QSize(253, 242));
    QCOMPARE(form.palette().color(QPalette::Window), QColor(Qt::white));
    QCOMPARE(form.ProductName->text(), QStringLiteral("Corvanta"));
    QVERIFY(form.ProductName->font().bold());
    QCOMPARE(form.Version->text(), QStringLiteral("Version 1.2"));
    QVERIFY(form.OKButton->isDefault());
    QCOMPARE(form.OKButton->geometry(), QRect(80, 198, 92, 30));
    // The credit fits the one line its label has room for.
    QVERIFY(!form.Comments->text().isEmpty());
    QVERIFY(form.Comments->fontMetrics().horizontalAdvance(form.Comments->text()) <= form.Comments->width());
    QCOMPARE(form.Image1->pixmap().size(), QSize(230, 110));
    QCOMPARE(form.ProgramIcon->pixmap().size(), QSize(32, 32));
}

void AboutTest::closesByKeyOrCloseBox_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("expectedResult");

    QTest::newRow("Escape with the focus on OK") << int(Qt::Key_Escape) << int(QDialog::Accepted);
    QTest::newRow("Enter") << int(Qt::Key_Return) << int(QDialog::Accepted);
    QTest::newRow("close box") << 0 << -1;
}

void AboutTest::closesByKeyOrCloseBox()
{
    QFETCH(int, key);
    QFETCH(int, expectedResult);

    TAboutForm form;
    bool okHadFocus = false;
    answerNextModal([&](QWidget *modal) {
        // Keys go where the user's would: to the focus control of the active box.
        okHadFocus = QTest::qWaitForWindowActive(modal) && QApplication::focusWidget() == form.OKButton;
        if (key)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key(key));
        else
            modal->close();
    });
    const int result = form.exec();

    QVERIFY(okHadFocus);
    QVERIFY(!form.isVisible());
    if (expectedResult >= 0)
        QCOMPARE(result, expectedResult);
}

void AboutTest::showAboutBoxTwiceMakesTwoInstances()
{
    for (int run = 0; run < 2; ++run) {
        QPointer<TAboutForm> shown;
        bool found = false;
        answerNextModal([&](QWidget *modal) {
            shown = qobject_cast<TAboutForm *>(modal);
            found = shown != nullptr;
            QTest::keyClick(modal, Qt::Key_Escape);
        });
        ShowAboutBox(nullptr);

        QVERIFY(found);
        QVERIFY(shown.isNull());
        QVERIFY(!anyAboutBoxLeft());
    }
}

void AboutTest::helpPageAddress()
{
    const QUrl url = OnlineHelpUrl();
    QCOMPARE(url.scheme(), QStringLiteral("http"));
    QVERIFY(!url.host().isEmpty());
    QCOMPARE(url.path(), QStringLiteral("/Corvanta/help.htm"));
}

// Without a manual on the machine, F1 hands the help page on the web to the browser, as it always did.
void AboutTest::helpFailureShowsPlainMessage()
{
    SetManualFileForTesting(QStringLiteral("/nonexistent/corvanta/index.html"));
    QList<QUrl> asked;
    SetUrlOpenerForTesting([&asked](const QUrl &url) {
        asked << url;
        return false;
    });
    QString text;
    QString title;
    QMessageBox::Icon icon = QMessageBox::Critical;
    QList<QAbstractButton *> buttons;
    answerNextModal([&](QWidget *modal) {
        if (auto *box = qobject_cast<QMessageBox *>(modal)) {
            text = box->text();
            title = box->windowTitle();
            icon = box->icon();
            buttons = box->buttons();
            box->button(QMessageBox::Ok)->click();
        }
    });
    OpenOnlineHelp();

    QCOMPARE(asked, QList<QUrl> {OnlineHelpUrl()});
    QCOMPARE(text,
        QStringLiteral("Unable to start web browser. Make sure you have it properly configured on your "
                       "system."));
    QCOMPARE(title, QApplication::applicationDisplayName());
    QCOMPARE(icon, QMessageBox::NoIcon);
    QCOMPARE(buttons.size(), 1);
}

void AboutTest::helpSuccessShowsNothing()
{
    SetManualFileForTesting(QStringLiteral("/nonexistent/corvanta/index.html"));
    int calls = 0;
    SetUrlOpenerForTesting([&calls](const QUrl &) {
        ++calls;
        return true;
    });
    bool messageShown = false;
    answerNextModal([&messageShown](QWidget *modal) {
        messageShown = true;
        modal->close();
    });
    OpenOnlineHelp();
    QCoreApplication::processEvents();

    QCOMPARE(calls, 1);
    QVERIFY(!messageShown);
}

// The manual on the machine goes to the browser as a local file; nothing else opens.
void AboutTest::manualOpensInTheBrowser()
{
    SetManualFileForTesting(QStringLiteral(CORVANTA_MANUAL));
    QList<QUrl> asked;
    SetUrlOpenerForTesting([&asked](const QUrl &url) {
        asked << url;
        return true;
    });
    bool messageShown = false;
    answerNextModal([&messageShown](QWidget *modal) {
        messageShown = true;
        modal->close();
    });
    OpenOnlineHelp();
    QCoreApplication::processEvents();
    QCOMPARE(asked, QList<QUrl> {QUrl::fromLocalFile(QStringLiteral(CORVANTA_MANUAL))});
    QVERIFY(!messageShown);
    const QWidgetList windows = QApplication::topLevelWidgets();
    QVERIFY(std::none_of(windows.begin(), windows.end(),
        [](QWidget *window) { return qobject_cast<THelpWindow *>(window) && window->isVisible(); }));
}

// With no browser the manual shows in the program's own help window: its pictures load, its links move within it,
// and a second F1 brings the same window back instead of another one.
void AboutTest::manualWithoutBrowserOpensHelpWindow()
{
    SetManualFileForTesting(QStringLiteral(CORVANTA_MANUAL));
    int calls = 0;
    SetUrlOpenerForTesting([&calls](const QUrl &) {
        ++calls;
        return false;
    });
    bool messageShown = false;
    answerNextModal([&messageShown](QWidget *modal) {
        messageShown = true;
        modal->close();
    });
    OpenOnlineHelp();
    QCoreApplication::processEvents();
    QCOMPARE(calls, 1);
    QVERIFY(!messageShown);

    THelpWindow *window = nullptr;
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (auto *help = qobject_cast<THelpWindow *>(top); help && help->isVisible())
            window = help;
    }
    QVERIFY(window);
    QCOMPARE(window->windowTitle(), QStringLiteral("Corvanta Help"));
    QTextBrowser *browser = window->Browser;
    QCOMPARE(browser->source(), QUrl::fromLocalFile(QStringLiteral(CORVANTA_MANUAL)));
    QCOMPARE(browser->documentTitle(), QStringLiteral("Corvanta User Manual"));
    const QString text = browser->toPlainText();
    for (const char *section : {"Composing a laurel", "Formatting the lines", "Wreaths", "Exporting pictures",
             "Batch rendering", "Files and settings", "Keyboard"})
        QVERIFY2(text.contains(QLatin1String(section)), section);
    // Every picture of the page loads.
    const QTextDocument *document = browser->document();
    int pictures = 0;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat format = it.fragment().charFormat();
            if (!format.isImageFormat())
                continue;
            ++pictures;
            const QString name = format.toImageFormat().name();
            const QVariant image = document->resource(QTextDocument::ImageResource, QUrl(name));
            QVERIFY2(image.isValid() && !image.value<QImage>().isNull(), qPrintable(name));
        }
    }
    QVERIFY(pictures >= 4);

    // A link within the manual, then Back and Contents.
    QVERIFY(!window->BackButton->isEnabled());
    browser->setSource(QUrl::fromLocalFile(QStringLiteral(CORVANTA_MANUAL)).resolved(QUrl(QStringLiteral("#batch"))));
    QVERIFY(window->BackButton->isEnabled());
    window->BackButton->click();
    QVERIFY(window->ForwardButton->isEnabled());

    OpenOnlineHelp();
    QCoreApplication::processEvents();
    int shown = 0;
    for (QWidget *top : QApplication::topLevelWidgets())
        shown += qobject_cast<THelpWindow *>(top) && top->isVisible() ? 1 : 0;
    QCOMPARE(shown, 1);
    QCOMPARE(calls, 2);
}

QTEST_MAIN(AboutTest)
#include "test_about.moc"

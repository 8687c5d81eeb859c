/*
 * Checks the About box and the F1 help path: the box's layout and its one-line credit font, how it
 * closes, and that each ShowAboutBox call makes its own box. Help tests swap in a URL opener
 * through the chooser handler, or a fake xdg-open on PATH, and point the manual at a real or
 * absent file with SetManualFileForTesting. OpenOnlineHelp then goes to the browser, a plain
 * message box or the program's help window. Modal windows block, so each answer is queued before
 * the call that opens them, and cleanup resets the handler, the manual and the help windows after
 * every test.
 */
#include "ModalAnswer.h"
#include "controls/Choosers.h"
#include "controls/WindowFont.h"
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
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>

namespace {

// Queues the answer to the next modal window; it runs once that window's event loop turns.
void answerNextModal(const std::function<void(QWidget *)> &answer)
{
    AnswerNextModal<QWidget>(answer, 0);
}

// True when text, laid out in room as a word-wrapping label lays it out, takes one line that fits the room.
bool onOneLine(const QFont &font, const QString &text, const QRect &room, Qt::Alignment alignment)
{
    // boundingRect with word wrap puts a second line below the first, so a height above one line's
    // height means the text wrapped.
    const QFontMetrics metrics(font);
    const QRect used = metrics.boundingRect(room, int(alignment) | Qt::TextWordWrap, text);
    // The width check catches a single word wider than the room, which word wrap cannot break and
    // leaves sticking out.
    return used.width() <= room.width() && used.height() <= metrics.height() && used.height() <= room.height();
}

// The platform's choosers, with the browser hand-off answered by opener.
void openUrlsWith(std::function<bool(const QUrl &)> opener)
{
    // Only openUrl is replaced; the other choosers stay as the platform gives them, and the
    // opener's second argument is ignored.
    ChooserHandler choosers = PlatformChoosers();
    choosers.openUrl
        = [opener = std::move(opener)](const QUrl &url, const std::function<void()> &) { return opener(url); };
    SetChooserHandler(choosers);
}

bool anyAboutBoxLeft()
{
    // Used by cleanup to show that every About box a test opened was destroyed, not just hidden.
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
    void oneLineFontFitsAWiderSubstitute_data();
    void oneLineFontFitsAWiderSubstitute();
    void closesByKeyOrCloseBox_data();
    void closesByKeyOrCloseBox();
    void showAboutBoxTwiceMakesTwoInstances();
    void helpPageAddress();
    void helpFailureShowsPlainMessage();
    void helpSuccessShowsNothing();
    void manualOpensInTheBrowser();
    void manualWithoutBrowserOpensHelpWindow();
    void desktopOpenerStatusCounts_data();
    void desktopOpenerStatusCounts();
};

void AboutTest::cleanup()
{
    // openUrlsWith and SetManualFileForTesting change process-wide state, so they are undone here
    // or the next test would inherit them.
    SetChooserHandler(PlatformChoosers());
    SetManualFileForTesting(std::nullopt);
    // Help windows are kept and reused between F1 presses, so they are deleted here or a later
    // test would count a leftover one.
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (qobject_cast<THelpWindow *>(window))
            delete window;
    }
    // About boxes are not deleted here: any that remains makes the test fail.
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
    // A quick check against the label's full width; onOneLine below is stricter and uses the
    // contents rect and the label's alignment.
    QVERIFY(form.Comments->fontMetrics().horizontalAdvance(form.Comments->text()) <= form.Comments->width());
    QCOMPARE(form.Comments->text(), QStringLiteral("Laurels for every screen."));
    QCOMPARE(form.Comments->geometry(), QRect(57, 168, 140, 16));
    QVERIFY(form.Comments->wordWrap());
    QVERIFY(onOneLine(
        form.Comments->font(), form.Comments->text(), form.Comments->contentsRect(), form.Comments->alignment()));
    QCOMPARE(form.Image1->pixmap().size(), QSize(230, 110));
    QCOMPARE(form.ProgramIcon->pixmap().size(), QSize(32, 32));
}

void AboutTest::oneLineFontFitsAWiderSubstitute_data()
{
    QTest::addColumn<QString>("family");
    QTest::addColumn<int>("pixelSize");
    QTest::addColumn<bool>("bold");

    QTest::newRow("the window font as it is") << QStringLiteral("DejaVu Sans") << 11 << false;
    QTest::newRow("bold") << QStringLiteral("DejaVu Sans") << 11 << true;
    QTest::newRow("wide monospace") << QStringLiteral("DejaVu Sans Mono") << 11 << false;
    QTest::newRow("wide serif, large") << QStringLiteral("DejaVu Serif") << 16 << true;
}

// Each row gives a starting font; OneLineFont must keep its family and weight and return the
// largest pixel size, at most the given one, at which the credit fits 140 by 16 on one line.
void AboutTest::oneLineFontFitsAWiderSubstitute()
{
    QFETCH(QString, family);
    QFETCH(int, pixelSize);
    QFETCH(bool, bold);

    const QString text = QStringLiteral("Laurels for every screen.");
    const QRect room(0, 0, 140, 16);
    const Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignTop;
    QFont font(family);
    font.setPixelSize(pixelSize);
    font.setBold(bold);

    const QFont fitted = OneLineFont(font, text, room, alignment);
    QVERIFY(onOneLine(fitted, text, room, alignment));
    QCOMPARE(fitted.family(), font.family());
    QCOMPARE(fitted.bold(), bold);
    QVERIFY(fitted.pixelSize() <= pixelSize);
    // The largest size that fits: one pixel more would not, unless the font fitted as given.
    if (fitted.pixelSize() < pixelSize) {
        QFont larger = fitted;
        larger.setPixelSize(fitted.pixelSize() + 1);
        QVERIFY(!onOneLine(larger, text, room, alignment));
    } else {
        // The size was not reduced, which is only right if the given font already fitted.
        QVERIFY(onOneLine(font, text, room, alignment));
    }
}

void AboutTest::closesByKeyOrCloseBox_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("expectedResult");

    QTest::newRow("Escape with the focus on OK") << int(Qt::Key_Escape) << int(QDialog::Accepted);
    QTest::newRow("Enter") << int(Qt::Key_Return) << int(QDialog::Accepted);
    // The close box passes no key and -1 as the result, so the result comparison below is skipped
    // for it.
    QTest::newRow("close box") << 0 << -1;
}

void AboutTest::closesByKeyOrCloseBox()
{
    QFETCH(int, key);
    QFETCH(int, expectedResult);

    TAboutForm form;
    bool okHadFocus = false;
    // Queued before exec because exec blocks; the answer runs inside exec's event loop and records
    // the focus for checking after exec returns.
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
    // Two runs, because each call must show a new box rather than bring back the one from the run
    // before.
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
        // The QPointer goes null only when the box is destroyed, so this proves the closed box was
        // deleted, not just hidden.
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
    // A manual path that does not exist sends F1 to the web page.
    SetManualFileForTesting(QStringLiteral("/nonexistent/corvanta/index.html"));
    QList<QUrl> asked;
    openUrlsWith([&asked](const QUrl &url) {
        asked << url;
        // Returning false reports that no browser started, which is what leads to the message box.
        return false;
    });
    QString text;
    QString title;
    // Starts as Critical so that reading NoIcon afterwards proves the box set it.
    QMessageBox::Icon icon = QMessageBox::Critical;
    QList<QAbstractButton *> buttons;
    answerNextModal([&](QWidget *modal) {
        if (auto *box = qobject_cast<QMessageBox *>(modal)) {
            text = box->text();
            title = box->windowTitle();
            icon = box->icon();
            buttons = box->buttons();
            // Clicking OK ends the box's modal loop so OpenOnlineHelp can return.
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
    openUrlsWith([&calls](const QUrl &) {
        ++calls;
        return true;
    });
    bool messageShown = false;
    answerNextModal([&messageShown](QWidget *modal) {
        messageShown = true;
        modal->close();
    });
    OpenOnlineHelp();
    // Lets any queued event run, so a message box that opened late would still set messageShown
    // before the check.
    QCoreApplication::processEvents();

    QCOMPARE(calls, 1);
    QVERIFY(!messageShown);
}

// The manual on the machine goes to the browser as a local file; nothing else opens.
void AboutTest::manualOpensInTheBrowser()
{
    SetManualFileForTesting(QStringLiteral(CORVANTA_MANUAL));
    QList<QUrl> asked;
    openUrlsWith([&asked](const QUrl &url) {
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
    // Exactly one request: the manual as a file URL, and not the web page as well.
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
    // The opener fails, so F1 falls back to showing the manual in the help window.
    openUrlsWith([&calls](const QUrl &) {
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
    // Looks for a visible help window among the top-level widgets; a hidden one left behind does
    // not count.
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
    // Walks every fragment of every block; image fragments name their picture, which is looked up
    // through the document's resources.
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat format = it.fragment().charFormat();
            if (!format.isImageFormat())
                continue;
            ++pictures;
            const QString name = format.toImageFormat().name();
            const QVariant image = document->resource(QTextDocument::ImageResource, QUrl(name));
            // A missing or unreadable picture gives an invalid variant or a null image, and the
            // failure message shows its name.
            QVERIFY2(image.isValid() && !image.value<QImage>().isNull(), qPrintable(name));
        }
    }
    // At least four pictures, so the loop cannot pass by finding none.
    QVERIFY(pictures >= 4);

    // A link within the manual, then Back and Contents.
    QVERIFY(!window->BackButton->isEnabled());
    // Following an in-page anchor adds to the browser's history, which enables Back; going Back
    // then enables Forward.
    browser->setSource(QUrl::fromLocalFile(QStringLiteral(CORVANTA_MANUAL)).resolved(QUrl(QStringLiteral("#batch"))));
    QVERIFY(window->BackButton->isEnabled());
    window->BackButton->click();
    QVERIFY(window->ForwardButton->isEnabled());

    // A second F1 asks the opener again, which fails again, but the existing help window is
    // brought back rather than a new one made.
    OpenOnlineHelp();
    QCoreApplication::processEvents();
    int shown = 0;
    for (QWidget *top : QApplication::topLevelWidgets())
        shown += qobject_cast<THelpWindow *>(top) && top->isVisible() ? 1 : 0;
    QCOMPARE(shown, 1);
    QCOMPARE(calls, 2);
}

void AboutTest::desktopOpenerStatusCounts_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("withManual");
    QTest::addColumn<bool>("messageShown");
    QTest::addColumn<bool>("helpWindowShown");
    // Rows with exit status 3 are those where the opener reports no browser; 0 is a normal exit.
    QTest::newRow("no browser for the web page") << 3 << false << true << false;
    QTest::newRow("a browser for the web page") << 0 << false << false << false;
    QTest::newRow("no browser for the manual") << 3 << true << false << true;
    QTest::newRow("a browser for the manual") << 0 << true << false << false;
}

// The desktop's opener (xdg-open) says that it found no browser only in its exit status; F1 then says so, or shows
// the manual in the help window.
void AboutTest::desktopOpenerStatusCounts()
{
    QFETCH(int, status);
    QFETCH(bool, withManual);
    QFETCH(bool, messageShown);
    QFETCH(bool, helpWindowShown);
    QTemporaryDir bin;
    const QString asked = bin.filePath(QStringLiteral("asked"));
    {
        // A shell script that stands in for xdg-open: it appends its first argument to the file
        // named asked and exits with the row's status.
        QFile opener(bin.filePath(QStringLiteral("xdg-open")));
        QVERIFY(opener.open(QIODevice::WriteOnly));
        opener.write(
            QStringLiteral("#!/bin/sh\nprintf '%s\\n' \"$1\" >> '%1'\nexit %2\n").arg(asked).arg(status).toUtf8());
        opener.close();
        // Owner execute permission is needed for the script to be run from PATH.
        QVERIFY(opener.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
    }
    const QByteArray path = qgetenv("PATH");
    const QByteArray browser = qgetenv("BROWSER");
    // The temporary folder comes first on PATH so this script is found before any real xdg-open.
    qputenv("PATH", QFile::encodeName(bin.path()) + ':' + path);
    qputenv("BROWSER", "corvanta-test-browser");
    // The guard restores PATH and BROWSER on every return, including the early return of a failed
    // QVERIFY.
    const auto restore = qScopeGuard([&] {
        qputenv("PATH", path);
        if (browser.isNull())
            qunsetenv("BROWSER");
        else
            qputenv("BROWSER", browser);
    });
    // The real platform choosers, so OpenOnlineHelp really starts the xdg-open script.
    SetChooserHandler(PlatformChoosers());
    const QString manual = withManual ? QStringLiteral(CORVANTA_MANUAL) : QStringLiteral("/nonexistent/index.html");
    SetManualFileForTesting(manual);
    bool message = false;
    AnswerNextModal<QMessageBox>(
        [&message](QMessageBox *box) {
            message = box->text().startsWith(QStringLiteral("Unable to start web browser."));
            box->button(QMessageBox::Ok)->click();
        },
        100);
    OpenOnlineHelp();
    const QUrl url = withManual ? QUrl::fromLocalFile(manual) : OnlineHelpUrl();
    // The script runs as a separate process, so its record is polled for instead of read at once.
    QTRY_COMPARE(QFile::exists(asked), true);
    QFile answer(asked);
    QVERIFY(answer.open(QIODevice::ReadOnly));
    // The file holds exactly the URL handed to the opener: the manual as a file URL, or the web
    // page.
    QCOMPARE(answer.readAll().trimmed(), url.toEncoded());
    const auto helpWindowVisible = [] {
        const QWidgetList windows = QApplication::topLevelWidgets();
        return std::any_of(windows.begin(), windows.end(),
            [](QWidget *window) { return qobject_cast<THelpWindow *>(window) && window->isVisible(); });
    };
    // When a message or window is expected, poll until it shows; otherwise wait long enough for a
    // late one to appear before the checks below.
    if (messageShown || helpWindowShown) {
        QTRY_VERIFY(message || helpWindowVisible());
    } else {
        QTest::qWait(500);
    }
    QCOMPARE(message, messageShown);
    QCOMPARE(helpWindowVisible(), helpWindowShown);
}

QTEST_MAIN(AboutTest)
#include "test_about.moc"

// Opening projects from the desktop: a project named on the command line at start-up, and files dropped on the
// window. The program is started as main() starts it: CTest runs this test with Qt's own options on the command
// line (-reverse, -style, -platform of a platform that does not exist) and with the scaling variables set, and the
// window must not show any of them.
#include "FileAnswers.h"
#include "FontMatch.h"
#include "MainWindowFixture.h"

#include "app/AppStartup.h"
#include "app/GuardedApplication.h"
#include "controls/FileDialogs.h"
#include "controls/MessageBoxes.h"
#include "model/CorvantaLib.h"

#include <QDragEnterEvent>
#include <QFile>
#include <QMenuBar>
#include <QMimeData>
#include <QProcess>
#include <QScreen>
#include <QStyle>

namespace {

QStringList g_commandLine;

void writeFile(const QString &name, const QByteArray &bytes)
{
    QFile file(name);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

QByteArray project(int lines, const QByteArray &firstText)
{
    const QByteArray font = TFontComboBox::ScreenFontNames().value(0).toUtf8();
    return "[General]\r\nNumberOfLines=" + QByteArray::number(lines) + "\r\nMasterFontName=" + font
        + "\r\n[Line0]\r\nText=" + firstText + "\r\n";
}

} // namespace

class DesktopOpenTest : public QObject
{
    Q_OBJECT

private:
    MainWindowFixture f;

    QString path(const QString &name) const { return f.dir->filePath(name); }

    // The window as main() opens it for a command line, on a settings store whose last project is "last.cva"
    // (5 lines). Returns the messages shown during the start.
    QStringList start(const QStringList &arguments)
    {
        writeFile(path(QStringLiteral("last.cva")), project(5, "Last project"));
        writeFile(path(QStringLiteral("corvanta.ini")),
            "[General]\r\nOpenLastImage=1\r\nLastImage=" + path(QStringLiteral("last.cva")).toUtf8() + "\r\n");
        InitializeSettingsStore(path(QStringLiteral("corvanta.ini")));
        QStringList messages;
        f.openWindow(
            false,
            [&arguments](TMainForm &form) {
                form.SetStartupProject(
                    AppStartup::projectFileArgument(QStringList {QStringLiteral("corvanta")} + arguments));
            },
            &messages);
        return messages;
    }

    static void drag(QWidget *target, const QList<QUrl> &urls, bool *entered, bool drop = true)
    {
        QMimeData data;
        data.setUrls(urls);
        data.setText(urls.value(0).toString());
        const QPoint at(target->width() / 2, target->height() / 2);
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &enter);
        *entered = enter.isAccepted();
        if (!drop)
            return;
        QDropEvent dropped(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &dropped);
    }

private Q_SLOTS:
    void init()
    {
        FileAnswers::ClearAnswers();
        f.dir = std::make_unique<QTemporaryDir>();
    }
    void cleanup()
    {
        f.close();
        FileAnswers::ClearAnswers();
    }

    // What main() hands Qt: the program's name alone, and no scaling whatever the environment says.
    void qtGetsNoneOfTheCommandLine()
    {
        QVERIFY2(g_commandLine.contains(QStringLiteral("-reverse")), "CTest starts this test with Qt's options");
        QCOMPARE(QCoreApplication::arguments().size(), 1);
        QCOMPARE(QGuiApplication::platformName(), QStringLiteral("offscreen"));
        QCOMPARE(QGuiApplication::layoutDirection(), Qt::LeftToRight);
        QVERIFY(QApplication::style()->name().compare(QLatin1String("windows"), Qt::CaseInsensitive) != 0);
        QCOMPARE(qgetenv("QT_ENABLE_HIGHDPI_SCALING"), QByteArray("0"));
        for (const char *name : {"QT_SCALE_FACTOR", "QT_SCREEN_SCALE_FACTORS", "QT_AUTO_SCREEN_SCALE_FACTOR"})
            QVERIFY2(qEnvironmentVariableIsEmpty(name), name);
    }

    void windowIsPixelExactAndLeftToRight()
    {
        start({});
        QCOMPARE(f.form->screen()->devicePixelRatio(), 1.0);
        QCOMPARE(f.form->devicePixelRatioF(), 1.0);
        QCOMPARE(f.form->centralWidget()->size(), QSize(1009, 641));
        QCOMPARE(f.form->size(), QSize(1009, 641 + f.form->menuBar()->height()));
        QCOMPARE(f.form->grab().size(), f.form->size());
        QVERIFY(!f.form->isRightToLeft());
        QVERIFY(!f.radio(1)->isRightToLeft());
        // Menus from the left, captions after the radio buttons' marks.
        const QList<QAction *> menus = f.form->menuBar()->actions();
        QVERIFY(
            f.form->menuBar()->actionGeometry(menus.first()).x() < f.form->menuBar()->actionGeometry(menus.last()).x());
    }

    void projectFileArgument_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("expected");
        const QString cwd = QDir::currentPath();
        QTest::newRow("none") << QStringList {} << QString();
        QTest::newRow("Qt's options only") << QStringList {"-reverse", "-style", "fusion"} << QString();
        QTest::newRow("absolute") << QStringList {"/tmp/award.cva"} << "/tmp/award.cva";
        QTest::newRow("relative, upper case") << QStringList {"sub/../AWARD.CVA"} << cwd + "/AWARD.CVA";
        QTest::newRow("first project after others")
            << QStringList {"-reverse", "notes.txt", "/a/one.cva", "/b/two.cva"} << "/a/one.cva";
        QTest::newRow("an option that looks like a project") << QStringList {"-x.cva"} << QString();
        QTest::newRow("after --") << QStringList {"--", "-x.cva"} << cwd + "/-x.cva";
        QTest::newRow("file URL") << QStringList {"file:///tmp/my%20award.cva"} << "/tmp/my award.cva";
        QTest::newRow("not a project") << QStringList {"award.cva.txt", "/tmp/cva"} << QString();
    }

    void projectFileArgument()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, expected);
        QCOMPARE(AppStartup::projectFileArgument(QStringList {QStringLiteral("corvanta")} + arguments), expected);
    }

    // The command line through the window; the settings ask to reopen "last.cva" (5 lines).
    void commandLineOpening_data()
    {
        QTest::addColumn<QString>("argument");
        QTest::addColumn<QByteArray>("content"); // written to the argument's file unless null
        QTest::addColumn<QString>("document"); // the expected document name, relative to the folder
        QTest::addColumn<int>("lines");
        QTest::addColumn<QString>("message");
        QTest::newRow("a project instead of the last one")
            << "award.cva" << project(4, "From the command line") << "award.cva" << 4 << QString();
        QTest::newRow("a missing file") << "missing.cva" << QByteArray() << QString() << 3
                                        << "Cannot open file \"%1\": no such file.";
        QTest::newRow("a folder") << "folder.cva" << QByteArray() << QString() << 3
                                  << "Cannot open file \"%1\": it is a folder.";
        QTest::newRow("not a project's name: ignored")
            << "award.txt" << project(4, "Never opened") << "last.cva" << 5 << QString();
        QTest::newRow("11 lines: refused silently, as Open does")
            << "eleven.cva" << project(11, "Never opened") << QString() << 3 << QString();
        // Open reads the missing master font as "Arial" and says so when that font is not installed.
        const QStringList fonts = TFontComboBox::ScreenFontNames();
        QTest::newRow("plain text: opened as Open opens it")
            << "notes.cva" << QByteArray("just some notes\n") << "notes.cva" << 3
            << (fonts.contains(QStringLiteral("Arial"))
                       ? QString()
                       : QStringLiteral("The font named \"Arial\" could not be found.  Resorting to the \"%1\" font.")
                             .arg(fontconfigMatch(QStringLiteral("Arial"))));
    }

    void commandLineOpening()
    {
        QFETCH(QString, argument);
        QFETCH(QByteArray, content);
        QFETCH(QString, document);
        QFETCH(int, lines);
        QFETCH(QString, message);
        const QString file = path(argument);
        if (!content.isNull())
            writeFile(file, content);
        if (argument == QLatin1String("folder.cva"))
            QVERIFY(QDir().mkdir(file));

        const QStringList messages = start({QStringLiteral("-reverse"), file});
        QCOMPARE(messages,
            message.isEmpty() ? QStringList() : QStringList {QString(message).replace(QLatin1String("%1"), file)});
        const QString documentPath = document.isEmpty() ? QString() : path(document);
        QCOMPARE(f.form->DocumentName(), documentPath);
        QCOMPARE(f.form->windowTitle(),
            QStringLiteral("Corvanta - %1").arg(document.isEmpty() ? QStringLiteral("Untitled") : documentPath));
        QCOMPARE(int(f.form->Lines().size()), lines);
        if (document == QLatin1String("award.cva"))
            QCOMPARE(f.edit(1)->text(), QStringLiteral("From the command line"));
        if (!message.isEmpty()) {
            // The Open command says the same of the same file, and leaves the document as it was.
            FileAnswers::SetNextAnswer(file);
            QStringList openMessages;
            const auto collectOpen = [&openMessages](const QString &text) { openMessages << text; };
            const MessageHandler openBoxes = SetMessageHandler({collectOpen, {}, collectOpen});
            f.form->OpenActionExecute();
            SetMessageHandler(openBoxes);
            QCOMPARE(openMessages, messages);
            QCOMPARE(f.form->DocumentName(), documentPath);
        }
        // The settings name the project opened last, and only an open changes that.
        QCOMPARE(EnvOptions.LastImage,
            path(document == QLatin1String("award.cva") || document == QLatin1String("notes.cva")
                    ? document
                    : QStringLiteral("last.cva")));
    }

    void droppingAProjectOpensIt_data()
    {
        QTest::addColumn<QString>("target"); // object name of the widget it is dropped on
        QTest::newRow("on the canvas") << "ImagePanel";
        QTest::newRow("on a line edit") << "Line2Edit";
        QTest::newRow("on the window's own face") << "ClientArea";
    }

    void droppingAProjectOpensIt()
    {
        const QString file = path(QStringLiteral("dropped.cva"));
        writeFile(file, project(6, "Dropped"));
        start({});
        QFETCH(QString, target);
        QWidget *widget = f.child<QWidget>(target);
        const QString before = f.edit(2)->text();
        bool entered = false;
        drag(widget, {QUrl::fromLocalFile(path(QStringLiteral("notes.txt"))), QUrl::fromLocalFile(file)}, &entered);
        QVERIFY(entered);
        QTRY_COMPARE(f.form->DocumentName(), file);
        QCOMPARE(int(f.form->Lines().size()), 6);
        QCOMPARE(f.edit(1)->text(), QStringLiteral("Dropped"));
        QCOMPARE(f.edit(2)->text(), before); // the line edit did not take the file's name as text
    }

    void droppingOtherFilesDoesNothing_data()
    {
        QTest::addColumn<QList<QUrl>>("urls");
        QTest::newRow("a picture") << QList<QUrl> {QUrl::fromLocalFile(QStringLiteral("/tmp/award.jpg"))};
        QTest::newRow("a web page") << QList<QUrl> {QUrl(QStringLiteral("https://corvanta.app/award.cva"))};
    }

    void droppingOtherFilesDoesNothing()
    {
        QFETCH(QList<QUrl>, urls);
        start({});
        f.form->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(f.form.get()));
        f.edit(1)->setText(QStringLiteral("kept"));
        for (const char *target : {"ImagePanel", "Line1Edit", "ClientArea"}) {
            bool entered = true;
            drag(f.child<QWidget>(QLatin1String(target)), urls, &entered);
            QVERIFY2(!entered, target);
        }
        QTest::qWait(50);
        QCOMPARE(f.form->DocumentName(), path(QStringLiteral("last.cva*")));
        QCOMPARE(f.edit(1)->text(), QStringLiteral("kept"));
        QCOMPARE(int(f.form->Lines().size()), 5);
    }

    // A drop replaces the document through Open's question: No opens without saving, Yes saves first.
    void droppingOverChangesAsksFirst_data()
    {
        QTest::addColumn<bool>("save");
        QTest::newRow("No") << false;
        QTest::newRow("Yes") << true;
    }

    void droppingOverChangesAsksFirst()
    {
        QFETCH(bool, save);
        const QString file = path(QStringLiteral("dropped.cva"));
        writeFile(file, project(4, "Dropped"));
        start({});
        f.form->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(f.form.get()));
        f.edit(1)->setText(QStringLiteral("unsaved"));
        QString question;
        bool asked = false;
        MainWindowFixture::answerNextMessageBox(save ? QMessageBox::Yes : QMessageBox::No, &question, &asked);
        bool entered = false;
        drag(f.child<QWidget>(QStringLiteral("ImagePanel")), {QUrl::fromLocalFile(file)}, &entered);
        QTRY_VERIFY(asked);
        const QString last = path(QStringLiteral("last.cva"));
        QCOMPARE(question,
            QStringLiteral("The current image (%1) has been modified.  Would you like to save your changes?")
                .arg(last));
        QTRY_COMPARE(f.form->DocumentName(), file);
        QCOMPARE(f.edit(1)->text(), QStringLiteral("Dropped"));
        QFile saved(last);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        QCOMPARE(saved.readAll().contains("Text=unsaved"), save);
    }

    // The message for a machine without a display comes before Qt sees anything, also with "-platform offscreen".
    void noDisplayIsExplained()
    {
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
            environment.remove(QLatin1String(name));
        process.setProcessEnvironment(environment);
        process.start(QStringLiteral(CORVANTA_EXE), {QStringLiteral("-platform"), QStringLiteral("offscreen")});
        QVERIFY(process.waitForFinished(60000));
        QCOMPARE(process.exitCode(), 1);
        QVERIFY2(process.readAllStandardError().startsWith("Corvanta needs a graphical display, and none was found"),
            "the message names the problem");
    }
};

int main(int argc, char *argv[])
{
    for (int i = 0; i < argc; ++i)
        g_commandLine << QString::fromLocal8Bit(argv[i]);
    AppStartup startup(argc, argv);
    TGuardedApplication app(startup.qtArgc(), startup.qtArgv());
    DesktopOpenTest test;
    // Qt Test gets the program's name too: the options on this command line are for the program.
    return QTest::qExec(&test, startup.qtArgc(), startup.qtArgv());
}

#include "test_desktop_open.moc"

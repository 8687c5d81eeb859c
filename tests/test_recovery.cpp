// Autosave and recovery through the real window: a run killed with SIGKILL after its edits leaves a recovery file
// that the next run offers, a run that is still alive keeps its file, and broken or declined files go away without
// harm.
#include "FileAnswers.h"
#include "MainWindowFixture.h"

#include "controls/FileDialogs.h"
#include "model/CorvantaLib.h"
#include "model/RecoveryStore.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QUndoStack>

#include <cstdio>

namespace {

QString recoveryFolder(const QString &dataHome)
{
    return QDir(dataHome).filePath(QStringLiteral("recovery"));
}

QStringList filesIn(const QString &folder, const QString &pattern = QStringLiteral("*.cva"))
{
    return QDir(folder).entryList({pattern}, QDir::Files);
}

// The run that is killed: it edits a saved project, waits for its autosave, leaves the picture it shows in
// capture.png, says "ready" and waits for its end.
int runCrashChild(const QString &dataHome, const QString &outDir)
{
    InitializeSettingsStore(QDir(outDir).filePath(QStringLiteral("corvanta.ini")));
    MainWindowFixture f;
    f.openWindow();
    f.form->EnableRecovery(recoveryFolder(dataHome), 100);
    f.setLineCount(4);
    const QString project = QDir(outDir).filePath(QStringLiteral("award.cva"));
    FileAnswers::SetNextAnswer(project);
    if (!f.form->SaveAsActionExecute())
        return 2;
    f.form->FocusLineEdit(1);
    QTest::keyClicks(f.edit(1), QStringLiteral("Best Picture"));
    f.form->FocusLineEdit(3);
    QTest::keyClicks(f.edit(3), QStringLiteral("Film Days"));
    MainWindowFixture::typeInto(f.sizeBox(), QStringLiteral("31"));
    MainWindowFixture::pick(f.styleBox(), 2);
    f.masterColorBox()->click();
    MainWindowFixture::pick(f.singleColor(), 11);
    MainWindowFixture::pick(f.child<TComboBox>(QStringLiteral("LeaveStyleComboBox")), 3);
    TLineSplitter *splitter = f.line(1)->Splitter;
    QTest::mousePress(splitter, Qt::LeftButton, {}, QPoint(10, 1));
    QTest::mouseMove(splitter, QPoint(10, 19));
    QTest::mouseRelease(splitter, Qt::LeftButton, {}, QPoint(10, 19));

    QElapsedTimer waited;
    waited.start();
    // The autosave follows the last change once its timer has run out.
    const auto *timer = f.form->findChild<QTimer *>(QStringLiteral("AutosaveTimer"));
    while ((timer->isActive() || !QFile::exists(f.form->RecoveryFile())) && waited.elapsed() < 30000)
        QTest::qWait(20);
    if (!QFile::exists(f.form->RecoveryFile()))
        return 3;
    if (!f.form->CaptureComposition().save(QDir(outDir).filePath(QStringLiteral("capture.png"))))
        return 4;
    std::puts("ready");
    std::fflush(stdout);
    return QApplication::exec();
}

} // namespace

class RecoveryTest : public QObject
{
    Q_OBJECT

private:
    MainWindowFixture f;
    std::unique_ptr<QTemporaryDir> dataHome;

    QString folder() const { return recoveryFolder(dataHome->path()); }

    // A window as the program opens it: recovery enabled before the first show.
    void startWindow()
    {
        f.openWindow(false, [this](TMainForm &form) { form.EnableRecovery(folder(), 50); });
        // Not waited for: the recovery question may take the activation first.
        f.form->activateWindow();
    }

    // Starts a window and fails if it asks anything within a moment.
    void startWindowWithoutQuestion()
    {
        QString asked;
        QTimer::singleShot(300, [&asked] {
            if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
                asked = box->text();
                box->button(QMessageBox::No)->click();
            }
        });
        startWindow();
        QTest::qWait(400);
        QCOMPARE(asked, QString());
    }

    // A recovery file left behind by a run that is gone, written by the store itself: the project given, or a
    // five-line one.
    QString leaveOrphan(const QString &documentPath, const FileIdentity &original = {}, const QByteArray &project = {})
    {
        TRecoveryStore store(folder());
        [&store] { QVERIFY(store.Valid()); }();
        store.Write(
            documentPath,
            [&project](const QString &file) {
                QFile out(file);
                QVERIFY(out.open(QIODevice::WriteOnly));
                out.write(project.isEmpty() ? "[General]\r\nNumberOfLines=5\r\nMasterFontName="
                            + TFontComboBox::ScreenFontNames().value(0).toUtf8() + "\r\n[Line0]\r\nText=Left behind\r\n"
                                            : project);
            },
            original);
        return store.FileName();
    }

    static void writeFile(const QString &name, const QByteArray &bytes)
    {
        QFile out(name);
        QVERIFY(out.open(QIODevice::WriteOnly));
        QVERIFY(out.write(bytes) == bytes.size());
    }

private Q_SLOTS:
    void init()
    {
        FileAnswers::ClearAnswers();
        dataHome = std::make_unique<QTemporaryDir>();
        f.dir = std::make_unique<QTemporaryDir>();
        InitializeSettingsStore(f.dir->filePath(QStringLiteral("corvanta.ini")));
    }
    void cleanup()
    {
        f.close();
        dataHome.reset();
        FileAnswers::ClearAnswers();
    }

    void killedRunIsRecoveredAndALiveOneIsLeftAlone()
    {
        QTemporaryDir childDir;
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QCoreApplication::applicationFilePath(),
            {QStringLiteral("--crash-child"), dataHome->path(), childDir.path()});
        QVERIFY(child.waitForStarted());
        QElapsedTimer waited;
        waited.start();
        while (!child.canReadLine() && child.state() == QProcess::Running && waited.elapsed() < 120000)
            child.waitForReadyRead(200);
        QCOMPARE(child.readLine().trimmed(), QByteArray("ready"));
        const QStringList left = filesIn(folder());
        QCOMPARE(left.size(), 1);

        // A second instance while the first one lives: no question, and the file stays the first one's.
        startWindowWithoutQuestion();
        QCOMPARE(f.form->DocumentName(), QString());
        QCOMPARE(int(f.form->Lines().size()), 3);
        QVERIFY(QFile::exists(QDir(folder()).filePath(left.first())));
        f.form.reset();

        child.kill();
        QVERIFY(child.waitForFinished());
        QCOMPARE(child.exitStatus(), QProcess::CrashExit);

        QString question;
        bool asked = false;
        MainWindowFixture::answerNextMessageBox(QMessageBox::Yes, &question, &asked);
        startWindow();
        QTRY_VERIFY(asked);
        const QString project = QDir(childDir.path()).filePath(QStringLiteral("award.cva"));
        QVERIFY2(question.startsWith(QStringLiteral("Corvanta was not closed properly. Recover the unsaved changes of "
                                                    "\"award.cva\" from ")),
            qPrintable(question));
        QCOMPARE(f.form->windowTitle(), QStringLiteral("Corvanta - %1*").arg(project));
        QVERIFY(f.form->Modified());
        const QImage before(QDir(childDir.path()).filePath(QStringLiteral("capture.png")));
        QVERIFY(!before.isNull());
        QCOMPARE(f.form->CaptureComposition().convertToFormat(QImage::Format_ARGB32),
            before.convertToFormat(QImage::Format_ARGB32));
        QCOMPARE(f.label(1)->Caption(), QStringLiteral("Best Picture"));
        // The dead run's file has become this run's own.
        QCOMPARE(filesIn(folder()), QStringList {QFileInfo(f.form->RecoveryFile()).fileName()});
        QCOMPARE(filesIn(folder(), QStringLiteral("*.lock")).size(), 1);

        // Saving writes the original project and ends the recovery file.
        QVERIFY(f.form->SaveActionExecute());
        QCOMPARE(f.form->DocumentName(), project);
        QCOMPARE(filesIn(folder()), QStringList());
        f.form.reset();
        startWindowWithoutQuestion();
    }

    void autosaveFollowsTheChangesAndCleanExitRemovesIt()
    {
        startWindow();
        const QString file = f.form->RecoveryFile();
        QVERIFY(!QFile::exists(file));
        f.form->FocusLineEdit(2);
        QTest::keyClicks(f.edit(2), QStringLiteral("Gala"));
        QTRY_VERIFY(QFile::exists(file));
        // Undoing back to the saved state leaves nothing to recover.
        f.action("UndoAction")->trigger();
        QVERIFY(!f.form->Modified());
        QVERIFY(!QFile::exists(file));
        f.action("RedoAction")->trigger();
        QTRY_VERIFY(QFile::exists(file));
        // No at the save question gives the changes up.
        MainWindowFixture::answerNextMessageBox(QMessageBox::No);
        QVERIFY(f.form->close());
        QVERIFY(!QFile::exists(file));
        f.form.reset();
        QCOMPARE(QDir(folder()).entryList(QDir::Files), QStringList());
    }

    void declinedRecoveryIsDeleted()
    {
        const QString orphan = leaveOrphan(QStringLiteral("/somewhere/festival.cva"));
        QString question;
        bool asked = false;
        MainWindowFixture::answerNextMessageBox(QMessageBox::No, &question, &asked);
        startWindow();
        QTRY_VERIFY(asked);
        QVERIFY(question.contains(QStringLiteral("\"festival.cva\"")));
        QVERIFY(!QFile::exists(orphan));
        QCOMPARE(f.form->DocumentName(), QString());
        f.form.reset();
        startWindowWithoutQuestion();
    }

    void untitledRecoveryOpensUntitled()
    {
        leaveOrphan(QString());
        QString question;
        bool asked = false;
        MainWindowFixture::answerNextMessageBox(QMessageBox::Yes, &question, &asked);
        startWindow();
        QTRY_VERIFY(asked);
        QVERIFY(question.contains(QStringLiteral("\"Untitled\"")));
        QCOMPARE(f.form->windowTitle(), QStringLiteral("Corvanta - Untitled*"));
        QCOMPARE(int(f.form->Lines().size()), 5);
        QCOMPARE(f.label(1)->Caption(), QStringLiteral("Left behind"));
        QVERIFY(!f.form->UndoStack()->canUndo());
    }

    // A recovered line too wide for the laurel shows its red edge and tip at once, as opening the same project does.
    void recoveredOverflowIsMarkedAsOnOpening()
    {
        const QString text = QStringLiteral("The Grand Prize of the Jury for the Best Documentary");
        // The project as the window saves it: four lines, the long one second, in a larger size.
        startWindowWithoutQuestion();
        f.setLineCount(4);
        f.form->FocusLineEdit(2);
        QTest::keyClicks(f.edit(2), text);
        MainWindowFixture::typeInto(f.sizeBox(), QStringLiteral("40"));
        const QString project = f.dir->filePath(QStringLiteral("same.cva"));
        f.form->SaveDocument(project);
        f.form.reset();
        QFile saved(project);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        leaveOrphan(QString(), {}, saved.readAll());
        bool asked = false;
        MainWindowFixture::answerNextMessageBox(QMessageBox::Yes, nullptr, &asked);
        startWindow();
        QTRY_VERIFY(asked);
        QCOMPARE(f.label(2)->Caption(), text);
        const QList<int> recovered = f.form->LineOvershoots();
        QVERIFY(recovered.value(1) > 0);
        const QString style = f.edit(2)->styleSheet(), tip = f.edit(2)->toolTip();
        QVERIFY(style.contains(QLatin1String("#d00000")));
        QVERIFY(f.radio(2)->styleSheet().contains(QLatin1String("#d00000")));

        f.form.reset();
        startWindowWithoutQuestion();
        f.form->OpenDocument(project);
        QCOMPARE(f.form->LineOvershoots(), recovered);
        QCOMPARE(f.edit(2)->styleSheet(), style);
        QCOMPARE(f.edit(2)->toolTip(), tip);
    }

    void unreadableRecoveryFileIsSetAside_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("no composition") << QByteArray("[General]\r\nNumberOfLines=42\r\n");
        QTest::newRow("binary") << QByteArray("\x00\x01\xff\xfe garbage", 12);
    }

    void unreadableRecoveryFileIsSetAside()
    {
        QFETCH(QByteArray, content);
        QVERIFY(QDir().mkpath(folder()));
        const QString broken = QDir(folder()).filePath(QStringLiteral("run-dead.cva"));
        {
            QFile out(broken);
            QVERIFY(out.open(QIODevice::WriteOnly));
            out.write(content);
        }
        QString message;
        bool reported = false;
        MainWindowFixture::answerNextMessageBox(QMessageBox::Ok, &message, &reported);
        startWindow();
        QTRY_VERIFY(reported);
        QVERIFY2(message.contains(QStringLiteral("run-dead.cva.broken")), qPrintable(message));
        QVERIFY(!QFile::exists(broken));
        QVERIFY(QFile::exists(broken + QStringLiteral(".broken")));
        QCOMPARE(int(f.form->Lines().size()), 3);
        f.form->FocusLineEdit(1);
        QTest::keyClicks(f.edit(1), QStringLiteral("still works"));
        QVERIFY(f.form->Modified());
    }

    void changedOriginalIsToldAndAskedAbout_data()
    {
        QTest::addColumn<bool>("recorded"); // the run kept what the file held when its changes began
        QTest::addColumn<bool>("changed"); // the file is written after the autosave
        QTest::newRow("unchanged") << true << false;
        QTest::newRow("changed") << true << true;
        QTest::newRow("changed, from a run that kept nothing") << false << true;
    }

    // The project is changed on disk after the crashed run's autosave: the recovery question says so, and saving the
    // recovered changes asks before replacing that change.
    void changedOriginalIsToldAndAskedAbout()
    {
        QFETCH(bool, recorded);
        QFETCH(bool, changed);
        const QString project = QDir(dataHome->path()).filePath(QStringLiteral("award.cva"));
        writeFile(project, "[General]\r\nNumberOfLines=3\r\n[Line0]\r\nText=as opened\r\n");
        leaveOrphan(project, recorded ? FileIdentity::of(project) : FileIdentity());
        if (changed) {
            writeFile(project, "[General]\r\nNumberOfLines=3\r\n[Line0]\r\nText=changed meanwhile\r\n");
            QFile file(project);
            QVERIFY(file.open(QIODevice::ReadWrite));
            QVERIFY(file.setFileTime(QDateTime::currentDateTime().addSecs(60), QFileDevice::FileModificationTime));
        }
        QString question;
        bool asked = false;
        MainWindowFixture::answerNextMessageBox(QMessageBox::Yes, &question, &asked);
        startWindow();
        QTRY_VERIFY(asked);
        QCOMPARE(question.contains(QStringLiteral("The project file \"award.cva\" has been changed since")), changed);
        QCOMPARE(f.label(1)->Caption(), QStringLiteral("Left behind"));

        asked = false;
        AnswerNextModal<QMessageBox>(
            [&asked](QMessageBox *box) {
                asked = true;
                box->findChild<QPushButton *>(QStringLiteral("Choice3Button"))->click(); // Cancel
            },
            changed ? 300 : 0);
        QCOMPARE(f.form->SaveActionExecute(), !changed);
        QCoreApplication::processEvents();
        QCOMPARE(asked, changed);
        QFile file(project);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll().contains("Text=Left behind"), !changed);
    }

    void oddDocumentPathsInTheQuestion_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("document");
        const QString folder = QDir::tempPath() + QStringLiteral("/");
        QTest::newRow("a device") << "/dev/zero"
                                  << "Untitled"
                                  << "";
        QTest::newRow("a folder") << QDir::tempPath() << "Untitled"
                                  << "";
        QTest::newRow("a relative path") << "award.cva"
                                         << "Untitled"
                                         << "";
        QTest::newRow("5,000 characters, cut short when read")
            << QStringLiteral("/") + QString(4996, u'a') + QStringLiteral(".cva") << "Untitled"
            << "";
        const QString longName = QString(246, u'a') + QStringLiteral(".cva");
        QTest::newRow("a name of 250 characters")
            << folder + longName << QString(29, u'a') + QChar(0x2026) + QString(26, u'a') + QStringLiteral(".cva")
            << folder + longName;
    }

    // A recovery file that names a device, a folder, a relative path or a path longer than a value may be offers its
    // changes as untitled; a long name is shortened so that the question fits the screen.
    void oddDocumentPathsInTheQuestion()
    {
        QFETCH(QString, path);
        QFETCH(QString, name);
        QFETCH(QString, document);
        leaveOrphan(path);
        QString question;
        int width = 0;
        bool asked = false;
        AnswerNextModal<QMessageBox>([&](QMessageBox *box) {
            question = box->text();
            width = box->width();
            asked = true;
            box->button(QMessageBox::Yes)->click();
        });
        startWindow();
        QTRY_VERIFY(asked);
        QVERIFY2(question.contains(QStringLiteral("\"%1\"").arg(name)), qPrintable(question.left(300)));
        QVERIFY(width <= f.form->screen()->availableGeometry().width());
        QCOMPARE(f.form->DocumentFile(), document);
        QVERIFY(f.form->Modified());
    }

    // Lock files of runs that ended without cleaning up, and that guard no recovery file, are cleared; the lock of a
    // run still alive stays.
    void staleLocksAreCleared()
    {
        QVERIFY(QDir().mkpath(folder()));
        QProcess gone;
        gone.start(QStringLiteral("/bin/true"));
        QVERIFY(gone.waitForStarted());
        const qint64 pid = gone.processId();
        QVERIFY(gone.waitForFinished());
        const QString stale = QDir(folder()).filePath(QStringLiteral("run-gone.lock"));
        writeFile(stale, QByteArray::number(pid) + "\ncorvanta\n" + QSysInfo::machineHostName().toUtf8() + "\n");
        TRecoveryStore alive(folder());
        QVERIFY(alive.Valid());
        const QStringList before = filesIn(folder(), QStringLiteral("*.lock"));
        QCOMPARE(before.size(), 2);
        startWindowWithoutQuestion();
        QVERIFY(!QFile::exists(stale));
        QVERIFY(QFile::exists(QDir(folder()).filePath(QFileInfo(alive.FileName()).completeBaseName() + ".lock")));
    }
};

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (argc >= 4 && qstrcmp(argv[1], "--crash-child") == 0)
        return runCrashChild(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    RecoveryTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_recovery.moc"

// The main window's file commands: saving and opening projects, the document states, the save question, start-up
// reopening, failures and hostile project files.
#include "FailingAllocation.h"
#include "FileAnswers.h"
#include "FontMatch.h"
#include "MainWindowFixture.h"

#include "controls/FileDialogs.h"
#include "controls/LineSplitter.h"
#include "dialogs/PrintExportDialog.h"
#include "dialogs/SaveImageUnit.h"
#include "dialogs/TemplateGallery.h"
#include "model/ColorTable.h"
#include "model/CorvantaLib.h"
#include "model/IniFiles.h"
#include "model/ProjectTemplates.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QListWidget>
#include <QPushButton>
#include <QScopeGuard>
#include <QUndoStack>

#include <sys/stat.h>

// Tests the main window's project files by driving one window at a time through a shared
// MainWindowFixture: commands such as Save, Save As and Open are called directly, and their file
// dialogs are fed names queued in FileAnswers beforehand. Each test writes or saves files in the
// fixture's temporary folder, then reopens or reads them to compare what came back. Message boxes
// and modal dialogs are answered by callbacks registered before the command that shows them.
// EnvOptions is global, so tests that change it put it back. init() and cleanup() clear the queued
// answers and reopen or close the window around every test.
class MainFilesTest : public QObject
{
    Q_OBJECT

private:
    // Owns the window under test (f.form) and the temporary folder (f.dir); init() opens it and
    // cleanup() closes it for every test.
    MainWindowFixture f;

    // Resolves a bare file name inside the fixture's temporary folder, so every file a test writes
    // is removed with that folder.
    QString path(const char *name) const { return f.dir->filePath(QLatin1String(name)); }

    // Writes raw bytes so a test controls line ends, byte-order marks and size exactly; the QFile
    // closes when it leaves scope, before the caller opens the file.
    static void writeFile(const QString &name, const QByteArray &bytes)
    {
        QFile file(name);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    // Queues the name the Save As dialog will return, then requires the command to report success;
    // tests use it to give the document a name on disk.
    void saveAs(const QString &name)
    {
        FileAnswers::SetNextAnswer(name);
        QVERIFY(f.form->SaveAsActionExecute());
    }

    // Everything of a line that a project must bring back.
    struct LineState
    {
        // The caption and font name as the label shows them after loading.
        QString text, font;
        // Font size and the label's pixel height; the height is what a splitter drag changes.
        int size, height;
        TColor color;
        // FontStyle stored as an int so the struct compares without flag types.
        int style;
        bool underline;
        // Compares every field, so one equality check covers the whole line;
        // roundTripRestoresTheComposition still compares text separately first for a readable
        // failure.
        bool operator==(const LineState &o) const
        {
            return text == o.text && font == o.font && size == o.size && height == o.height && color == o.color
                && style == o.style && underline == o.underline;
        }
    };
    LineState lineState(int k) const
    {
        const TDataObject *line = f.line(k);
        // Underline comes from the document line's style flags rather than the label, so it checks
        // what a save would write.
        return {line->TextLabel->Caption(), line->TextLabel->FontName(), line->TextLabel->FontSize(),
            line->TextLabel->height(), line->TextLabel->FontColor(), int(line->TextLabel->FontStyle()),
            f.docLine(k).style.testFlag(fsUnderline)};
    }

private Q_SLOTS:
    // Queued answers are cleared before the window opens, so a previous test's unused dialog
    // answers cannot be taken by this one.
    void init()
    {
        FileAnswers::ClearAnswers();
        f.open();
    }
    // The window closes first, so dialogs it might raise on closing still find the old queue; the
    // queue is cleared afterwards.
    void cleanup()
    {
        f.close();
        FileAnswers::ClearAnswers();
    }

    // Rows vary line count, whether master font and colour apply, and wreath style index (0, 2, 3)
    // so each combination round-trips.
    void roundTripRestoresTheComposition_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<bool>("masterFontOn");
        QTest::addColumn<bool>("masterColorOn");
        QTest::addColumn<int>("wreath");
        QTest::newRow("3 lines, masters on") << 3 << true << true << 0;
        QTest::newRow("5 lines, individual fonts and colours") << 5 << false << false << 2;
        QTest::newRow("10 lines, individual colours") << 10 << true << false << 3;
    }

    void roundTripRestoresTheComposition()
    {
        QFETCH(int, count);
        QFETCH(bool, masterFontOn);
        QFETCH(bool, masterColorOn);
        QFETCH(int, wreath);
        f.setLineCount(count);
        // Master colour index 4 is set in every row and checked again after reopening.
        MainWindowFixture::pick(f.masterColor(), 4);
        MainWindowFixture::pick(f.child<TComboBox>(QStringLiteral("LeaveStyleComboBox")), wreath);
        if (!masterFontOn)
            f.masterFontBox()->click();
        if (!masterColorOn)
            f.masterColorBox()->click();
        for (int k = 1; k <= count; ++k) {
            f.form->FocusLineEdit(k);
            f.edit(k)->setText(
                k == 2 ? QStringLiteral("  \"quoted and padded\"  ") : QStringLiteral("Line %1 é").arg(k));
            MainWindowFixture::typeInto(f.sizeBox(), QString::number(10 + k));
            // Style k % 4 cycles through four values across lines; odd lines also get underline
            // below.
            MainWindowFixture::pick(f.styleBox(), k % 4);
            if (k % 2)
                f.underlineBox()->click();
            // Individual colour index (k * 5) % 42, for example k = 10 gives 50 % 42 = 8, so lines
            // differ in colour.
            if (!masterColorOn)
                MainWindowFixture::pick(f.singleColor(), (k * 5) % 42);
            if (!masterFontOn)
                MainWindowFixture::pick(f.singleFont(), k % f.singleFont()->count());
        }
        // The first band dragged to 60 pixels.
        const int drag = 60 - f.line(1)->LabelHeight();
        // The press at y = 1 and a move of drag pixels makes the first band exactly 60 pixels,
        // whatever height it started with.
        QTest::mousePress(f.line(1)->Splitter, Qt::LeftButton, {}, QPoint(10, 1));
        QTest::mouseMove(f.line(1)->Splitter, QPoint(10, 1 + drag));
        QTest::mouseRelease(f.line(1)->Splitter, Qt::LeftButton, {}, QPoint(10, 1 + drag));
        // The drag must have taken effect before the state is recorded, or the height comparison
        // after reopening would test nothing.
        QCOMPARE(f.line(1)->LabelHeight(), 60);
        QList<LineState> before;
        for (int k = 1; k <= count; ++k)
            before << lineState(k);

        // Saving gives the document its name and a title without the modified star.
        const QString file = path("laurel.cva");
        saveAs(file);
        QCOMPARE(f.form->DocumentName(), file);
        QCOMPARE(f.form->windowTitle(), QStringLiteral("Corvanta - ") + file);

        // Destroying the window and building a new one means everything compared below can only
        // come from the file.
        f.form.reset();
        f.openWindow();
        f.form->OpenDocument(file);
        QCOMPARE(int(f.form->Lines().size()), count);
        for (int k = 1; k <= count; ++k) {
            // Text is compared alone first so a failure shows the two strings; the struct
            // comparison then covers the rest.
            QCOMPARE(lineState(k).text, before[k - 1].text);
            QVERIFY2(lineState(k) == before[k - 1], qPrintable(QStringLiteral("line %1").arg(k)));
            QCOMPARE(f.edit(k)->text(), before[k - 1].text);
        }
        QCOMPARE(f.masterFontBox()->isChecked(), masterFontOn);
        QCOMPARE(f.masterColorBox()->isChecked(), masterColorOn);
        QCOMPARE(f.singleFont()->isEnabled(), !masterFontOn);
        QCOMPARE(f.masterColor()->currentIndex(), 4);
        QCOMPARE(f.child<TComboBox>(QStringLiteral("LeaveStyleComboBox"))->currentIndex(), wreath);
        // Wreath images are numbered from 1 while the combo index starts at 0, hence wreath + 1.
        QVERIFY(f.child<QLabel>(QStringLiteral("LeavesImage%1").arg(wreath + 1))->isVisible());
        QCOMPARE(f.form->DocumentName(), file);
        QCOMPARE(f.form->CurrentLine(), f.line(1));
        QCOMPARE(f.sizeBox()->Value(), 11);
        // Opening a file records it for start-up reopening; plain saving does not, as
        // documentStatesThroughSaveAndSaveAs checks.
        QCOMPARE(EnvOptions.LastImage, file);
    }

    void documentStatesThroughSaveAndSaveAs()
    {
        f.edit(1)->setText(QStringLiteral("changed"));
        // An untitled document that has changed is named by the modified marker "*" alone.
        QCOMPARE(f.form->DocumentName(), QStringLiteral("*"));
        const QString first = path("first.cva");
        FileAnswers::SetNextAnswer(first);
        // Save on an untitled document must go through a dialog, so it consumes the queued name.
        QVERIFY(f.form->SaveActionExecute());
        QCOMPARE(FileAnswers::Requests().last().title, QStringLiteral("Save"));
        QCOMPARE(FileAnswers::Requests().last().filter, QStringLiteral("Corvanta File|*.cva"));
        QCOMPARE(FileAnswers::Requests().last().defaultExt, QStringLiteral("cva"));
        QCOMPARE(f.form->DocumentName(), first);

        f.edit(1)->setText(QStringLiteral("changed again"));
        // A named, modified document shows its path followed by the star in the title.
        QCOMPARE(f.form->windowTitle(), QStringLiteral("Corvanta - %1*").arg(first));
        // The request count is recorded so the next Save can be shown to open no dialog.
        const int requests = FileAnswers::Requests().size();
        QVERIFY(f.form->SaveActionExecute()); // named: no dialog
        QCOMPARE(FileAnswers::Requests().size(), requests);
        QCOMPARE(f.form->DocumentName(), first);

        const QString second = path("second.cva");
        // Save As always asks, even with a name, and switches the document to the new file.
        saveAs(second);
        QCOMPARE(FileAnswers::Requests().last().title, QStringLiteral("Save As"));
        QCOMPARE(f.form->DocumentName(), second);
        QVERIFY(QFile::exists(first) && QFile::exists(second));
        // Saving does not make the file the one reopened at start.
        QCOMPARE(EnvOptions.LastImage, QString());
    }

    // Without a default folder, the file dialogs start in the open project's folder and the exports offer its name;
    // a default folder still wins, and an untitled laurel leaves the folder to the platform.
    void dialogsStartInTheProjectsFolder()
    {
        // DefaultPath is global, so it is cleared to test the project-folder case regardless of
        // earlier settings.
        EnvOptions.DefaultPath.clear();
        // An empty answer cancels the dialog; only the recorded request is of interest here.
        FileAnswers::SetNextAnswer(QString());
        f.form->SaveAsActionExecute();
        QCOMPARE(FileAnswers::Requests().last().initialDir, QString());

        const QString project = path("festival.cva");
        saveAs(project);
        // The expected initial folder ends with a separator, as the requests record it.
        const QString folder = f.dir->path() + QLatin1Char('/');
        FileAnswers::SetNextAnswer(QString());
        f.form->SaveAsActionExecute();
        QCOMPARE(FileAnswers::Requests().last().initialDir, folder);
        FileAnswers::SetNextAnswer(QString());
        f.form->OpenActionExecute();
        QCOMPARE(FileAnswers::Requests().last().initialDir, folder);

        // Opens either export dialog, presses its Save button so it asks for a file name, cancels
        // that name dialog with an empty answer, then closes the export dialog and returns the
        // recorded request.
        const auto exportRequest = [&](bool print) {
            const auto save = [](QDialog *dialog) {
                FileAnswers::SetNextAnswer(QString());
                dialog->findChild<QPushButton *>(QStringLiteral("SaveButton"))->click();
                dialog->reject();
            };
            if (print) {
                AnswerNextModal<TPrintExportDialog>(save);
                f.form->PrintExportActionExecute();
            } else {
                AnswerNextModal<TSaveImageForm>(save);
                f.form->ExportImage();
            }
            return FileAnswers::Requests().last();
        };
        for (const bool print : {false, true}) {
            const TFileDialogRequest request = exportRequest(print);
            QCOMPARE(request.initialDir, folder);
            // Print export offers a PNG name and image export a JPEG name, both from the project's
            // base name.
            QCOMPARE(request.initialName, print ? QStringLiteral("festival.png") : QStringLiteral("festival.jpg"));
        }

        // A set default folder must take precedence over the project's folder for both save and
        // export dialogs.
        QTemporaryDir other;
        EnvOptions.DefaultPath = other.path();
        FileAnswers::SetNextAnswer(QString());
        f.form->SaveAsActionExecute();
        QCOMPARE(FileAnswers::Requests().last().initialDir, other.path());
        QCOMPARE(exportRequest(false).initialDir, other.path());
        // Reset so later tests, sharing the global options, start without a default folder.
        EnvOptions.DefaultPath.clear();
    }

    // Rows: Yes saves then opens; No opens without saving; Yes with a cancelled Save As stops
    // before the open dialog.
    void saveQuestion_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("cancelSaveAs");
        QTest::addColumn<bool>("openDialogRuns");
        QTest::addColumn<bool>("fileSaved");
        QTest::newRow("yes") << "yes" << false << true << true;
        QTest::newRow("no") << "no" << false << true << false;
        QTest::newRow("yes then cancel") << "yes" << true << false << false;
    }

    void saveQuestion()
    {
        QFETCH(QString, answer);
        QFETCH(bool, cancelSaveAs);
        QFETCH(bool, openDialogRuns);
        QFETCH(bool, fileSaved);
        f.edit(1)->setText(QStringLiteral("unsaved work"));
        const QString saved = path("saved.cva");
        // Answers are taken in order: the Save As name (only when saving) comes before the open
        // dialog's answer.
        if (answer == QLatin1String("yes"))
            FileAnswers::SetNextAnswer(cancelSaveAs ? QString() : saved);
        FileAnswers::SetNextAnswer(QString()); // the open dialog, cancelled
        QString question;
        bool asked = false;
        // Records the question text and that it was shown, and presses Yes or No for the row.
        MainWindowFixture::answerNextMessageBox(
            answer == QLatin1String("yes") ? QMessageBox::Yes : QMessageBox::No, &question, &asked);
        f.form->OpenActionExecute();
        QTRY_VERIFY(asked);
        QCOMPARE(question,
            QStringLiteral("The current image (Untitled) has been modified.  Would you like to save "
                           "your changes?"));
        // Counts open-dialog requests; none means the open was abandoned after the cancelled save.
        int openRequests = 0;
        for (const TFileDialogRequest &request : FileAnswers::Requests())
            openRequests += request.kind == TFileDialogRequest::Open;
        QCOMPARE(openRequests > 0, openDialogRuns);
        QCOMPARE(QFile::exists(saved), fileSaved);
        // Without a save or open the edit stays on screen, so nothing was discarded.
        if (!fileSaved)
            QCOMPARE(f.label(1)->Caption(), QStringLiteral("unsaved work"));
    }

    // Yes followed by a cancelled Save As refuses the close and keeps the window; answering No
    // lets it close.
    void closingAsksAndCanStayOpen()
    {
        f.edit(1)->setText(QStringLiteral("unsaved"));
        FileAnswers::SetNextAnswer(QString()); // Save As cancelled
        bool asked = false;
        MainWindowFixture::answerNextMessageBox(QMessageBox::Yes, nullptr, &asked);
        QVERIFY(!f.form->close());
        QTRY_VERIFY(asked);
        QVERIFY(f.form->isVisible());

        asked = false;
        MainWindowFixture::answerNextMessageBox(QMessageBox::No, nullptr, &asked);
        QVERIFY(f.form->close());
        QTRY_VERIFY(asked);
    }

    void failedSaveKeepsOldFileAndName()
    {
        const QString file = path("keep.cva");
        saveAs(file);
        QFile original(file);
        QVERIFY(original.open(QIODevice::ReadOnly));
        const QByteArray bytes = original.readAll();
        original.close();
        f.edit(1)->setText(QStringLiteral("new text"));

        const QString folderAsFile = path("folder.cva");
        // A folder with the project's name makes writing there fail, exercising the error path.
        QVERIFY(QDir().mkdir(folderAsFile));
        QString message;
        bool reported = false;
        MainWindowFixture::answerNextMessageBox(QMessageBox::Ok, &message, &reported);
        FileAnswers::SetNextAnswer(folderAsFile);
        QVERIFY(!f.form->SaveAsActionExecute());
        QTRY_VERIFY(reported);
        // Only the start of the message is fixed; the reason that follows may vary.
        QVERIFY2(message.startsWith(QStringLiteral("Unable to write to %1. ").arg(folderAsFile)), qPrintable(message));
        // After the failure the document keeps its old name and the modified star.
        QCOMPARE(f.form->DocumentName(), file + QLatin1Char('*'));
        QVERIFY(original.open(QIODevice::ReadOnly));
        // The earlier saved file must be byte-for-byte unchanged.
        QCOMPARE(original.readAll(), bytes);
        // Only the original file remains among files, so the failed save left no other file in the
        // folder.
        QCOMPARE(QDir(f.dir->path()).entryList(QDir::Files), QStringList {QStringLiteral("keep.cva")});
    }

    // Memory running out on the way to the file, wherever it does, is reported with the file's name, and the
    // document stays modified under its old name.
    void saveOutOfMemoryNamesTheFile()
    {
        const QString file = path("memory.cva");
        saveAs(file);
        f.edit(1)->setText(QStringLiteral("new text"));
        QString message;
        bool reported = false;
        MainWindowFixture::answerNextMessageBox(QMessageBox::Ok, &message, &reported);
        // Makes the next allocation fail during saving.
        FailNextAllocation();
        QVERIFY(!f.form->SaveActionExecute());
        QTRY_VERIFY(reported);
        QCOMPARE(message, QStringLiteral("Unable to write to %1. Out of memory.").arg(file));
        QCOMPARE(f.form->DocumentName(), file + QLatin1Char('*'));
        // With allocations working again, the same Save succeeds, so the failure left the document
        // usable.
        QVERIFY(f.form->SaveActionExecute());
    }

    // Rows: reopening on with the file present opens it; with the file gone or reopening off, the
    // window starts untitled.
    void startupReopen_data()
    {
        QTest::addColumn<bool>("reopen");
        QTest::addColumn<bool>("fileExists");
        QTest::addColumn<bool>("expectOpened");
        QTest::newRow("on, present") << true << true << true;
        QTest::newRow("on, missing") << true << false << false;
        QTest::newRow("off") << false << true << false;
    }

    void startupReopen()
    {
        QFETCH(bool, reopen);
        QFETCH(bool, fileExists);
        QFETCH(bool, expectOpened);
        const QString file = path("last.cva");
        // The master font names an installed font so opening shows no missing-font message.
        const QByteArray font = TFontComboBox::ScreenFontNames().value(0).toUtf8();
        writeFile(file, "[General]\r\nNumberOfLines=4\r\nMasterFontName=" + font + "\r\n[Line0]\r\nText=Reopened\r\n");
        if (!fileExists)
            QFile::remove(file);
        EnvOptions.OpenLastImage = reopen;
        EnvOptions.LastImage = file;
        // The options are written out so the new window reads them as it would at start-up.
        SaveEnvOptions();
        f.form.reset();
        f.openWindow(false);
        QCOMPARE(f.form->DocumentName(), expectOpened ? file : QString());
        // The file asks for 4 lines; a window that starts untitled has 3.
        QCOMPARE(int(f.form->Lines().size()), expectOpened ? 4 : 3);
        if (expectOpened) {
            QCOMPARE(f.label(1)->Caption(), QStringLiteral("Reopened"));
            QCOMPARE(f.form->windowTitle(), QStringLiteral("Corvanta - ") + file);
        }
    }

    void lineCountOutsideRangeIsRefusedSilently()
    {
        f.edit(1)->setText(QStringLiteral("kept"));
        const QString file = path("eleven.cva");
        // NumberOfLines=11 lies outside the accepted range, so the file is refused without a
        // message and the edited untitled document stays.
        writeFile(file, "[General]\r\nNumberOfLines=11\r\n");
        f.form->OpenDocument(file);
        QCOMPARE(int(f.form->Lines().size()), 3);
        QCOMPARE(f.form->DocumentName(), QStringLiteral("*"));
        // A refused file is not recorded for start-up reopening.
        QCOMPARE(EnvOptions.LastImage, QString());
    }

    void savedColoursWinOverMasterOnOpen()
    {
        const QString file = path("colours.cva");
        const QByteArray font = TFontComboBox::ScreenFontNames().value(0).toUtf8();
        // UseMasterColor=0 makes each line keep its saved FontColor although MasterColor is set;
        // FontStyle=2 with Underline=1 must read back as bold and underline.
        writeFile(file,
            "[General]\r\nNumberOfLines=3\r\nUseMasterColor=0\r\nMasterColor=0\r\nMasterFontName=" + font
                + "\r\n"
                  "[Line0]\r\nFontColor=255\r\nFontSize=30\r\nUnderline=1\r\nFontStyle=2\r\n"
                  "[Line1]\r\nFontColor=65280\r\nFontSize=30\r\nUnderline=1\r\n"
                  "[Line2]\r\nFontColor=16711680\r\n");
        f.form->OpenDocument(file);
        QCOMPARE(f.label(1)->FontColor(), TColor(255));
        QCOMPARE(f.label(2)->FontColor(), TColor(65280));
        QCOMPARE(f.label(3)->FontColor(), TColor(16711680));
        QCOMPARE(int(f.label(1)->FontStyle()), fsBold | fsUnderline);
        QCOMPARE(int(f.label(2)->FontStyle()), int(fsUnderline));
        QVERIFY(f.underlineBox()->isChecked());
        QCOMPARE(f.label(2)->FontSize(), 30);
        QVERIFY(!f.masterColorBox()->isChecked());
        QVERIFY(f.singleColor()->isEnabled());
    }

    void missingMasterFontIsReported()
    {
        const QString file = path("font.cva");
        // Both the master font and one line's font are missing; only the master font is reported.
        writeFile(file, "[General]\r\nMasterFontName=No Such Family\r\n[Line0]\r\nFontName=Another Missing\r\n");
        QString message;
        bool reported = false;
        MainWindowFixture::answerNextMessageBox(QMessageBox::Ok, &message, &reported);
        f.form->OpenDocument(file);
        QTRY_VERIFY(reported);
        // Resolved as fontconfig resolves the names.
        const QString match = fontconfigMatch(QStringLiteral("No Such Family"));
        QCOMPARE(message,
            QStringLiteral("The font named \"No Such Family\" could not be found.  Resorting to the "
                           "\"%1\" font.")
                .arg(match));
        QCOMPARE(f.masterFont()->currentText(), match);
        // The line's missing font is replaced by its match without a second message.
        QCOMPARE(f.docLine(1).fontName, fontconfigMatch(QStringLiteral("Another Missing"))); // silently
    }

    void starInTheFileNameIsNotTheMarker()
    {
        // A literal star inside the file name must not be taken for the modified marker when the
        // title or name is handled.
        const QString file = path("x*y.cva");
        saveAs(file);
        f.form->OpenDocument(file);
        QCOMPARE(f.form->windowTitle(), QStringLiteral("Corvanta - %1").arg(file));
        QVERIFY(!f.form->Modified());
        f.form->FocusLineEdit(1);
        QTest::keyClicks(f.edit(1), QStringLiteral("Gala"));
        QVERIFY(f.form->Modified());
        QCOMPARE(f.form->windowTitle(), QStringLiteral("Corvanta - %1*").arg(file));
        QVERIFY(f.form->SaveActionExecute());
        QCOMPARE(f.form->windowTitle(), QStringLiteral("Corvanta - %1").arg(file));
        QCOMPARE(f.form->DocumentFile(), file);
        // Saving must not write to the name with its star removed.
        QVERIFY(!QFileInfo::exists(path("xy.cva")));
        // Only the earlier Save As asked for a name; Save reused the stored path with its star.
        QVERIFY(FileAnswers::Requests().size() == 1); // the Save As above; Save asked for no name
        QVERIFY(QFile(file).open(QIODevice::ReadOnly));
        f.form->OpenDocument(file);
        QCOMPARE(f.label(1)->Caption(), QStringLiteral("Gala"));
    }

    void typingBeforeActivationMarksTheDocument()
    {
        // No window manager: the window is never activated, and the first key ends the start-up guard.
        f.close();
        // Reopened without activation so the start-up guard is still on when typing begins.
        f.open(false);
        QVERIFY(f.form->Starting());
        f.edit(1)->setFocus();
        QTest::keyClicks(f.edit(1), QStringLiteral("typed"));
        QVERIFY(!f.form->Starting());
        QCOMPARE(f.form->DocumentName(), QStringLiteral("*"));
        QCOMPARE(f.label(1)->Caption(), QStringLiteral("typed"));
        // The window's shortcuts work as well: Ctrl+S saves.
        const QString file = path("typed.cva");
        FileAnswers::SetNextAnswer(file);
        QTest::keyClick(f.edit(1), Qt::Key_S, Qt::ControlModifier);
        QVERIFY(QFileInfo::exists(file));
        QCOMPARE(f.form->DocumentName(), file);
        QTest::keyClicks(f.edit(1), QStringLiteral("!"));
        // Closing now asks whether to save.
        QString question;
        MainWindowFixture::answerNextMessageBox(QMessageBox::No, &question);
        f.form->close();
        QVERIFY(question.startsWith(QStringLiteral("The current image (%1) has been modified.").arg(file)));
    }

    void unreadableSettingsFileIsLeftAlone()
    {
        // A settings file the program cannot read (here: larger than any it writes) survives a whole run.
        f.close();
        // A fresh folder holds the settings file, separate from the fixture's earlier folder.
        f.dir = std::make_unique<QTemporaryDir>();
        const QString settings = path("corvanta.ini");
        // 5 << 20 is 5,242,880 bytes of padding, above the 4 MB limit the refusal message below
        // names.
        const QByteArray content = "[General]\r\nLastImage=/mine.cva\r\n[Mine]\r\n;" + QByteArray(5 << 20, 'x');
        writeFile(settings, content);
        // Points the settings store at this file before the window is built.
        InitializeSettingsStore(settings);
        f.openWindow();
        const QString project = path("award.cva");
        saveAs(project);
        // Opening a project saves the settings: that fails with a message instead of replacing the file.
        QString message;
        bool done = false;
        MainWindowFixture::answerNextMessageBox(QMessageBox::Ok, &message, &done);
        f.form->OpenDocument(project);
        QTRY_VERIFY(done);
        QVERIFY2(message.contains(QStringLiteral("could not be read")), qPrintable(message));
        f.form.reset();
        // Closing the store is where a write-back would happen; the file must still hold exactly
        // the bytes written.
        FinalizeSettingsStore();
        QFile file(settings);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), content);
        // A new folder and window are set up only so cleanup() has something to close.
        f.dir.reset();
        f.open(); // for cleanup()
    }

    // Each kind of file must be refused with its own reason in the message.
    void unreadableProjectsAreRefused_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("reason");
        QTest::newRow("folder") << "folder"
                                << "it is a folder";
        QTest::newRow("FIFO") << "fifo"
                              << "it is not a regular file";
        QTest::newRow("device") << "device"
                                << "it is not a regular file";
        QTest::newRow("too large") << "large"
                                   << "it is larger than 4 MB, more than any project or settings file holds";
    }

    void unreadableProjectsAreRefused()
    {
        QFETCH(QString, kind);
        QFETCH(QString, reason);
        QString file = path("thing.cva");
        if (kind == QLatin1String("folder"))
            QVERIFY(QDir().mkdir(file));
        else if (kind == QLatin1String("fifo"))
            QCOMPARE(mkfifo(QFile::encodeName(file).constData(), 0600), 0);
        else if (kind == QLatin1String("device"))
            file = QStringLiteral("/dev/zero");
        else
            writeFile(file, "[General]\nNumberOfLines=5\n" + QByteArray(5 << 20, ';'));
        f.edit(1)->setText(QStringLiteral("kept"));
        QString message;
        bool done = false;
        MainWindowFixture::answerNextMessageBox(QMessageBox::Ok, &message, &done);
        f.form->OpenDocument(file); // returns at once: nothing blocks
        QTRY_VERIFY(done);
        QCOMPARE(message, QStringLiteral("Cannot open file \"%1\": %2.").arg(file, reason));
        QCOMPARE(f.form->DocumentName(), QStringLiteral("*"));
        // The refused file leaves the 3 lines and the edit in place.
        QCOMPARE(f.form->Lines().size(), size_t(3));
        QCOMPARE(f.label(1)->Caption(), QStringLiteral("kept"));
    }

    // Each row is a file the program did not write: doubled byte-order marks, a mark before a
    // later section, and lone CR line ends.
    void oddFilesReopenAsSaved_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("two byte-order marks")
            << QByteArray("\xEF\xBB\xBF\xEF\xBB\xBF[General]\r\nNumberOfLines=5\r\n[Line0]\r\nText=first\r\n");
        QTest::newRow("byte-order mark in a later line")
            << QByteArray("[General]\r\nNumberOfLines=4\r\n\xEF\xBB\xBF[Line0]\r\nText=x\r\n");
        QTest::newRow("CR line ends") << QByteArray("[General]\rNumberOfLines=6\r[Line1]\rText=two\r");
    }

    void oddFilesReopenAsSaved()
    {
        QFETCH(QByteArray, content);
        const QString file = path("odd.cva");
        writeFile(file, content);
        // The files name no installed master font: take that message without a box.
        const auto ignore = [](const QString &) {};
        // Replaces the message handler and keeps the one in force; the scope guard restores it
        // even when a failed QVERIFY returns early.
        const MessageHandler boxes = SetMessageHandler({ignore, {}, ignore});
        const auto restore = qScopeGuard([&boxes] { SetMessageHandler(boxes); });
        f.form->OpenDocument(file);
        const size_t count = f.form->Lines().size();
        QList<LineState> before;
        for (int k = 1; k <= int(count); ++k)
            before << lineState(k);
        // Saving and reopening must give the same lines as the first reading, whatever the odd
        // file held.
        QVERIFY(f.form->SaveActionExecute());
        f.form->OpenDocument(file);
        QCOMPARE(f.form->Lines().size(), count);
        for (int k = 1; k <= int(count); ++k)
            QVERIFY2(lineState(k) == before.at(k - 1), qPrintable(QString::number(k)));
    }

    // Settings the window has no control for (the top margin, a line's letter spacing and capitals) survive opening,
    // an edit and saving.
    void typesetSettingsSurviveAnEdit()
    {
        const QString file = path("set.cva");
        // TopMargin, LetterSpacing and Capitals have no control in the window; they must survive a
        // load, an edit and a save.
        writeFile(file,
            "[General]\r\nNumberOfLines=3\r\nTopMargin=40\r\n[Line0]\r\nText=OFFICIAL SELECTION\r\n"
            "LetterSpacing=200\r\nCapitals=1\r\n[Line1]\r\nText=Film Days\r\nCapitals=2\r\n");
        const auto ignore = [](const QString &) {};
        const MessageHandler boxes = SetMessageHandler({ignore, {}, ignore});
        const auto restore = qScopeGuard([&boxes] { SetMessageHandler(boxes); });
        f.form->OpenDocument(file);
        f.form->FocusLineEdit(3);
        f.edit(3)->setText(QStringLiteral("2026"));
        QVERIFY(f.form->SaveActionExecute());
        QFile saved(file);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        const QByteArray bytes = saved.readAll();
        QVERIFY2(bytes.contains("TopMargin=40\r\n"), bytes.constData());
        // The keys must stay together in their section, with CRLF line ends, after the save.
        QVERIFY2(bytes.contains("Text=OFFICIAL SELECTION\r\nLetterSpacing=200\r\nCapitals=1\r\n"), bytes.constData());
        QVERIFY2(bytes.contains("Text=Film Days\r\nCapitals=2\r\n"), bytes.constData());
        QVERIFY2(bytes.contains("Text=2026"), bytes.constData());
    }

    // File > New from Template shows every installed template drawn; Enter opens the chosen one as a new untitled
    // laurel with its type set, and saving it asks for a name: the template's file stays as it is.
    void newFromTemplateOpensAnUntitledCopy()
    {
        const QList<ProjectTemplate> templates = ProjectTemplates();
        // At least 8 templates are installed; the gallery must list each of them.
        QVERIFY(templates.size() >= 8);
        const ProjectTemplate chosen = FindProjectTemplate(QStringLiteral("official-selection"));
        QVERIFY(!chosen.path.isEmpty());
        QFile original(chosen.path);
        QVERIFY(original.open(QIODevice::ReadOnly));
        const QByteArray bytes = original.readAll();
        original.close();
        const auto ignore = [](const QString &) {};
        const MessageHandler boxes = SetMessageHandler({ignore, {}, ignore});
        const auto restore = qScopeGuard([&boxes] { SetMessageHandler(boxes); });

        int shown = 0;
        AnswerNextModal<TTemplateGalleryDialog>([&](TTemplateGalleryDialog *gallery) {
            QListWidget *list = gallery->TemplateList;
            for (int i = 0; i < list->count(); ++i) {
                // Every entry carries a drawn icon.
                QVERIFY(!list->item(i)->icon().isNull());
                if (list->item(i)->text() == chosen.title)
                    list->setCurrentRow(i);
            }
            shown = list->count();
            list->setFocus();
            // Enter in the list opens the selected template.
            QTest::keyClick(list, Qt::Key_Return);
        });
        f.action("NewFromTemplateAction")->trigger();
        QCOMPARE(shown, int(templates.size()));
        // The copy has no file name and is unmodified, so the template's file is not the document.
        QCOMPARE(f.form->DocumentFile(), QString());
        QVERIFY(!f.form->Modified());
        QCOMPARE(f.edit(1)->text(), chosen.texts.value(0));
        QVERIFY(f.form->Document().topMargin > 0);
        QVERIFY(f.form->Document().lines.at(0).letterSpacing > 0);
        // Loading a template leaves nothing to undo.
        QVERIFY(!f.form->UndoStack()->canUndo());

        f.form->FocusLineEdit(3);
        f.edit(3)->setText(QStringLiteral("2027"));
        // Being untitled, the first save asks for a name; the queued one gives mine.cva.
        FileAnswers::SetNextAnswer(path("mine.cva"));
        QVERIFY(f.form->SaveActionExecute());
        QCOMPARE(f.form->DocumentFile(), path("mine.cva"));
        QVERIFY(original.open(QIODevice::ReadOnly));
        // The template's file is byte-for-byte as it was before.
        QCOMPARE(original.readAll(), bytes);
    }

    void hostileFilesLeaveAWorkingEditor_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("empty") << QByteArray();
        // The explicit length of 12 keeps the embedded NUL bytes, which a plain C string would end
        // at.
        QTest::newRow("binary") << QByteArray("\x00\xff\xfe[\x01]\x00=\x02\n\x80\x81", 12);
        QTest::newRow("absurd values") << QByteArray(
            "[General]\nNumberOfLines=4\nMasterColor=123456789\nLaurelLeavesStyle=99\n"
            "[Line0]\nHeight=2000000000\nFontSize=2147483647\nFontColor=-5\nFontStyle=77\n"
            "[Line1]\nHeight=-500\nFontSize=-40\n[Line3]\nHeight=999999\n");
        // 100000 line sections while NumberOfLines says 10.
        QByteArray many("[General]\nNumberOfLines=10\n");
        for (int i = 0; i < 100000; ++i)
            many += "[Line" + QByteArray::number(i) + "]\nText=x\n";
        QTest::newRow("100000 line sections") << many;
        // 10 << 20 bytes of text, far past the 4 MB limit.
        QTest::newRow("10 MB of text") << QByteArray("[General]\n[Line0]\nText=") + QByteArray(10 << 20, 'a');
    }

    void hostileFilesLeaveAWorkingEditor()
    {
        QFETCH(QByteArray, content);
        const QString file = path("hostile.cva");
        writeFile(file, content);
        // A missing master font reports itself: take the messages without boxes.
        QStringList messages;
        const auto collect = [&messages](const QString &message) { messages << message; };
        const MessageHandler boxes = SetMessageHandler({collect, {}, collect});
        f.form->OpenDocument(file);
        // Restored right after opening; the collected messages are not checked, only kept out of
        // boxes.
        SetMessageHandler(boxes);
        // Whatever the file held, the window keeps at least its 3 default lines.
        QVERIFY(f.form->Lines().size() >= 3);
        for (const auto &line : f.form->Lines()) {
            QVERIFY(line->TextLabel->height() >= 0);
            // Checking the bottom edge as well catches a position plus height that wraps negative
            // with absurd saved heights.
            QVERIFY(line->TextLabel->y() + line->TextLabel->height() >= 0);
        }
        // The editor still works.
        f.form->FocusLineEdit(1);
        f.edit(1)->setText(QStringLiteral("still editable"));
        QCOMPARE(f.label(1)->Caption(), QStringLiteral("still editable"));
        // Rendering the whole central widget must complete; the image itself is not inspected.
        QImage image(f.form->centralWidget()->size(), QImage::Format_RGB32);
        f.form->centralWidget()->render(&image);
    }

    void outsideChangeIsNotSavedOverUnasked_data()
    {
        QTest::addColumn<QString>("outside");
        // A question must appear exactly when this column is not empty.
        QTest::addColumn<QString>("answer"); // the button pressed, or "" when no question may come
        QTest::addColumn<QString>("onDisk"); // what the document's file holds afterwards
        QTest::newRow("written, cancel") << "write"
                                         << "Cancel"
                                         << "outside";
        QTest::newRow("written, overwrite") << "write"
                                            << "Overwrite"
                                            << "ours";
        QTest::newRow("written, save as") << "write"
                                          << "Save As..."
                                          << "outside";
        QTest::newRow("grown past the limit, cancel") << "grow"
                                                      << "Cancel"
                                                      << "outside";
        QTest::newRow("touched only") << "touch"
                                      << ""
                                      << "ours";
        QTest::newRow("removed") << "remove"
                                 << ""
                                 << "ours";
    }

    // Another program writes the open project: saving asks before overwriting its change (Save As, Overwrite,
    // Cancel). A file only touched, or removed, is saved without a question.
    void outsideChangeIsNotSavedOverUnasked()
    {
        QFETCH(QString, outside);
        QFETCH(QString, answer);
        QFETCH(QString, onDisk);
        const QString file = path("shared.cva");
        saveAs(file);
        f.form->FocusLineEdit(1);
        f.edit(1)->setText(QStringLiteral("ours"));
        QByteArray theirs = "[General]\r\nNumberOfLines=3\r\n[Line0]\r\nText=outside\r\n";
        if (outside == QLatin1String("grow"))
            theirs += QByteArray(5 * 1024 * 1024, ';');
        if (outside == QLatin1String("remove")) {
            QVERIFY(QFile::remove(file));
        } else if (outside == QLatin1String("touch")) {
            QFile touched(file);
            QVERIFY(touched.open(QIODevice::ReadWrite));
            // Only the modification time moves 60 seconds ahead; the content is ours, so no
            // question is expected.
            QVERIFY(touched.setFileTime(QDateTime::currentDateTime().addSecs(60), QFileDevice::FileModificationTime));
        } else {
            writeFile(file, theirs);
        }
        const QString other = path("other.cva");
        if (answer == QLatin1String("Save As..."))
            FileAnswers::SetNextAnswer(other);
        QString question;
        bool asked = false;
        AnswerNextModal<QMessageBox>(
            [&](QMessageBox *box) {
                question = box->text();
                asked = true;
                for (QAbstractButton *button : box->buttons()) {
                    if (button->text() == answer)
                        button->click();
                }
                // A box left open after the buttons are tried is rejected so the modal loop ends.
                if (box->isVisible())
                    box->reject();
            },
            answer.isEmpty() ? 0 : 300);
        const bool saved = f.form->SaveActionExecute();
        // Lets any pending answer run before asked is checked.
        QCoreApplication::processEvents();
        QCOMPARE(asked, !answer.isEmpty());
        if (asked) {
            QCOMPARE(question,
                QStringLiteral("The project \"shared.cva\" has been changed by another window or program since you "
                               "opened or saved it here. Save your version under another name, overwrite the other "
                               "changes, or cancel?"));
        }
        // Save As and Overwrite count as saved; only Cancel reports failure.
        QCOMPARE(saved, answer != QLatin1String("Cancel"));
        QFile result(file);
        QVERIFY(result.open(QIODevice::ReadOnly));
        // The file holds our text after Overwrite, or when it was only touched or removed;
        // otherwise the outside text stays.
        QCOMPARE(result.readAll().contains("Text=ours"), onDisk == QLatin1String("ours"));
        if (answer == QLatin1String("Save As...")) {
            QCOMPARE(f.form->DocumentName(), other);
            QFile copy(other);
            QVERIFY(copy.open(QIODevice::ReadOnly));
            QVERIFY(copy.readAll().contains("Text=ours"));
        } else {
            // A saved document is no longer modified; a cancelled one still is.
            QCOMPARE(f.form->Modified(), !saved);
        }
    }

    // Two windows on one project: the second save does not silently drop the first window's change, and once
    // overwritten on purpose the next save of the second window needs no question.
    void secondWindowAsksBeforeOverwriting()
    {
        const QString file = path("both.cva");
        saveAs(file);
        TMainForm second;
        second.show();
        // The second window opens the same project before the first window saves.
        second.OpenDocument(file);
        f.form->FocusLineEdit(1);
        f.edit(1)->setText(QStringLiteral("first window"));
        QVERIFY(f.form->SaveActionExecute());
        second.FocusLineEdit(2);
        second.findChild<TEdit *>(QStringLiteral("Line2Edit"))->setText(QStringLiteral("second window"));
        bool asked = false;
        AnswerNextModal<QMessageBox>([&asked](QMessageBox *box) {
            asked = true;
            // Cancel leaves the first window's text in the file.
            box->findChild<QPushButton *>(QStringLiteral("Choice3Button"))->click(); // Cancel
        });
        QVERIFY(!second.SaveActionExecute());
        QVERIFY(asked);
        QFile result(file);
        QVERIFY(result.open(QIODevice::ReadOnly));
        QByteArray bytes = result.readAll();
        QVERIFY(bytes.contains("Text=first window") && !bytes.contains("Text=second window"));
        result.close();

        asked = false;
        AnswerNextModal<QMessageBox>([&asked](QMessageBox *box) {
            asked = true;
            // Overwrite writes the second window's version over the first's.
            box->findChild<QPushButton *>(QStringLiteral("Choice2Button"))->click(); // Overwrite
        });
        QVERIFY(second.SaveActionExecute());
        QVERIFY(asked);
        second.findChild<TEdit *>(QStringLiteral("Line2Edit"))->setText(QStringLiteral("second again"));
        asked = false;
        // After an overwrite on purpose, the next save from this window must not ask; a box that
        // does appear is rejected.
        AnswerNextModal<QMessageBox>(
            [&asked](QMessageBox *box) {
                asked = true;
                box->reject();
            },
            0);
        QVERIFY(second.SaveActionExecute());
        QCoreApplication::processEvents();
        QVERIFY(!asked);
        // The first window has not seen that save: it asks in turn.
        f.edit(1)->setText(QStringLiteral("first again"));
        // The first window last saw the file before the second window overwrote it, so it must
        // ask.
        AnswerNextModal<QMessageBox>([&asked](QMessageBox *box) {
            asked = true;
            box->findChild<QPushButton *>(QStringLiteral("Choice3Button"))->click();
        });
        QVERIFY(!f.form->SaveActionExecute());
        QVERIFY(asked);
        second.close();
    }

    // A project at the size limit whose comments no longer fit after an edit is saved without them, and the user is
    // told so.
    void saveAtTheSizeLimitSaysWhatItDropped()
    {
        const QString file = path("full.cva");
        QByteArray bytes = "[General]\r\nNumberOfLines=3\r\nMasterFontName="
            + TFontComboBox::ScreenFontNames().value(0).toUtf8() + "\r\n[Line0]\r\nText=short\r\n";
        // Each comment line is 37 bytes including CRLF.
        const QByteArray comment = "; a comment line kept by every save\r\n";
        while (bytes.size() + comment.size() <= MaxIniFileSize - 64)
            bytes += comment;
        writeFile(file, bytes);
        f.form->OpenDocument(file);
        QCOMPARE(f.form->DocumentName(), file);
        f.form->FocusLineEdit(1);
        f.edit(1)->setText(QStringLiteral("a line of text longer than the room the file has left before its limit"));
        QString message;
        bool told = false;
        MainWindowFixture::answerNextMessageBox(QMessageBox::Ok, &message, &told);
        QVERIFY(f.form->SaveActionExecute());
        QTRY_VERIFY(told);
        QVERIFY2(
            message.contains(QStringLiteral("without its comments")) && message.contains(file), qPrintable(message));
        QFile saved(file);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        const QByteArray written = saved.readAll();
        // The saved file drops the comments but keeps the new text.
        QVERIFY(!written.contains("; a comment") && written.contains("Text=a line of text"));
        // The document keeps its name, so the smaller save counted as a success.
        QCOMPARE(f.form->DocumentName(), file);
    }
};

QTEST_MAIN(MainFilesTest)
#include "test_main_files.moc"

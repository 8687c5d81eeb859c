// The edit history of the main window: every edit undone and redone through the Edit menu and its keys, the
// modified marker following the saved state, the save question's Cancel, New, Open Recent and Ctrl+Q.
#include "FileAnswers.h"
#include "MainWindowFixture.h"

#include "controls/FileDialogs.h"
#include "model/ColorTable.h"
#include "model/CorvantaLib.h"
#include "model/IniFiles.h"

#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QToolButton>
#include <QUndoStack>

namespace {

// Everything of the composition a user can see or save.
struct Snapshot
{
    // One string list per composition line, pairing what the label shows (caption, font, size,
    // colour, style, height) with what the document model stores for that line. An undo that
    // restores only the view, or only the model, still leaves a difference here.
    QList<QStringList> lines;
    QStringList general;
    QImage capture;

    bool operator==(const Snapshot &other) const
    {
        // QImage equality compares pixels, so a difference in drawing alone makes two snapshots
        // unequal.
        return lines == other.lines && general == other.general && capture == other.capture;
    }
    bool operator!=(const Snapshot &other) const { return !(*this == other); }
};

} // namespace

class MainHistoryTest : public QObject
{
    Q_OBJECT

private:
    // Shared by all test functions; init and cleanup open and close it around each one.
    MainWindowFixture f;

    // Resolves a bare file name inside the fixture's directory.
    QString path(const char *name) const { return f.dir->filePath(QLatin1String(name)); }
    TComboBox *wreathBox() const { return f.child<TComboBox>(QStringLiteral("LeaveStyleComboBox")); }

    // Gathers the view and model per line, then the texts of edits 1 to 10 whatever the line
    // count, then the master settings, wreath index, line count and a rendered capture. Equal
    // snapshots therefore mean nothing the user could see or save has changed.
    Snapshot snapshot() const
    {
        Snapshot s;
        for (size_t k = 0; k < f.form->Lines().size(); ++k) {
            const TTextLabel *label = f.form->Lines()[k]->TextLabel;
            // Indexed by the same k as the view's lines, so the document's list is expected to be
            // at least as long as Lines().
            const CompositionLine &line = f.form->Document().lines.at(int(k));
            s.lines.append({label->Caption(), label->FontName(), QString::number(label->FontSize()),
                QString::number(label->FontColor()), QString::number(int(label->FontStyle())),
                QString::number(label->height()), line.fontName, QString::number(line.fontSize),
                QString::number(line.color), QString::number(int(line.style)),
                QString::number(line.style.testFlag(fsUnderline))});
        }
        for (int k = 1; k <= 10; ++k)
            s.general << f.edit(k)->text();
        s.general << QString::number(f.masterFontBox()->isChecked()) << f.masterFont()->currentText()
                  << QString::number(f.masterColorBox()->isChecked())
                  << QString::number(f.masterColor()->currentIndex()) << QString::number(wreathBox()->currentIndex())
                  << QString::number(f.form->Lines().size());
        // Catches any drawing difference that the recorded fields do not cover.
        s.capture = f.form->CaptureComposition();
        return s;
    }

    void dragSplitter(int line, int move)
    {
        TLineSplitter *splitter = f.line(line)->Splitter;
        QTest::mousePress(splitter, Qt::LeftButton, {}, QPoint(10, 1));
        QTest::mouseMove(splitter, QPoint(10, 1 + move));
        QTest::mouseRelease(splitter, Qt::LeftButton, {}, QPoint(10, 1 + move));
    }

    // The same press, move and release gesture, applied to the handle above the first line.
    void dragTopMargin(int move)
    {
        auto *handle = f.child<TLineSplitter>(QStringLiteral("TopMarginSplitter"));
        QTest::mousePress(handle, Qt::LeftButton, {}, QPoint(10, 1));
        QTest::mouseMove(handle, QPoint(10, 1 + move));
        QTest::mouseRelease(handle, Qt::LeftButton, {}, QPoint(10, 1 + move));
    }

    // Presses a key where the focus is, as the user does.
    void press(QKeySequence keys)
    {
        // Falls back to the form when nothing has focus, so the key still reaches the window's
        // shortcuts.
        QWidget *target = QApplication::focusWidget() ? QApplication::focusWidget() : f.form.get();
        QTest::keySequence(target, keys);
    }

private Q_SLOTS:
    void init()
    {
        // Clears answers queued for file dialogs, so a leftover from an earlier test cannot answer
        // a dialog here.
        FileAnswers::ClearAnswers();
        f.open();
    }
    void cleanup()
    {
        f.close();
        FileAnswers::ClearAnswers();
    }

    // Separators are written as "-" so the File menu's layout can be compared as one list.
    void editMenuSitsBetweenFileAndView()
    {
        QStringList menus;
        for (QAction *action : f.form->menuBar()->actions())
            menus << action->text();
        QCOMPARE(menus, (QStringList {"File", "Edit", "View", "Tools", "Help"}));
        QStringList file;
        for (QAction *action : f.form->menuBar()->findChild<QMenu *>(QStringLiteral("File1"))->actions())
            file << (action->isSeparator() ? QStringLiteral("-") : action->text());
        // New first, Open Recent after Open, Exit last.
        QCOMPARE(file,
            (QStringList {
                "New", "New from Template...", "Open...", "Open Recent", "-", "Save", "Save As...", "-", "Exit"}));
        QCOMPARE(f.action("ExitAction")->shortcuts(),
            (QList<QKeySequence> {QKeySequence(Qt::ALT | Qt::Key_X), QKeySequence(Qt::CTRL | Qt::Key_Q)}));
        QCOMPARE(f.action("RedoAction")->shortcuts(),
            (QList<QKeySequence> {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y)}));
        QCOMPARE(f.action("UndoAction")->text(), QStringLiteral("Undo"));
        // With an empty history, Undo has no step name and is disabled.
        QVERIFY(!f.action("UndoAction")->isEnabled());
    }

    // Each edit must add exactly one undo step named by its caption, change the snapshot and mark
    // the document. Undo must then restore the exact earlier snapshot, and redo the later one.
    // Redo leaves the edit in place, so each edit builds on the ones before it.
    void everyEditIsUndoneAndRedone()
    {
        const Snapshot start = snapshot();
        f.setLineCount(5);
        for (int k = 1; k <= 5; ++k)
            f.edit(k)->setText(QStringLiteral("Line %1").arg(k));
        // At least two fonts are needed so (index + 1) % fonts picks a different one; with two
        // fonts, index 1 wraps to 0.
        const int fonts = f.masterFont()->count();
        QVERIFY(fonts >= 2);

        // The caption is the step name expected after "Undo " and "Redo ". Two entries may share a
        // caption when they are different gestures for the same kind of change.
        struct Edit
        {
            const char *caption;
            std::function<void()> apply;
        };
        const Edit edits[] = {
            {"Typing",
                [&] {
                    f.form->FocusLineEdit(2);
                    QTest::keyClicks(f.edit(2), QStringLiteral(" Gala"));
                }},
            {"Master Font Off", [&] { f.masterFontBox()->click(); }},
            {"Font",
                [&] {
                    f.form->FocusLineEdit(3);
                    // Picks the next font in the per-line box; the modulo wraps from the last font
                    // to the first.
                    MainWindowFixture::pick(f.singleFont(), (f.singleFont()->currentIndex() + 1) % fonts);
                }},
            {"Font Size", [&] { MainWindowFixture::typeInto(f.sizeBox(), QStringLiteral("33")); }},
            {"Master Color Off", [&] { f.masterColorBox()->click(); }},
            {"Color", [&] { MainWindowFixture::pick(f.singleColor(), 7); }},
            {"Font Style", [&] { MainWindowFixture::pick(f.styleBox(), 3); }},
            {"Underline", [&] { f.underlineBox()->click(); }},
            {"Letter Spacing",
                [&] {
                    f.form->FocusLineEdit(2);
                    MainWindowFixture::typeInto(
                        f.child<TSpinEdit>(QStringLiteral("SingleLetterSpacingSpinEdit")), QStringLiteral("150"));
                }},
            {"Capitals", [&] { f.child<QToolButton>(QStringLiteral("SingleAllCapsButton"))->click(); }},
            {"Capitals", [&] { f.child<QToolButton>(QStringLiteral("SingleSmallCapsButton"))->click(); }},
            {"Top Margin", [&] { dragTopMargin(40); }},
            {"Font Size",
                [&] {
                    // A burst of wheel steps over a line that is not the current one.
                    MainWindowFixture::hover(f.label(4));
                    // Three wheel steps of -120 each must merge into a single Font Size step,
                    // since the count may grow by only one.
                    for (int i = 0; i < 3; ++i)
                        MainWindowFixture::wheel(f.label(4), -120);
                }},
            {"Band Height", [&] { dragSplitter(1, 20); }},
            {"Band Height", [&] { dragSplitter(5, -15); }},
            {"Wreath Style", [&] { MainWindowFixture::pick(wreathBox(), 2); }},
            {"Master Color On", [&] { f.masterColorBox()->click(); }},
            {"Master Color", [&] { MainWindowFixture::pick(f.masterColor(), 4); }},
            {"Master Font On", [&] { f.masterFontBox()->click(); }},
            {"Master Font",
                [&] { MainWindowFixture::pick(f.masterFont(), (f.masterFont()->currentIndex() + 1) % fonts); }},
            {"Number of Lines", [&] { f.setLineCount(7); }},
        };
        QAction *undo = f.action("UndoAction");
        QAction *redo = f.action("RedoAction");
        for (const Edit &edit : edits) {
            const QString name = QLatin1String(edit.caption);
            const Snapshot before = snapshot();
            // Typing " Gala" is five keystrokes and a splitter drag is several mouse events. Each
            // edit must still come out as exactly one new command.
            const int steps = f.form->UndoStack()->count();
            edit.apply();
            QVERIFY2(f.form->Modified(), qPrintable(name));
            QCOMPARE(f.form->UndoStack()->count(), steps + 1);
            QCOMPARE(undo->text(), QStringLiteral("Undo ") + name);
            const Snapshot after = snapshot();
            QVERIFY2(after != before, qPrintable(name));
            undo->trigger();
            // The message names the failing edit, since one loop covers every entry.
            QVERIFY2(snapshot() == before, qPrintable(QStringLiteral("undo of %1").arg(name)));
            QCOMPARE(redo->text(), QStringLiteral("Redo ") + name);
            redo->trigger();
            QVERIFY2(snapshot() == after, qPrintable(QStringLiteral("redo of %1").arg(name)));
        }
        // And all the way back, step by step, to where the edits began.
        while (f.form->UndoStack()->canUndo())
            undo->trigger();
        QVERIFY(snapshot() == start);
        QVERIFY(!f.form->Modified());
    }

    void lineCountRoundTripIsUndone()
    {
        f.setLineCount(5);
        for (int k = 1; k <= 5; ++k) {
            f.form->FocusLineEdit(k);
            QTest::keyClicks(f.edit(k), QStringLiteral("Text %1").arg(k));
            MainWindowFixture::typeInto(f.sizeBox(), QString::number(20 + k));
            MainWindowFixture::pick(f.styleBox(), k % 4);
            if (k % 2)
                f.underlineBox()->click();
        }
        f.masterColorBox()->click();
        f.form->FocusLineEdit(4);
        MainWindowFixture::pick(f.singleColor(), 9);
        dragSplitter(1, 25);
        dragSplitter(5, -30);
        const Snapshot five = snapshot();

        // Two separate commands, so getting back to five formatted lines takes two undos.
        f.setLineCount(3);
        f.setLineCount(5);
        // Rebuilt in the master font and size: the formatting is gone ...
        QCOMPARE(f.label(4)->FontSize(), 40);
        QVERIFY(snapshot() != five);
        // ... until two steps are undone.
        QTest::keySequence(f.edit(1), QKeySequence(Qt::CTRL | Qt::Key_Z));
        QCOMPARE(int(f.form->Lines().size()), 3);
        // The first undo may move the focus, so the second Ctrl+Z goes wherever the focus now is.
        QTest::keySequence(QApplication::focusWidget(), QKeySequence(Qt::CTRL | Qt::Key_Z));
        QVERIFY(snapshot() == five);
        QCOMPARE(f.label(4)->FontColor(), ColorTable[9].Value);
        QCOMPARE(f.label(3)->FontSize(), 23);
        // Ctrl+Y and Ctrl+Shift+Z both redo.
        press(QKeySequence(Qt::CTRL | Qt::Key_Y));
        // Redo replays the steps in order: first the shrink to three lines, then the regrowth in
        // master formatting.
        QCOMPARE(int(f.form->Lines().size()), 3);
        press(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z));
        QCOMPARE(int(f.form->Lines().size()), 5);
        QCOMPARE(f.label(4)->FontSize(), 40);
    }

    void typingInOneLineIsOneStepAndKeysUndoWhereTheFocusIs()
    {
        f.form->FocusLineEdit(1);
        QTest::keyClicks(f.edit(1), QStringLiteral("Festival"));
        f.form->FocusLineEdit(2);
        QTest::keyClicks(f.edit(2), QStringLiteral("Award"));
        // Typing in one line and then in another makes two steps: one per line, not one per
        // keystroke.
        QCOMPARE(f.form->UndoStack()->count(), 2);
        // Ctrl+Z inside a line edit undoes the window's last step, not the edit's own typing.
        QTest::keyClick(f.edit(2), Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(f.edit(2)->text(), QString());
        QCOMPARE(f.label(2)->Caption(), QString());
        QCOMPARE(f.edit(1)->text(), QStringLiteral("Festival"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(f.edit(1)->text(), QString());
        // Both steps are undone, so the document is back at its start and unmodified.
        QVERIFY(!f.form->Modified());
        // Ctrl+Z works from the size box too.
        f.form->FocusLineEdit(1);
        MainWindowFixture::typeInto(f.sizeBox(), QStringLiteral("44"));
        f.sizeBox()->setFocus();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Z, Qt::ControlModifier);
        // 50 is the size a line starts with, as newStartsAFreshComposition also checks.
        QCOMPARE(f.label(1)->FontSize(), 50);
    }

    // The window title gains a trailing '*' while the document differs from the saved state. The
    // marker follows the position in the history, not just whether steps exist.
    void undoingToTheSavedStateClearsTheMarker()
    {
        f.form->FocusLineEdit(1);
        QTest::keyClicks(f.edit(1), QStringLiteral("Saved"));
        const QString file = path("saved.cva");
        FileAnswers::SetNextAnswer(file);
        QVERIFY(f.form->SaveAsActionExecute());
        QCOMPARE(f.form->windowTitle(), QStringLiteral("Corvanta - ") + file);
        MainWindowFixture::typeInto(f.sizeBox(), QStringLiteral("12"));
        QCOMPARE(f.form->windowTitle(), QStringLiteral("Corvanta - ") + file + QLatin1Char('*'));
        f.action("UndoAction")->trigger();
        QCOMPARE(f.form->windowTitle(), QStringLiteral("Corvanta - ") + file);
        QVERIFY(!f.form->Modified());
        // Undoing past the save is a change again, and so is redoing back over it.
        f.action("UndoAction")->trigger();
        // One step before the save point is modified again; redoing returns to the saved point and
        // clears the flag.
        QVERIFY(f.form->Modified());
        QCOMPARE(f.label(1)->Caption(), QString());
        f.action("RedoAction")->trigger();
        QVERIFY(!f.form->Modified());
        // Opening a project starts an empty history.
        f.form->OpenDocument(file);
        // Opening a file drops the whole history, and Undo goes back to its bare text.
        QVERIFY(!f.form->UndoStack()->canUndo());
        QCOMPARE(f.action("UndoAction")->text(), QStringLiteral("Undo"));
    }

    void bandDragMarksTheDocument()
    {
        const QString file = path("bands.cva");
        FileAnswers::SetNextAnswer(file);
        QVERIFY(f.form->SaveAsActionExecute());
        dragSplitter(1, 30);
        QVERIFY(f.form->Modified());
        QCOMPARE(f.line(1)->LabelHeight(), 176);
        // So closing asks, and Yes keeps the heights.
        bool asked = false;
        // Yes at the save question on close saves the dragged heights into bands.cva.
        MainWindowFixture::answerNextMessageBox(QMessageBox::Yes, nullptr, &asked);
        QVERIFY(f.form->close());
        QTRY_VERIFY(asked);
        // Destroying the window before building a new one means the reloaded height can only come
        // from the file.
        f.form.reset();
        f.openWindow();
        f.form->OpenDocument(file);
        QCOMPARE(f.line(1)->LabelHeight(), 176);
    }

    // Six commands that must ask about unsaved changes before going on.
    void escapeAtTheSaveQuestionStopsTheCommand_data()
    {
        QTest::addColumn<QString>("command");
        QTest::newRow("close") << "close";
        QTest::newRow("open") << "open";
        QTest::newRow("new") << "new";
        QTest::newRow("exit key") << "ctrl+q";
        QTest::newRow("drop") << "drop";
        QTest::newRow("recent") << "recent";
    }

    // A project is saved and then changed, so every command asks first. Pressing Escape at the
    // question must leave the window, the document name, the composition and the file-dialog count
    // as they were.
    void escapeAtTheSaveQuestionStopsTheCommand()
    {
        QFETCH(QString, command);
        const QString other = path("other.cva");
        FileAnswers::SetNextAnswer(other);
        QVERIFY(f.form->SaveAsActionExecute());
        f.form->FocusLineEdit(2);
        QTest::keyClicks(f.edit(2), QStringLiteral("unsaved"));
        const Snapshot before = snapshot();
        const QString name = f.form->DocumentName();

        QString buttons;
        bool asked = false;
        // A zero-time timer fires inside the modal box's own event loop. A failing QVERIFY here
        // only returns from the lambda, so asked stays false and the QTRY_VERIFY below fails on
        // its timeout.
        QTimer::singleShot(0, [&] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            QVERIFY(box);
            for (QAbstractButton *button : box->buttons())
                buttons += box->standardButton(button) == QMessageBox::Yes ? "Y"
                    : box->standardButton(button) == QMessageBox::No       ? "N"
                                                                           : "C";
            // Yes is the default, so Enter would save; Escape must cancel even so.
            QVERIFY(static_cast<QAbstractButton *>(box->defaultButton()) == box->button(QMessageBox::Yes));
            QTest::keyClick(box, Qt::Key_Escape);
            asked = true;
        });
        if (command == QLatin1String("close"))
            QVERIFY(!f.form->close());
        else if (command == QLatin1String("open"))
            f.action("OpenAction")->trigger();
        else if (command == QLatin1String("new"))
            f.action("NewAction")->trigger();
        else if (command == QLatin1String("ctrl+q"))
            QTest::keyClick(f.edit(2), Qt::Key_Q, Qt::ControlModifier);
        else if (command == QLatin1String("drop"))
            f.form->OpenDroppedProject(other);
        else
            f.form->OpenRecentProject(other);
        QTRY_VERIFY(asked);
        std::sort(buttons.begin(), buttons.end());
        QCOMPARE(buttons, QStringLiteral("CNY"));
        QVERIFY(f.form->isVisible());
        QCOMPARE(f.form->DocumentName(), name);
        QVERIFY(snapshot() == before);
        // Only the Save As dialog was ever requested; no open dialog followed the cancelled
        // question.
        QVERIFY(FileAnswers::Requests().size() == 1); // the Save As above; no open dialog
    }

    // No at the question discards the six lines, the master font change, the wreath style and the
    // typing. New must then yield the same state and the same pixels as a newly started window,
    // with an empty history.
    void newStartsAFreshComposition()
    {
        f.setLineCount(6);
        f.masterFontBox()->click();
        MainWindowFixture::pick(wreathBox(), 3);
        f.form->FocusLineEdit(5);
        QTest::keyClicks(f.edit(5), QStringLiteral("gone"));
        bool asked = false;
        // No means discard, so New goes on without saving.
        MainWindowFixture::answerNextMessageBox(QMessageBox::No, nullptr, &asked);
        QTest::keyClick(f.edit(5), Qt::Key_N, Qt::ControlModifier);
        QTRY_VERIFY(asked);
        QCOMPARE(int(f.form->Lines().size()), 3);
        QCOMPARE(f.form->windowTitle(), QStringLiteral("Corvanta - Untitled"));
        QVERIFY(f.masterFontBox()->isChecked());
        QCOMPARE(wreathBox()->currentIndex(), 0);
        QVERIFY(f.child<QLabel>(QStringLiteral("LeavesImage1"))->isVisible());
        QCOMPARE(f.edit(5)->text(), QString());
        QVERIFY(!f.edit(5)->isEnabled());
        QCOMPARE(f.label(1)->FontSize(), 50);
        QCOMPARE(f.form->CurrentLine(), f.line(1));
        QVERIFY(!f.form->UndoStack()->canUndo());
        // The same pixels as a window just started.
        const QImage fresh = f.form->CaptureComposition();
        f.form.reset();
        f.openWindow();
        QCOMPARE(f.form->CaptureComposition(), fresh);
    }

    // Nine Save As calls, each prepended, leave files newest first: p9 down to p1. Dropping p1
    // leaves the eight the list keeps, p9 to p2.
    void openRecentListsTheLastProjects()
    {
        QStringList files;
        for (int i = 1; i <= 9; ++i) {
            files.prepend(path(qPrintable(QStringLiteral("p%1.cva").arg(i))));
            FileAnswers::SetNextAnswer(files.first());
            QVERIFY(f.form->SaveAsActionExecute());
        }
        files.removeLast();
        QCOMPARE(f.form->RecentProjects(), files);
        // Opening one moves it to the front; the list lives in a section of its own in the settings file.
        f.form->OpenDocument(files.at(3));
        QCOMPARE(f.form->RecentProjects().first(), files.at(3));
        QCOMPARE(f.form->RecentProjects().size(), 8);
        // Reread from disk, so the test checks what was written, not what is held in memory.
        const TMemIniFile onDisk(EnvIniFile->FileName());
        QCOMPARE(onDisk.ReadString(QStringLiteral("RecentProjects"), QStringLiteral("File1"), QString()), files.at(3));

        auto *menu = f.form->findChild<QMenu *>(QStringLiteral("OpenRecent1"));
        // The menu rebuilds its entries on aboutToShow, so the signal is emitted by hand before
        // reading them.
        Q_EMIT menu->aboutToShow();
        QStringList shown;
        for (QAction *action : menu->actions())
            shown << (action->isSeparator() ? QStringLiteral("-") : action->text());
        QCOMPARE(shown.size(), 10);
        QCOMPARE(shown.last(), QStringLiteral("Clear List"));

        // A project opened from the menu, after the save question.
        f.form->FocusLineEdit(1);
        QTest::keyClicks(f.edit(1), QStringLiteral("changed"));
        bool asked = false;
        MainWindowFixture::answerNextMessageBox(QMessageBox::No, nullptr, &asked);
        // The recent list is now p6, p9, p8, ..., so the third entry opens p8, which is
        // files.at(1).
        menu->findChild<QAction *>(QStringLiteral("RecentProject3"))->trigger();
        QTRY_VERIFY(asked);
        QCOMPARE(f.form->DocumentName(), files.at(1));

        // A project that is gone is reported and dropped.
        QVERIFY(QFile::remove(files.at(0)));
        QString message;
        bool reported = false;
        MainWindowFixture::answerNextMessageBox(QMessageBox::Ok, &message, &reported);
        Q_EMIT menu->aboutToShow();
        // Opening p8 reordered the list to p8, p6, p9, ..., so the third entry is p9, which was
        // just deleted.
        QCOMPARE(f.form->RecentProjects().at(2), files.at(0));
        menu->findChild<QAction *>(QStringLiteral("RecentProject3"))->trigger();
        QTRY_VERIFY(reported);
        QVERIFY(message.contains(files.at(0)));
        QVERIFY(!f.form->RecentProjects().contains(files.at(0)));
        // The missing project is reported and removed, and the open document stays p8.
        QCOMPARE(f.form->DocumentName(), files.at(1));

        Q_EMIT menu->aboutToShow();
        menu->findChild<QAction *>(QStringLiteral("ClearRecentAction"))->trigger();
        QCOMPARE(f.form->RecentProjects(), QStringList());
        Q_EMIT menu->aboutToShow();
        // After the list is cleared and rebuilt, Clear List is disabled.
        QVERIFY(!menu->findChild<QAction *>(QStringLiteral("ClearRecentAction"))->isEnabled());
    }

    void ctrlQExits()
    {
        QVERIFY(f.form->isVisible());
        // The untouched document raises no save question, so Ctrl+Q from a line edit closes the
        // window at once.
        QTest::keyClick(f.edit(1), Qt::Key_Q, Qt::ControlModifier);
        QVERIFY(!f.form->isVisible());
    }
};

// Builds the application and runs every private slot as a test, with init and cleanup around each
// one.
QTEST_MAIN(MainHistoryTest)
#include "test_main_history.moc"

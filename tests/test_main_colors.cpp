// The window's colour pickers beyond the colour table: the metals, a custom colour through the colour chooser and a
// project's colour outside the list, each picked as one undoable edit and kept by the project. The Wreath dialog,
// which sets the look, its colours and finish as one edit.
#include "FileAnswers.h"
#include "MainWindowFixture.h"

#include "composition/WreathFinish.h"
#include "dialogs/WreathDialog.h"
#include "model/ColorTable.h"

#include <QAbstractItemView>
#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QUndoStack>

// Each test opens a fresh main window through the fixture. The colour chooser is answered from a
// queue, and the chooser handler that was in place is restored afterwards.
class MainColorsTest : public QObject
{
    Q_OBJECT

private:
    MainWindowFixture f;
    // Holds the handler that was installed before each test; cleanup puts it back.
    ChooserHandler m_saved;
    QList<QColor> m_colorAnswers; // an invalid colour answers "cancelled"
    QList<QColor> m_colorAsked; // the initial colour of every request

    // The chooser answers from the queue; the file choosers keep the test's answers.
    void answerColors(const QList<QColor> &answers)
    {
        m_colorAnswers = answers;
        // SetChooserHandler returns the handler it replaces. Copying that handler and swapping
        // only chooseColor keeps the file answers working.
        ChooserHandler handler = SetChooserHandler(ChooserHandler());
        handler.chooseColor = [this](QWidget *, const QColor &initial, const QString &) {
            m_colorAsked.append(initial);
            // Each colour request takes one queued answer. An empty queue gives an invalid colour,
            // which the picker treats as a cancel.
            return m_colorAnswers.isEmpty() ? QColor() : m_colorAnswers.takeFirst();
        };
        SetChooserHandler(handler);
    }

    TColorComboBox *picker(bool master) const { return master ? f.masterColor() : f.singleColor(); }

    QLabel *finishLabel() const { return f.child<QLabel>(QStringLiteral("TextFinishLabel")); }

    static void writeFile(const QString &name, const QByteArray &bytes)
    {
        QFile file(name);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

private Q_SLOTS:
    void init()
    {
        FileAnswers::ClearAnswers();
        f.open();
        m_colorAsked.clear();
        // Installing an empty handler is the only way to read the current one. It is put back at
        // once so the test starts unchanged.
        m_saved = SetChooserHandler(ChooserHandler());
        SetChooserHandler(m_saved);
    }

    void cleanup()
    {
        // Removes the handler that captures this test object and its queue before the next test
        // runs.
        SetChooserHandler(m_saved);
        f.close();
        FileAnswers::ClearAnswers();
    }

    // Both pickers keep the table's 42 entries at their indices and add the metals and "Custom..." after them.
    void pickersListTheTableThenTheMetalsThenCustom()
    {
        for (const bool master : {true, false}) {
            TColorComboBox *list = picker(master);
            // 42 table entries, then one entry per metal, then "Custom...", which is always the
            // last entry.
            QCOMPARE(list->count(), ColorTableCount + MetalColorCount + 1);
            for (int row = 0; row < ColorTableCount; ++row) {
                // Table entries keep their table index, so a stored index still names the same
                // colour.
                QCOMPARE(list->ItemColor(row), ColorTable[row].Value);
                QCOMPARE(list->IndexOfColor(ColorTable[row].Value), row);
            }
            const QStringList after = {"Gold", "Silver", "Bronze", "Custom..."};
            for (int i = 0; i < after.size(); ++i)
                QCOMPARE(list->itemData(ColorTableCount + i, Qt::AccessibleTextRole).toString(), after[i]);
            QCOMPARE(list->CustomIndex(), list->count() - 1);
            // A document whose colours are all listed has no entry of its own, which is reported
            // as -1.
            QCOMPARE(list->OwnColorIndex(), -1);
        }
    }

    void pickedColourIsOneEditAndRoundTrips_data()
    {
        QTest::addColumn<bool>("master");
        QTest::addColumn<int>("entry"); // -1: Custom... answered with `custom`
        QTest::addColumn<QColor>("custom");
        QTest::addColumn<TColor>("color");
        QTest::addColumn<QString>("name");
        // ColorTableCount is the first index after the table, so it is Gold and ColorTableCount +
        // 2 is Bronze. TColor keeps blue in its high byte: #123456 is stored as 0x00563412.
        QTest::newRow("master gold") << true << ColorTableCount << QColor() << TColor(0x0037AFD4) << "Gold";
        QTest::newRow("line bronze") << false << ColorTableCount + 2 << QColor() << TColor(0x003A71B0) << "Bronze";
        QTest::newRow("master custom") << true << -1 << QColor(0x12, 0x34, 0x56) << TColor(0x00563412) << "#123456";
        QTest::newRow("line custom") << false << -1 << QColor(0xFE, 0x01, 0x80) << TColor(0x008001FE) << "#FE0180";
        // A custom answer that matches a table colour resolves to that entry, so its name is "Red"
        // rather than "#FF0000".
        QTest::newRow("custom that is in the table") << false << -1 << QColor(Qt::red) << TColor(0x000000FF) << "Red";
    }

    void pickedColourIsOneEditAndRoundTrips()
    {
        QFETCH(bool, master);
        QFETCH(int, entry);
        QFETCH(QColor, custom);
        QFETCH(TColor, color);
        QFETCH(QString, name);
        if (!master)
            f.masterColorBox()->click(); // the line's own colour
        f.form->SelectLine(2);
        TColorComboBox *list = picker(master);
        QUndoStack *undo = f.form->UndoStack();
        const int steps = undo->count();
        const TColor before = f.docLine(2).color;

        answerColors({custom});
        MainWindowFixture::pick(list, entry >= 0 ? entry : list->CustomIndex());
        // The chooser is asked only when "Custom..." is picked; a listed entry never asks.
        QCOMPARE(m_colorAsked.size(), entry >= 0 ? 0 : 1);
        QCOMPARE(list->ColorName(), name);
        // After a custom pick the list rests on the resulting colour's entry, never on
        // "Custom...".
        QVERIFY(list->ItemIndex() != list->CustomIndex());
        QCOMPARE(f.docLine(2).color, color);
        QCOMPARE(f.label(2)->FontColor(), color);
        QCOMPARE(f.docLine(1).color, master ? color : before);
        // The whole pick, chooser included, adds exactly one undo step.
        QCOMPARE(undo->count(), steps + 1);

        undo->undo();
        QCOMPARE(f.docLine(2).color, before);
        // Undo also brings the list's shown name back to the starting colour.
        QCOMPARE(list->ColorName(), QStringLiteral("Black"));
        undo->redo();
        QCOMPARE(f.docLine(2).color, color);
        QCOMPARE(list->ColorName(), name);

        const QString file = f.dir->filePath(QStringLiteral("colours.cva"));
        FileAnswers::SetNextAnswer(file);
        QVERIFY(f.form->SaveAsActionExecute());
        // Destroying the window and opening the saved file in a new one proves the colour comes
        // from the file, not from memory.
        f.form.reset();
        f.openWindow();
        f.form->OpenDocument(file);
        f.form->SelectLine(2);
        QCOMPARE(f.docLine(2).color, color);
        QCOMPARE(picker(master)->ColorName(), name);
        // The selected entry holds the exact colour, including a custom one.
        QCOMPARE(picker(master)->ItemColor(picker(master)->ItemIndex()), color);
    }

    // A cancelled chooser changes nothing; the next one starts from the colour shown.
    void cancelledCustomColourChangesNothing()
    {
        QUndoStack *undo = f.form->UndoStack();
        MainWindowFixture::pick(f.masterColor(), 9); // red
        const int steps = undo->count();
        answerColors({QColor()});
        MainWindowFixture::pick(f.masterColor(), f.masterColor()->CustomIndex());
        // The chooser opens on the colour currently shown, here the red picked just before.
        QCOMPARE(m_colorAsked, QList<QColor> {QColor(Qt::red)});
        // Cancelling puts the selection back on the previous entry and records no undo step.
        QCOMPARE(f.masterColor()->ItemIndex(), 9);
        QCOMPARE(f.docLine(1).color, TColor(0x000000FF));
        QCOMPARE(undo->count(), steps);
    }

    // A project's colours outside the list show as their own "#RRGGBB" entries, swatch and all, before "Custom...";
    // a further own colour takes the entry's place.
    void unlistedProjectColourShowsAsItsOwnEntry()
    {
        const QString file = f.dir->filePath(QStringLiteral("own.cva"));
        const QByteArray font = TFontComboBox::ScreenFontNames().value(0).toUtf8();
        writeFile(file,
            "[General]\r\nNumberOfLines=3\r\nUseMasterColor=0\r\nMasterColor=1193046\r\nMasterFontName=" + font
                + "\r\n[Line0]\r\nFontColor=5649426\r\n[Line1]\r\nFontColor=128\r\n[Line2]\r\nFontColor=3649492\r\n");
        f.form->OpenDocument(file);
        struct Case
        {
            TColorComboBox *list;
            int line;
            QString name;
            QColor swatch;
        };
        const Case cases[] = {
            {f.masterColor(), 0, "#563412", QColor(0x56, 0x34, 0x12)},
            {f.singleColor(), 1, "#123456", QColor(0x12, 0x34, 0x56)},
            {f.singleColor(), 2, "Maroon", QColor(0x80, 0, 0)},
            {f.singleColor(), 3, "Gold", QColor(0xD4, 0xAF, 0x37)},
        };
        for (const Case &c : cases) {
            if (c.line > 0)
                f.form->SelectLine(c.line);
            QCOMPARE(c.list->ColorName(), c.name);
            QVERIFY(c.list->ItemIndex() >= 0);
            QCOMPARE(c.list->CustomIndex(), c.list->count() - 1);
            if (c.name.startsWith(QLatin1Char('#')))
                QCOMPARE(c.list->ItemIndex(), c.list->CustomIndex() - 1);
            const QImage shown = c.list->grab().toImage();
            // The swatch is drawn at the left of the closed box, so x = 10 at mid-height lands on
            // it.
            QCOMPARE(shown.pixelColor(10, shown.height() / 2), c.swatch);
        }
        // Line 1's own colour is still offered after moving to a listed one; another replaces it.
        QCOMPARE(f.singleColor()->itemText(f.singleColor()->OwnColorIndex()), QStringLiteral("5649426"));
        answerColors({QColor(0x01, 0x02, 0x03)});
        MainWindowFixture::pick(f.singleColor(), f.singleColor()->CustomIndex());
        // Only one own-colour entry exists: the new colour takes the place of 5649426 instead of
        // adding a second entry.
        QCOMPARE(f.singleColor()->count(), ColorTableCount + MetalColorCount + 2);
        QCOMPARE(f.singleColor()->ColorName(), QStringLiteral("#010203"));
        // #010203 is stored as 0x00030201, with blue in the high byte.
        QCOMPARE(f.docLine(3).color, TColor(0x00030201));
    }

    // OK applies the look, both colours, the finish and the text's finish as one step, which one Undo takes back;
    // Cancel changes nothing, however much was chosen.
    void wreathDialogAppliesLookColoursAndFinishAsOneEdit()
    {
        QUndoStack *undo = f.form->UndoStack();
        auto *styleBox = f.child<TComboBox>(QStringLiteral("LeaveStyleComboBox"));
        f.edit(1)->setText(QStringLiteral("BEST FILM"));
        const int steps = undo->count();
        const QImage original = f.form->CaptureComposition();
        const QColor gold(0xD4, 0xAF, 0x37);
        // Index 7 is a row in the style list and is also the expected wreathStyle.
        constexpr int look = 7;

        // The Cancel pass runs first and must leave everything unchanged, so the OK pass starts
        // from the same state.
        for (const bool ok : {false, true}) {
            // The answers are consumed in click order: the wreath colour button takes gold, then
            // the paper button takes black.
            answerColors({gold, QColor(Qt::black)});
            bool answered = false;
            // The callback runs on the next modal TWreathDialog, which the WreathAction trigger
            // below opens.
            AnswerNextModal<TWreathDialog>([&](TWreathDialog *dialog) {
                answered = true;
                const QImage preview = dialog->PreviewLabel->pixmap().toImage();
                dialog->LookList->setCurrentRow(look);
                dialog->WreathColorButton->click();
                dialog->PaperColorButton->click();
                dialog->FinishComboBox->setCurrentIndex(int(WreathFinish::Bronze));
                // The preview and the thumbnails follow the choice: black paper.
                QVERIFY(dialog->PreviewLabel->pixmap().toImage() != preview);
                const QImage flatText = dialog->PreviewLabel->pixmap().toImage();
                QCOMPARE(dialog->TextFinishComboBox->currentIndex(), 0);
                dialog->TextFinishComboBox->setCurrentIndex(int(WreathFinish::Silver));
                QVERIFY(dialog->PreviewLabel->pixmap().toImage() != flatText);
                const QImage thumb
                    = dialog->LookList->item(look)->icon().pixmap(TWreathDialog::ThumbnailSize).toImage();
                // The look's thumbnail redraws on the chosen black paper, seen at its corner
                // pixel.
                QCOMPARE(thumb.pixelColor(1, 1), QColor(Qt::black));
                dialog->Buttons->button(ok ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel)->click();
            });
            f.action("WreathAction")->trigger();
            // Confirms that the callback ran, because otherwise its checks would never execute.
            QVERIFY(answered);
            // m_colorAsked is not cleared between passes, so two requests per pass gives 2 after
            // Cancel and 4 after OK.
            QCOMPARE(m_colorAsked.size(), ok ? 4 : 2);
            const Composition shown = f.form->ShownComposition();
            if (!ok) {
                QCOMPARE(undo->count(), steps);
                QCOMPARE(styleBox->ItemIndex(), 0);
                QVERIFY(shown.ownWreathColors());
                // Cancel leaves the rendered composition pixel for pixel as it was before.
                QCOMPARE(f.form->CaptureComposition(), original);
                continue;
            }
            QCOMPARE(undo->count(), steps + 1);
            // The one step carries the name "Wreath", so a single Undo reverts the look, colours
            // and both finishes.
            QCOMPARE(undo->undoText(), QStringLiteral("Wreath"));
            QCOMPARE(styleBox->ItemIndex(), look);
            QCOMPARE(shown.wreathStyle, look);
            QCOMPARE(shown.wreathColor, gold);
            QCOMPARE(shown.paperColor, QColor(Qt::black));
            QCOMPARE(shown.finish, WreathFinish::Bronze);
            QCOMPARE(shown.textFinish, WreathFinish::Silver);
            QCOMPARE(f.label(1)->TextFinish().finish, WreathFinish::Silver);
            QCOMPARE(f.label(1)->TextFinish().paper, QColor(Qt::black));
            // Master Color still names the lines' colour: the finish that draws them is named beside it.
            QVERIFY(finishLabel()->isVisible());
            QCOMPARE(finishLabel()->text(), WreathFinishTitle(WreathFinish::Silver));
        }

        // This single undo reverts the edit made by the OK pass.
        undo->undo();
        QCOMPARE(styleBox->ItemIndex(), 0);
        QVERIFY(f.form->ShownComposition().ownWreathColors());
        QCOMPARE(f.form->ShownComposition().textFinish, WreathFinish::Flat);
        QCOMPARE(f.label(1)->TextFinish().finish, WreathFinish::Flat);
        QCOMPARE(f.form->CaptureComposition(), original);
        // The finish label shows only while the text has a finish other than flat.
        QVERIFY(!finishLabel()->isVisible());
        undo->redo();
        QVERIFY(finishLabel()->isVisible());
        QCOMPARE(f.form->ShownComposition().finish, WreathFinish::Bronze);
        QCOMPARE(f.form->ShownComposition().textFinish, WreathFinish::Silver);

        // The project keeps the text's finish; a new composition is flat again, and opening the project brings it back.
        const QString project = f.dir->filePath(QStringLiteral("silver.cva"));
        f.form->SaveDocument(project);
        QFile saved(project);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        // The project stores finishes as numbers: Bronze was written as 3 and Silver as 2 here.
        QVERIFY(saved.readAll().contains("WreathFinish=3\r\nTextFinish=2\r\n"));
        f.form->NewActionExecute();
        QCOMPARE(f.form->ShownComposition().textFinish, WreathFinish::Flat);
        QCOMPARE(f.label(1)->TextFinish().finish, WreathFinish::Flat);
        QVERIFY(!finishLabel()->isVisible());
        f.form->OpenDocument(project);
        QCOMPARE(f.form->ShownComposition().textFinish, WreathFinish::Silver);
        QCOMPARE(finishLabel()->text(), WreathFinishTitle(WreathFinish::Silver));
        QCOMPARE(f.label(1)->TextFinish().finish, WreathFinish::Silver);
        // Opening the project also restores the look chosen in the dialog.
        QCOMPARE(styleBox->ItemIndex(), look);
    }

    // The style list's open list shows every look's picture beside its name, each row tall enough for it.
    void styleListShowsEachLooksThumbnail()
    {
        auto *styleBox = f.child<TComboBox>(QStringLiteral("LeaveStyleComboBox"));
        QAbstractItemView *view = styleBox->view();
        // Black on white and white on black: the row's picture shows the look's paper where its name would start.
        for (const auto &[row, darkPaper] : {std::pair {0, false}, std::pair {1, true}}) {
            const QModelIndex index = view->model()->index(row, 0);
            QStyleOptionViewItem option;
            option.initFrom(view);
            // The row is painted at the delegate's own size hint, which must allow room for the
            // thumbnail.
            option.rect = QRect(QPoint(0, 0), view->itemDelegate()->sizeHint(option, index));
            QVERIFY2(option.rect.height() >= 40, qPrintable(QString::number(option.rect.height())));
            QImage picture(option.rect.size(), QImage::Format_ARGB32);
            // Filling with white first means that pixels the delegate does not paint count as
            // light.
            picture.fill(Qt::white);
            {
                QPainter painter(&picture);
                view->itemDelegate()->paint(&painter, option, index);
            }
            int dark = 0, all = 0;
            // The sampled block is 46 × 20 = 920 pixels. Dark paper needs more than 690 of them
            // dark, and light paper fewer than 460.
            for (int y = 10; y < 30; ++y) {
                for (int x = 14; x < 60; ++x, ++all)
                    dark += qGray(picture.pixel(x, y)) < 128;
            }
            QVERIFY2(darkPaper ? dark > all * 3 / 4 : dark < all / 2, qPrintable(QString::number(dark)));
        }
    }

    // A finish code no finish has is drawn flat, and the dialog shows it as flat too.
    void wreathDialogShowsUnknownFinishesAsFlat()
    {
        const QString project = f.dir->filePath(QStringLiteral("odd-finish.cva"));
        f.form->SaveDocument(project);
        QFile file(project);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QByteArray text = file.readAll();
        file.close();
        // Writes finish codes that no finish has, placed directly after the section header.
        text.replace("[General]\r\n", "[General]\r\nWreathFinish=9\r\nTextFinish=-3\r\n");
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text);
        file.close();
        f.form->OpenDocument(project);
        QCOMPARE(f.form->ShownComposition().finish, WreathFinish::Flat);
        QCOMPARE(f.form->ShownComposition().textFinish, WreathFinish::Flat);
        QVERIFY(!finishLabel()->isVisible());
        bool answered = false;
        AnswerNextModal<TWreathDialog>([&](TWreathDialog *dialog) {
            // The callback must run before its checks on the combo boxes mean anything.
            answered = true;
            QCOMPARE(dialog->FinishComboBox->currentIndex(), int(WreathFinish::Flat));
            QCOMPARE(dialog->TextFinishComboBox->currentIndex(), int(WreathFinish::Flat));
            dialog->Buttons->button(QDialogButtonBox::Cancel)->click();
        });
        f.action("WreathAction")->trigger();
        QVERIFY(answered);
    }
};

QTEST_MAIN(MainColorsTest)
#include "test_main_colors.moc"

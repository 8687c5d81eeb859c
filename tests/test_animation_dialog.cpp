// The Export Animation dialog: its command, the preview that scrubs and plays, clips written through the file chooser
// with the name and the format agreeing, refusals that write nothing, Cancel while writing, and the settings section
// that remembers the choices.
#include "FileAnswers.h"
#include "MainWindowFixture.h"

#include "dialogs/AnimationExportDialog.h"
#include "model/IniFiles.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QMenu>
#include <QProgressDialog>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>

namespace {

// The chooser's order of the formats and backgrounds.
enum Format { ProRes, Vp9, H264, Sequence };
enum Background { Transparent, White, Black, Paper };

QImage shown(const AnimationExportDialog *dialog)
{
    return dialog->PreviewLabel->pixmap().toImage();
}

// A clip of a few frames at a small size.
void chooseSmallClip(AnimationExportDialog *dialog, int kind, int format)
{
    dialog->AnimationComboBox->setCurrentIndex(kind);
    dialog->DurationSpinBox->setValue(0.3);
    dialog->FpsSpinBox->setValue(10);
    dialog->LockCheckBox->setChecked(true);
    dialog->WidthSpinBox->setValue(40);
    dialog->FormatComboBox->setCurrentIndex(format);
}

} // namespace

class AnimationDialogTest : public QObject
{
    Q_OBJECT

private:
    MainWindowFixture f;

    void onDialog(const std::function<void(AnimationExportDialog *)> &act)
    {
        bool ran = false;
        AnswerNextModal<AnimationExportDialog>(
            [&](AnimationExportDialog *dialog) {
                act(dialog);
                ran = true;
                if (dialog->isVisible())
                    dialog->reject();
            },
            0);
        f.form->AnimationExportActionExecute();
        QVERIFY(ran);
    }

    // The clip's files, and any temporary file left of them.
    QStringList written() const
    {
        return QDir(f.dir->path()).entryList({QStringLiteral("*clip*")}, QDir::Files | QDir::Hidden);
    }

private Q_SLOTS:
    void init()
    {
        FileAnswers::ClearAnswers();
        f.open();
    }
    void cleanup()
    {
        f.close();
        FileAnswers::ClearAnswers();
    }

    void commandSitsBelowPrintExport()
    {
        QAction *action = f.action("AnimationExportAction");
        QCOMPARE(action->text(), QStringLiteral("Export Animation..."));
        QVERIFY(action->toolTip().contains(QLatin1String("clip")));
        const QList<QAction *> items = f.child<QMenu>(QStringLiteral("Tools1"))->actions();
        QCOMPARE(items.indexOf(action), items.indexOf(f.action("PrintExportAction")) + 1);
    }

    // The preview opens on the finished laurel; the slider shows any frame, and Play runs from the first to the last.
    void previewScrubsAndPlays()
    {
        onDialog([&](AnimationExportDialog *dialog) {
            dialog->AnimationComboBox->setCurrentIndex(int(AnimationKind::Grow));
            dialog->DurationSpinBox->setValue(1);
            dialog->FpsSpinBox->setValue(21);
            QCOMPARE(dialog->TimeSlider->maximum(), 20);
            QCOMPARE(dialog->previewFrame(), 20);
            const QImage last = shown(dialog);
            dialog->TimeSlider->setValue(0);
            const QImage first = shown(dialog);
            dialog->TimeSlider->setValue(10);
            QCOMPARE(dialog->TimeLabel->text(), QStringLiteral("0.48 s"));
            const QImage middle = shown(dialog);
            QVERIFY(first != middle && middle != last && first != last);
            // A new length keeps the moment: half way stays half way.
            dialog->DurationSpinBox->setValue(3);
            QCOMPARE(dialog->TimeSlider->maximum(), 62);
            QCOMPARE(dialog->previewFrame(), 31);

            dialog->DurationSpinBox->setValue(0.5);
            dialog->TimeSlider->setValue(10);
            dialog->PlayButton->click();
            QCOMPARE(dialog->previewFrame(), 0);
            QCOMPARE(dialog->PlayButton->text(), QStringLiteral("Pause"));
            QTRY_VERIFY(dialog->previewFrame() > 0);
            QTRY_COMPARE_WITH_TIMEOUT(dialog->PlayButton->text(), QStringLiteral("Play"), 20000);
            QCOMPARE(dialog->previewFrame(), 10);
            QCOMPARE(shown(dialog), last);
        });
    }

    // The typed name chooses the format, a PNG name gets its frame numbers and a bare name the format's extension;
    // what is written is a clip of that format, and the choices are remembered for the next opening.
    void savedClipsAgreeWithTheirNames_data()
    {
        QTest::addColumn<int>("format");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<int>("writtenFormat");
        QTest::addColumn<QByteArray>("magic");
        QTest::addColumn<int>("magicAt");
        QTest::newRow("PNG name") << int(ProRes) << "clip.png"
                                  << QStringList {"clip-001.png", "clip-002.png", "clip-003.png"} << int(Sequence)
                                  << QByteArray("\x89PNG") << 0;
        QTest::newRow("typed .mp4") << int(ProRes) << "clip.mp4" << QStringList {"clip.mp4"} << int(H264)
                                    << QByteArray("ftyp") << 4;
        QTest::newRow("bare name") << int(Vp9) << "clip" << QStringList {"clip.webm"} << int(Vp9)
                                   << QByteArray("\x1A\x45\xDF\xA3") << 0;
    }

    void savedClipsAgreeWithTheirNames()
    {
        QFETCH(int, format);
        QFETCH(QString, typed);
        QFETCH(QStringList, files);
        QFETCH(int, writtenFormat);
        QFETCH(QByteArray, magic);
        QFETCH(int, magicAt);
        onDialog([&](AnimationExportDialog *dialog) {
            chooseSmallClip(dialog, int(AnimationKind::Fade), format);
            QCOMPARE(dialog->HeightSpinBox->value(), 22);
            dialog->EasingComboBox->setCurrentIndex(int(AnimationEasing::Linear));
            dialog->BackgroundComboBox->setCurrentIndex(Transparent);
            FileAnswers::SetNextAnswer(f.dir->filePath(typed));
            dialog->SaveButton->click();
            QCOMPARE(dialog->result(), int(QDialog::Accepted));
        });
        QCOMPARE(written(), files);
        QFile file(f.dir->filePath(files.constFirst()));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.read(magicAt + magic.size()).mid(magicAt), magic);
        QCOMPARE(f.form->LastExportDir(), f.dir->path() + QLatin1Char('/'));

        // H.264 has no transparency: the clip is laid on the paper, and the dialog says so.
        const int background = writtenFormat == H264 ? Paper : Transparent;
        onDialog([&](AnimationExportDialog *dialog) {
            QCOMPARE(dialog->AnimationComboBox->currentIndex(), int(AnimationKind::Fade));
            QCOMPARE(dialog->DurationSpinBox->value(), 0.3);
            QCOMPARE(dialog->FpsSpinBox->value(), 10);
            QCOMPARE(dialog->EasingComboBox->currentIndex(), int(AnimationEasing::Linear));
            QCOMPARE(dialog->WidthSpinBox->value(), 40);
            QCOMPARE(dialog->HeightSpinBox->value(), 22);
            QCOMPARE(dialog->FormatComboBox->currentIndex(), writtenFormat);
            QCOMPARE(dialog->BackgroundComboBox->currentIndex(), background);
        });
    }

    // What cannot be written is explained in a message box; nothing is written and the dialog stays open.
    void refusalsWriteNothing_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("says");
        QTest::newRow("shine without metal") << int(AnimationKind::Shine) << QString() << "metal finish";
        QTest::newRow("bad placeholder") << int(AnimationKind::Grow) << "clip-{frame:0}.png"
                                         << "bad placeholder";
        QTest::newRow("sequence as MP4") << int(AnimationKind::Grow) << "clip-{frame}.mp4"
                                         << "must end in .png";
    }

    void refusalsWriteNothing()
    {
        QFETCH(int, kind);
        QFETCH(QString, typed);
        QFETCH(QString, says);
        onDialog([&](AnimationExportDialog *dialog) {
            chooseSmallClip(dialog, kind, ProRes);
            if (!typed.isEmpty())
                FileAnswers::SetNextAnswer(f.dir->filePath(typed));
            QString message;
            bool answered = false;
            MainWindowFixture::answerNextMessageBox(QMessageBox::Ok, &message, &answered);
            dialog->SaveButton->click();
            QTRY_VERIFY(answered);
            QVERIFY2(message.contains(says), qPrintable(message));
            QVERIFY(dialog->isVisible());
            QCOMPARE(FileAnswers::Requests().size(), typed.isEmpty() ? 0 : 1);
        });
        QVERIFY(written().isEmpty());
        QVERIFY(!EnvIniFile->SectionExists(QStringLiteral("AnimationExport")));
    }

    // The clip is written off the window's thread: the progress window's Cancel is answered while it runs, stops
    // it, and leaves no file; the dialog stays open.
    void cancelWhileWritingLeavesNothing()
    {
        onDialog([&](AnimationExportDialog *dialog) {
            chooseSmallClip(dialog, int(AnimationKind::Grow), ProRes);
            dialog->DurationSpinBox->setValue(AnimationOptions::MaxDuration);
            dialog->FpsSpinBox->setValue(AnimationOptions::MaxFps);
            bool cancelled = false;
            AnswerNextModal<QProgressDialog>([&](QProgressDialog *progress) {
                QCOMPARE(progress->objectName(), QStringLiteral("AnimationExportProgress"));
                progress->findChild<QPushButton *>()->click();
                cancelled = true;
            });
            FileAnswers::SetNextAnswer(f.dir->filePath(QStringLiteral("clip.mov")));
            dialog->SaveButton->click();
            QVERIFY(cancelled);
            QVERIFY(dialog->isVisible());
            QVERIFY(!QApplication::activeModalWidget() || QApplication::activeModalWidget() == dialog);
        });
        QVERIFY(written().isEmpty());
    }
};

QTEST_MAIN(AnimationDialogTest)
#include "test_animation_dialog.moc"

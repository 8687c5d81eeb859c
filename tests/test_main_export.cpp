// The export command: Preview around the capture, what the capture holds, and the folder of the last export.
#include "FileAnswers.h"
#include "MainWindowFixture.h"
#include "MetalInk.h"

#include "app/ImagePanel.h"
#include "controls/FileDialogs.h"
#include "dialogs/SaveImageUnit.h"
#include "dialogs/WreathDialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFrame>

#include <QPushButton>

class MainExportTest : public QObject
{
    Q_OBJECT

private:
    MainWindowFixture f;

    // Runs the export command; `whileOpen` acts on the export dialog once it is up and must close it.
    void exportWith(const std::function<void(TSaveImageForm *)> &whileOpen)
    {
        bool seen = false;
        AnswerNextModal<TSaveImageForm>([&](TSaveImageForm *dialog) {
            seen = true;
            whileOpen(dialog);
        });
        f.form->ExportImage();
        QVERIFY(seen);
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

    void previewIsRestoredAroundTheCapture_data()
    {
        QTest::addColumn<bool>("previewBefore");
        QTest::newRow("preview off") << false;
        QTest::newRow("preview on") << true;
    }

    void previewIsRestoredAroundTheCapture()
    {
        QFETCH(bool, previewBefore);
        if (previewBefore)
            f.action("PreviewAction")->trigger();
        const int line1 = f.label(1)->height();
        bool splitterShown = false;
        bool previewShown = false;
        QImage source;
        exportWith([&](TSaveImageForm *dialog) {
            // While the dialog is open the window shows the layout it had before.
            splitterShown = f.line(1)->Splitter->isVisible();
            previewShown = f.action("PreviewAction")->isChecked();
            source = dialog->SourceImage;
            dialog->reject();
        });
        QCOMPARE(previewShown, previewBefore);
        QCOMPARE(splitterShown, !previewBefore);
        QCOMPARE(f.action("PreviewAction")->isChecked(), previewBefore);
        QCOMPARE(f.label(1)->height(), line1);
        QCOMPARE(source.size(), QSize(800, 443));
        QCOMPARE(f.form->DocumentName(), QString());
    }

    // Above the picture's size the dialog says in one line that Export for Print and Web draws it sharp, and its
    // button opens that dialog; at the picture's size or below the dialog is as it always was.
    void largerSizeOffersTheSharpExport()
    {
        bool printOpened = false;
        exportWith([&](TSaveImageForm *dialog) {
            const QSize plain = dialog->size();
            auto *hint = dialog->findChild<QFrame *>(QStringLiteral("SharpHint"));
            QVERIFY(!hint || hint->isHidden());
            dialog->WidthSpinEdit->setFocus();
            MainWindowFixture::typeInto(dialog->WidthSpinEdit, QStringLiteral("1600"));
            hint = dialog->findChild<QFrame *>(QStringLiteral("SharpHint"));
            QVERIFY(hint && hint->isVisible());
            QVERIFY(dialog->height() > plain.height());
            QVERIFY(dialog->rect().contains(hint->geometry()));
            dialog->WidthSpinEdit->setFocus();
            MainWindowFixture::typeInto(dialog->WidthSpinEdit, QStringLiteral("400"));
            QVERIFY(hint->isHidden());
            QCOMPARE(dialog->size(), plain);
            MainWindowFixture::typeInto(dialog->WidthSpinEdit, QStringLiteral("4000"));
            QVERIFY(hint->isVisible());
            AnswerNextModal<QDialog>([&](QDialog *print) {
                printOpened = print->objectName() == QStringLiteral("PrintExportDialog")
                    || print->windowTitle() == QStringLiteral("Export for Print and Web");
                print->reject();
            });
            hint->findChild<QPushButton *>(QStringLiteral("SharpExportButton"))->click();
        });
        QTRY_VERIFY(printOpened);
    }

    void ctrlEWorksFromALineEdit()
    {
        f.form->FocusLineEdit(1);
        bool opened = false;
        QObject guard; // pending polls end with this test
        std::function<void()> poll = [&] {
            if (auto *dialog = qobject_cast<TSaveImageForm *>(QApplication::activeModalWidget())) {
                opened = true;
                dialog->reject();
                return;
            }
            QTimer::singleShot(10, &guard, poll);
        };
        QTimer::singleShot(0, &guard, poll);
        QTest::keyClick(f.edit(1), Qt::Key_E, Qt::ControlModifier);
        QVERIFY(opened);
    }

    void captureShowsThePreviewWithoutSplitters_data()
    {
        QTest::addColumn<int>("textFinish");
        QTest::newRow("flat text") << int(WreathFinish::Flat);
        QTest::newRow("gold text") << int(WreathFinish::Gold);
    }

    // The canvas and the capture agree, in flat text and in a metal (chosen in the Wreath dialog), which shows its
    // light and dark bands where flat text is one colour.
    void captureShowsThePreviewWithoutSplitters()
    {
        QFETCH(int, textFinish);
        f.edit(1)->setText(QStringLiteral("BEST FILM"));
        if (textFinish != int(WreathFinish::Flat)) {
            AnswerNextModal<TWreathDialog>([&](TWreathDialog *dialog) {
                dialog->TextFinishComboBox->setCurrentIndex(textFinish);
                dialog->Buttons->button(QDialogButtonBox::Ok)->click();
            });
            f.action("WreathAction")->trigger();
            QCOMPARE(f.form->ShownComposition().textFinish, WreathFinish(textFinish));
        }
        f.action("PreviewAction")->trigger();
        auto *panel = f.child<TImagePanel>(QStringLiteral("ImagePanel"));
        QImage panelImage(panel->size(), QImage::Format_RGB32);
        panel->render(&panelImage);
        const QImage capture = f.form->CaptureComposition();
        f.action("PreviewAction")->trigger();

        QCOMPARE(capture.size(), QSize(800, 443));
        // The capture starts at the wreath's second column and row (panel pixel 2, 2).
        QCOMPARE(capture.pixel(0, 0), panelImage.pixel(2, 2));
        // Everywhere else it is the preview, shifted by at most the one duplicated column and row.
        int mismatches = 0;
        for (int y = 0; y < 443; ++y) {
            for (int x = 0; x < 800; ++x) {
                const QRgb pixel = capture.pixel(x, y);
                const int px = x + 2, py = y + 2;
                bool found = false;
                for (int dy = -1; dy <= 0 && !found; ++dy)
                    for (int dx = -1; dx <= 0 && !found; ++dx)
                        found = panelImage.pixel(qMin(px + dx, 801), qMin(py + dy, 444)) == pixel;
                mismatches += !found;
            }
        }
        QCOMPARE(mismatches, 0);
        // The first line, between the branches.
        const QRect band = f.label(1)->geometry().translated(-2, -2);
        const int spread = inkLightnessSpread(capture.copy(QRect(200, band.top(), 400, band.height())), Qt::white);
        if (textFinish == int(WreathFinish::Flat))
            QVERIFY2(spread < 10, qPrintable(QString::number(spread)));
        else
            QVERIFY2(spread > 30, qPrintable(QString::number(spread)));
        // No grey splitter bar: where the first splitter lies while editing, the capture shows the white wreath.
        const int splitterTop = f.line(1)->Splitter->y();
        for (int row = splitterTop; row < splitterTop + 3; ++row)
            QCOMPARE(QColor(capture.pixel(400, row - 2)), QColor(Qt::white));
    }

    void captureIsTheWreathPicture()
    {
        const QImage capture = f.form->CaptureComposition();
        const QImage wreath = QImage(QStringLiteral(":/wreath/wreath1.jpg")).convertToFormat(QImage::Format_RGB32);
        QCOMPARE(capture.pixel(0, 0), wreath.pixel(1, 1));
        QCOMPARE(capture.pixel(799, 442), wreath.pixel(799, 442));
    }

    void lastExportFolder()
    {
        QCOMPARE(f.form->LastExportDir(), QString());
        QString handedIn = QStringLiteral("unset");
        exportWith([&](TSaveImageForm *dialog) {
            handedIn = dialog->LastDir;
            dialog->reject();
        });
        QCOMPARE(handedIn, QString());
        QCOMPARE(f.form->LastExportDir(), QString());

        const QString target = f.dir->filePath(QStringLiteral("out/laurel.jpg"));
        QVERIFY(QDir().mkpath(f.dir->filePath(QStringLiteral("out"))));
        FileAnswers::SetNextAnswer(target);
        exportWith([&](TSaveImageForm *dialog) { dialog->SaveButton->click(); });
        QVERIFY(QFile::exists(target));
        const QString folder = f.dir->filePath(QStringLiteral("out")) + QLatin1Char('/');
        QCOMPARE(f.form->LastExportDir(), folder);

        exportWith([&](TSaveImageForm *dialog) {
            handedIn = dialog->LastDir;
            dialog->reject();
        });
        QCOMPARE(handedIn, folder);
        QCOMPARE(f.form->LastExportDir(), folder);
    }
};

QTEST_MAIN(MainExportTest)
#include "test_main_export.moc"

/*
 * Tests the Save Image dialog end to end: its defaults, tab order, locked width and height
 * arithmetic, field corrections, the chosen image type's option panel, the file chooser's folder
 * and filter, and the file that Save writes. init installs message boxes, file-chooser answers the
 * test queues in place of the user, a new temporary folder, default EnvOptions, a ModalWatcher on
 * the whole application and a new form whose source picture comes from composition. A typical test
 * sets fields, calls showActive, queues a file name, presses Save or Enter, and then checks the
 * dialog's result, LastDir, any recorded boxes and status windows, and the written file's header
 * and size. FirstRowsWatcher and inkPixels check that the progress window was drawn before the
 * resizing work began.
 */
#include "FileAnswers.h"
#include "controls/CheckBox.h"
#include "controls/ComboBox.h"
#include "controls/FileDialogs.h"
#include "controls/MessageBoxes.h"
#include "controls/SpinEdit.h"
#include "dialogs/SaveImageUnit.h"
#include "dialogs/StatusWindowUnit.h"
#include "export/ExportPipeline.h"
#include "model/CorvantaType.h"

#include <QFrame>
#include <QImageReader>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QWindow>
#include <QtTest>

namespace {

// Answers every message box with OK and notes the progress windows, as they appear. The progress window paints
// itself through the event loop before the work starts, so a singleShot queued before Save would fire too early to
// answer an error report that follows; reacting to the box's own Show event does not depend on that.
class ModalWatcher : public QObject
{
public:
    // The text and object name of each message box as it is shown, in order, so tests can tell an
    // ErrorMessageBox from an ErrorReportBox.
    QStringList messages;
    QStringList messageBoxNames;
    // The caption and message of each status window as it is shown. An empty list means no
    // progress window appeared.
    QStringList statusCaptions;
    QStringList statusMessages;

protected:
    // Only Show events are looked at, and false is always returned so every event still reaches
    // its target. The OK click is posted with a zero-delay timer so it runs after the box's Show
    // has been handled. The QPointer skips the click if the box has already been deleted by then.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::Show)
            return false;
        if (auto *box = qobject_cast<QMessageBox *>(watched)) {
            messages << box->text();
            messageBoxNames << box->objectName();
            const QPointer<QMessageBox> guard(box);
            QTimer::singleShot(0, this, [guard] {
                if (guard)
                    guard->button(QMessageBox::Ok)->click();
            });
        } else if (auto *status = qobject_cast<TStatusWindowForm *>(watched)) {
            statusCaptions << status->windowTitle();
            statusMessages << status->MessageLabel->text();
        }
        return false;
    }
};

// Looks at a progress window the moment its bar first moves, when the first rows have come out of the resampler:
// whatever the screen shows of the window then was painted before the work began, as only the bar is repainted
// while it runs.
class FirstRowsWatcher : public QObject
{
public:
    // seen stays true after the first bar movement, so later movements change nothing and paint
    // counting stops. exposed records whether the native window was exposed at that moment.
    bool seen = false;
    bool exposed = false;
    // Paint events that reach the filter from a label or a progress bar before the bar first
    // moves.
    int messagePaints = 0;
    int barPaints = 0;
    // Geometry of the message label and the bar in window coordinates, used to cut the same
    // regions out of both images.
    QRect messageRect;
    QRect barRect;
    QImage onScreen;
    QImage rendered;

protected:
    // When a status window is shown, the watcher filters its label and bar as well, which lets it
    // count their paints, and it calls look on the bar's first value change.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show) {
            if (auto *status = qobject_cast<TStatusWindowForm *>(watched)) {
                status->MessageLabel->installEventFilter(this);
                status->ProgressBar->installEventFilter(this);
                connect(status->ProgressBar, &QProgressBar::valueChanged, this, [this, status] { look(status); });
            }
        } else if (event->type() == QEvent::Paint && !seen) {
            if (qobject_cast<QLabel *>(watched))
                ++messagePaints;
            else if (qobject_cast<QProgressBar *>(watched))
                ++barPaints;
        }
        return false;
    }

private:
    // Runs once, for the first progress value only. The screen grab shows what had been drawn up
    // to then, and grab renders the window again for comparison.
    void look(TStatusWindowForm *status)
    {
        if (seen)
            return;
        seen = true;
        exposed = status->windowHandle() && status->windowHandle()->isExposed();
        messageRect = status->MessageLabel->geometry();
        barRect = status->ProgressBar->geometry();
        // The screen's copy of the window, and the window drawn afresh for comparison.
        onScreen = status->screen()->grabWindow(status->winId()).toImage().convertToFormat(QImage::Format_RGB32);
        rendered = status->grab().toImage().convertToFormat(QImage::Format_RGB32);
    }
};

// How many pixels of a part of a picture differ from its top left pixel.
int inkPixels(const QImage &image, const QRect &rect)
{
    // The top left pixel counts as background, and QRect's bottom and right are inclusive, so
    // every pixel of the rect is checked. A rect of one colour gives 0.
    const QRgb paper = image.pixel(rect.topLeft());
    int count = 0;
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x)
            count += image.pixel(x, y) != paper;
    return count;
}

// The control behind the focus: a spin field's inner editor stands for the field.
QWidget *focusedControl()
{
    // When a TSpinEdit's inner editor has focus, the spin itself is returned. This lets tests
    // compare the focus with the form's WidthSpinEdit and similar fields.
    QWidget *focus = QApplication::focusWidget();
    if (focus && qobject_cast<TSpinEdit *>(focus->parentWidget()))
        return focus->parentWidget();
    return focus;
}

// The picture is deterministic so that an export of it can be compared byte for byte with a
// reference encoded from a second call. The pixel at (300, 10) is rgb(44, 10, 54).
QImage composition()
{
    QImage image(CompositionWidth, CompositionHeight, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgb(x % 256, y % 256, (x + y) % 256));
    return image;
}

// Gives -1 for an unreadable file, a file shorter than 30 bytes, or one not starting with "BM".
// Otherwise it reads the little-endian 16-bit bits-per-pixel field at offset 28 of a BMP header.
int bmpBitsPerPixel(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray header = file.read(30);
    if (header.size() < 30 || !header.startsWith("BM"))
        return -1;
    return uchar(header[28]) | (uchar(header[29]) << 8);
}

} // namespace

class ExportDialogTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void opensWithDefaults();
    void tabOrder();
    void lockArithmeticRoundsHalfToEven_data();
    void lockArithmeticRoundsHalfToEven();
    void typingInSizeFields_data();
    void typingInSizeFields();
    void switchingLockOnAdjustsNothing();
    void optionPanelFollowsImageType_data();
    void optionPanelFollowsImageType();
    void cancelledFileDialogKeepsDialogOpen_data();
    void cancelledFileDialogKeepsDialogOpen();
    void initialFolder_data();
    void initialFolder();
    void saveWritesFileAndCloses_data();
    void saveWritesFileAndCloses();
    void progressWindowOnlyWhenResizing_data();
    void progressWindowOnlyWhenResizing();
    void failedWriteKeepsDialogOpen_data();
    void failedWriteKeepsDialogOpen();
    void enterSavesWithSizeBroughtIntoRange_data();
    void enterSavesWithSizeBroughtIntoRange();
    void closingWritesNothing_data();
    void closingWritesNothing();
    void typedQualityOutlivesLosingTheWindow();
    void qualityAsTypedWhenSaving_data();
    void qualityAsTypedWhenSaving();
    void statusWindowShowsStatusAndProgress();
    void progressWindowPaintedBeforeTheWork();

private:
    void showActive();
    void typeInto(TSpinEdit *field, const QString &text);
    void setSize(int width, int height);
    QString resolve(const QString &token) const;

    // Created in init and deleted in cleanup, so each test gets a new folder, form and watcher.
    QTemporaryDir *m_dir = nullptr;
    TSaveImageForm *m_form = nullptr;
    ModalWatcher *m_watcher = nullptr;
};

// The watcher is installed before the form exists so that no box or status window of the test is
// missed. EnvOptions is reset so that a DefaultPath set by another test cannot steer the file
// chooser.
void ExportDialogTest::init()
{
    // As the program does at start-up: its messages are boxes.
    InstallMessageBoxes();
    FileAnswers::Install(); // the test answers the file choosers
    m_dir = new QTemporaryDir;
    QVERIFY(m_dir->isValid());
    EnvOptions = TEnvOptions();
    FileAnswers::ClearAnswers();
    m_watcher = new ModalWatcher;
    qApp->installEventFilter(m_watcher);
    m_form = new TSaveImageForm;
    m_form->SourceImage = composition();
}

// The form is deleted first, while the watcher is still installed, and EnvOptions is reset again
// so the next test starts from defaults.
void ExportDialogTest::cleanup()
{
    delete m_form;
    m_form = nullptr;
    qApp->removeEventFilter(m_watcher);
    delete m_watcher;
    m_watcher = nullptr;
    delete m_dir;
    m_dir = nullptr;
    FileAnswers::ClearAnswers();
    EnvOptions = TEnvOptions();
}

// Key clicks and focus changes in the tests need the dialog to be the active window.
void ExportDialogTest::showActive()
{
    m_form->show();
    QVERIFY(QTest::qWaitForWindowActive(m_form));
}

// The field's text is selected so that typing replaces it. An empty text is typed as one
// Backspace, which deletes the selection. Keys go to the focus widget, which is the spin's inner
// editor.
void ExportDialogTest::typeInto(TSpinEdit *field, const QString &text)
{
    field->setFocus();
    QVERIFY(field->hasFocus());
    field->selectAll();
    if (text.isEmpty())
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backspace);
    else
        QTest::keyClicks(QApplication::focusWidget(), text);
}

// The lock is turned off first, otherwise setting the width would recompute the height.
void ExportDialogTest::setSize(int width, int height)
{
    m_form->AspectRatioCheckBox->SetChecked(false);
    m_form->WidthSpinEdit->SetValue(width);
    m_form->HeightSpinEdit->SetValue(height);
}

// A token starting with a space, such as the blank row's "   ", is kept as it is instead of
// becoming a path inside the temporary folder.
QString ExportDialogTest::resolve(const QString &token) const
{
    // Table rows name folders relative to the test's temporary folder; "" stays empty.
    return token.isEmpty() || token.startsWith(QLatin1Char(' ')) ? token : m_dir->filePath(token);
}

void ExportDialogTest::opensWithDefaults()
{
    showActive();
    QCOMPARE(m_form->windowTitle(), QStringLiteral("Save Image"));
    QCOMPARE(m_form->size(), QSize(366, 391));
    QCOMPARE(focusedControl(), m_form->AspectRatioCheckBox);
    QVERIFY(m_form->AspectRatioCheckBox->Checked());
    QCOMPARE(m_form->WidthSpinEdit->Text(), QStringLiteral("800"));
    QCOMPARE(m_form->HeightSpinEdit->Text(), QStringLiteral("443"));
    QCOMPARE(m_form->ImageTypeComboBox->ItemIndex(), 0);
    QCOMPARE(m_form->JpegQualitySpinEdit->Text(), QStringLiteral("100"));
    QCOMPARE(m_form->BitmapFormatComboBox->Text(), QStringLiteral("24 Bit "));
    QVERIFY(!m_form->TransparentCheckBox->Checked());
    QVERIFY(m_form->JPegPanel->isVisible());
    QVERIFY(!m_form->BMPPanel->isVisible());
    QVERIFY(!m_form->GIFPanel->isVisible());
    QVERIFY(m_form->SaveButton->isDefault());
}

// Starting from the aspect-ratio check box, where the dialog opens, each Tab must reach the next
// control, and the last Tab wraps back to the check box.
void ExportDialogTest::tabOrder()
{
    showActive();
    const QList<QWidget *> expected {m_form->WidthSpinEdit, m_form->HeightSpinEdit, m_form->ImageTypeComboBox,
        m_form->JpegQualitySpinEdit, m_form->SaveButton, m_form->CancelButton, m_form->AspectRatioCheckBox};
    for (QWidget *next : expected) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(focusedControl(), next);
    }
}

// The proportion is that of 800 x 443, and exact halves round to the even neighbour: 400 x 443 /
// 800 = 221.5 gives 222, and 1200 gives 664.5, which rounds to 664. From a height, 5538 gives
// 10001 with no cap, and the largest int stays the largest int.
void ExportDialogTest::lockArithmeticRoundsHalfToEven_data()
{
    QTest::addColumn<bool>("fromWidth");
    QTest::addColumn<int>("given");
    QTest::addColumn<int>("expected");

    QTest::newRow("400 -> 221.5 -> 222") << true << 400 << 222;
    QTest::newRow("1200 -> 664.5 -> 664") << true << 1200 << 664;
    QTest::newRow("2000 -> 1107.5 -> 1108") << true << 2000 << 1108;
    QTest::newRow("2800 -> 1550.5 -> 1550") << true << 2800 << 1550;
    QTest::newRow("1 -> 0.55 -> 1") << true << 1 << 1;
    QTest::newRow("9999 -> 5536.9 -> 5537") << true << 9999 << 5537;
    QTest::newRow("height 100 -> 180.6 -> 181") << false << 100 << 181;
    QTest::newRow("height 5538 -> 10001") << false << 5538 << 10001;
    QTest::newRow("huge typed height stays an int")
        << false << std::numeric_limits<int>::max() << std::numeric_limits<int>::max();
}

void ExportDialogTest::lockArithmeticRoundsHalfToEven()
{
    QFETCH(bool, fromWidth);
    QFETCH(int, given);
    QFETCH(int, expected);
    QCOMPARE(fromWidth ? HeightForWidth(given) : WidthForHeight(given), expected);
}

// leave presses Tab after typing. width and height are the fields' texts afterwards, and message
// is the single error box expected, if any. With the lock on, width 12000 is refused with a
// message and becomes 9999, with height 5537. With the lock off the 12000 stays until the field is
// left.
void ExportDialogTest::typingInSizeFields_data()
{
    QTest::addColumn<bool>("locked");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("leave");
    QTest::addColumn<QString>("width");
    QTest::addColumn<QString>("height");
    QTest::addColumn<QString>("message");

    const QString w = QStringLiteral("WidthSpinEdit");
    const QString h = QStringLiteral("HeightSpinEdit");
    QTest::newRow("width 1200: height 664, not 665") << true << w << "1200" << false << "1200"
                                                     << "664"
                                                     << "";
    QTest::newRow("width 400: height 222") << true << w << "400" << false << "400"
                                           << "222"
                                           << "";
    QTest::newRow("width 800: height 443") << true << w << "800" << false << "800"
                                           << "443"
                                           << "";
    QTest::newRow("height 100: width 181") << true << h << "100" << false << "181"
                                           << "100"
                                           << "";
    QTest::newRow("width emptied reads as 1") << true << w << "" << false << ""
                                              << "1"
                                              << "";
    QTest::newRow("width 12000 refused") << true << w << "12000" << false << "9999"
                                         << "5537"
                                         << "Width value cannot exceed 9999";
    QTest::newRow("height 12000 refused") << true << h << "12000" << false << "9999"
                                          << "9999"
                                          << "Height value cannot exceed 9999";
    QTest::newRow("height 5538 caps width silently") << true << h << "5538" << false << "9999"
                                                     << "5538"
                                                     << "";
    QTest::newRow("height 9999: width 9999") << true << h << "9999" << false << "9999"
                                             << "9999"
                                             << "";
    QTest::newRow("lock off: no coupling") << false << w << "1200" << false << "1200"
                                           << "443"
                                           << "";
    QTest::newRow("lock off: 12000 kept while typing") << false << w << "12000" << false << "12000"
                                                       << "443"
                                                       << "";
    QTest::newRow("lock off: 12000 corrected on leaving") << false << w << "12000" << true << "9999"
                                                          << "443"
                                                          << "";
    QTest::newRow("lock off: height 0 corrected on leaving") << false << h << "0" << true << "800"
                                                             << "1"
                                                             << "";
}

// Any expected message must come from a box named ErrorMessageBox.
void ExportDialogTest::typingInSizeFields()
{
    QFETCH(bool, locked);
    QFETCH(QString, field);
    QFETCH(QString, typed);
    QFETCH(bool, leave);
    QFETCH(QString, width);
    QFETCH(QString, height);
    QFETCH(QString, message);

    showActive();
    m_form->AspectRatioCheckBox->SetChecked(locked);
    typeInto(m_form->findChild<TSpinEdit *>(field), typed);
    if (leave)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);

    QCOMPARE(m_form->WidthSpinEdit->Text(), width);
    QCOMPARE(m_form->HeightSpinEdit->Text(), height);
    QCOMPARE(m_watcher->messages, message.isEmpty() ? QStringList() : QStringList {message});
    if (!message.isEmpty())
        QCOMPARE(m_watcher->messageBoxNames, QStringList {QStringLiteral("ErrorMessageBox")});
}

// Turning the lock on leaves 1000 x 443 as it is. The next width edit couples again: 1600 x 443 /
// 800 = 886.
void ExportDialogTest::switchingLockOnAdjustsNothing()
{
    showActive();
    m_form->AspectRatioCheckBox->SetChecked(false);
    typeInto(m_form->WidthSpinEdit, QStringLiteral("1000"));
    QTest::mouseClick(m_form->AspectRatioCheckBox, Qt::LeftButton);
    QVERIFY(m_form->AspectRatioCheckBox->Checked());
    QCOMPARE(m_form->WidthSpinEdit->Text(), QStringLiteral("1000"));
    QCOMPARE(m_form->HeightSpinEdit->Text(), QStringLiteral("443"));

    // The next edit applies the proportion again.
    typeInto(m_form->WidthSpinEdit, QStringLiteral("1600"));
    QCOMPARE(m_form->HeightSpinEdit->Text(), QStringLiteral("886"));
}

// downPresses of -1 means End and then Up, which moves from the last entry back to the middle one.
void ExportDialogTest::optionPanelFollowsImageType_data()
{
    QTest::addColumn<int>("downPresses");
    QTest::addColumn<QString>("visiblePanel");

    QTest::newRow("JPEG (JPG)") << 0 << QStringLiteral("JPegPanel");
    QTest::newRow("Bitmap (BMP)") << 1 << QStringLiteral("BMPPanel");
    QTest::newRow("Graphics Interchange Format (GIF )") << 2 << QStringLiteral("GIFPanel");
    QTest::newRow("GIF, then back up to BMP") << -1 << QStringLiteral("BMPPanel");
}

// Exactly one of the three panels must be visible after the key presses.
void ExportDialogTest::optionPanelFollowsImageType()
{
    QFETCH(int, downPresses);
    QFETCH(QString, visiblePanel);

    showActive();
    m_form->ImageTypeComboBox->setFocus();
    if (downPresses < 0) {
        QTest::keyClick(m_form->ImageTypeComboBox, Qt::Key_End);
        QTest::keyClick(m_form->ImageTypeComboBox, Qt::Key_Up);
    }
    for (int i = 0; i < downPresses; ++i)
        QTest::keyClick(m_form->ImageTypeComboBox, Qt::Key_Down);

    for (const char *panel : {"JPegPanel", "BMPPanel", "GIFPanel"}) {
        const bool expected = visiblePanel == QLatin1String(panel);
        QVERIFY2(m_form->findChild<QFrame *>(QLatin1String(panel))->isVisible() == expected, panel);
    }
}

void ExportDialogTest::cancelledFileDialogKeepsDialogOpen_data()
{
    QTest::addColumn<int>("imageType");
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("defaultExt");

    // Each type's filter and default extension, as the chooser request must carry them.
    QTest::newRow("JPEG") << 0 << QStringLiteral("JPEG|*.JPG, *.JPEG") << QStringLiteral("jpg");
    QTest::newRow("BMP") << 1 << QStringLiteral("Bitmap|*.BMP") << QStringLiteral("bmp");
    QTest::newRow("GIF") << 2 << QStringLiteral("Graphics Interchange Format|*.GIF") << QStringLiteral("gif");
}

// Each empty answer stands for a cancelled chooser, one per Save click. The dialog must stay open
// with result 0, keep LastDir, show no message and write nothing, and both requests must be the
// same.
void ExportDialogTest::cancelledFileDialogKeepsDialogOpen()
{
    QFETCH(int, imageType);
    QFETCH(QString, filter);
    QFETCH(QString, defaultExt);

    m_form->LastDir = QStringLiteral("/previous/");
    m_form->ImageTypeComboBox->SetItemIndex(imageType);
    showActive();
    FileAnswers::SetNextAnswer(QString());
    FileAnswers::SetNextAnswer(QString());
    QTest::mouseClick(m_form->SaveButton, Qt::LeftButton);
    QTest::mouseClick(m_form->SaveButton, Qt::LeftButton);

    QVERIFY(m_form->isVisible());
    QCOMPARE(m_form->result(), 0);
    QCOMPARE(m_form->LastDir, QStringLiteral("/previous/"));
    QVERIFY(m_watcher->messages.isEmpty());
    QVERIFY(QDir(m_dir->path()).isEmpty());
    // Save after a cancel asks again, the same way.
    const QList<TFileDialogRequest> requests = FileAnswers::Requests();
    QCOMPARE(requests.size(), 2);
    for (const TFileDialogRequest &request : requests) {
        QCOMPARE(request.kind, TFileDialogRequest::Save);
        QCOMPARE(request.filter, filter);
        QCOMPARE(request.defaultExt, defaultExt);
    }
}

// A default folder that exists wins. Otherwise the last export's folder is used if it exists, and
// otherwise the initial folder is empty. Only "default" and "last" are created; "missing" never
// exists.
void ExportDialogTest::initialFolder_data()
{
    QTest::addColumn<QString>("defaultPath");
    QTest::addColumn<QString>("lastDir");
    QTest::addColumn<QString>("expected");

    QTest::newRow("default folder wins") << "default"
                                         << "last"
                                         << "default";
    QTest::newRow("missing default: last export's folder") << "missing"
                                                           << "last"
                                                           << "last";
    QTest::newRow("blank default: last export's folder") << "   "
                                                         << "last"
                                                         << "last";
    QTest::newRow("empty default: last export's folder") << ""
                                                         << "last"
                                                         << "last";
    QTest::newRow("neither exists: unset") << "missing"
                                           << "missing"
                                           << "";
    QTest::newRow("both empty: unset") << ""
                                       << ""
                                       << "";
}

// The chooser is cancelled, so only the initial folder of the one request is checked.
void ExportDialogTest::initialFolder()
{
    QFETCH(QString, defaultPath);
    QFETCH(QString, lastDir);
    QFETCH(QString, expected);
    QVERIFY(QDir(m_dir->path()).mkdir(QStringLiteral("default")));
    QVERIFY(QDir(m_dir->path()).mkdir(QStringLiteral("last")));

    EnvOptions.DefaultPath = resolve(defaultPath);
    m_form->LastDir = resolve(lastDir);
    showActive();
    FileAnswers::SetNextAnswer(QString());
    QTest::mouseClick(m_form->SaveButton, Qt::LeftButton);

    QCOMPARE(FileAnswers::Requests().size(), 1);
    QCOMPARE(FileAnswers::Requests()[0].initialDir, resolve(expected));
}

void ExportDialogTest::saveWritesFileAndCloses_data()
{
    QTest::addColumn<int>("imageType");
    QTest::addColumn<int>("bitmapFormat");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QByteArray>("magic");
    QTest::addColumn<int>("bmpBits");

    // bitmapFormat 0 to 3 are expected to give 1, 4, 8 and 24 bits per pixel. magic is the file's
    // first bytes, and a bmpBits of 0 skips the header check.
    QTest::newRow("JPEG 800 x 443") << 0 << 3 << QSize(800, 443) << QByteArray("\xFF\xD8") << 0;
    QTest::newRow("BMP Black & White") << 1 << 0 << QSize(800, 443) << QByteArray("BM") << 1;
    QTest::newRow("BMP 16 Color") << 1 << 1 << QSize(800, 443) << QByteArray("BM") << 4;
    QTest::newRow("BMP 256 Color") << 1 << 2 << QSize(800, 443) << QByteArray("BM") << 8;
    QTest::newRow("BMP 24 Bit, resized") << 1 << 3 << QSize(400, 222) << QByteArray("BM") << 24;
    QTest::newRow("GIF, resized") << 2 << 3 << QSize(801, 443) << QByteArray("GIF87a") << 0;
}

// The file name has no image extension, so the format written must follow the image type chosen.
// LastDir becomes the chosen file's folder with a trailing slash.
void ExportDialogTest::saveWritesFileAndCloses()
{
    QFETCH(int, imageType);
    QFETCH(int, bitmapFormat);
    QFETCH(QSize, size);
    QFETCH(QByteArray, magic);
    QFETCH(int, bmpBits);

    m_form->LastDir = QStringLiteral("/previous/");
    m_form->ImageTypeComboBox->SetItemIndex(imageType);
    m_form->BitmapFormatComboBox->SetItemIndex(bitmapFormat);
    setSize(size.width(), size.height());
    showActive();
    const QString fileName = m_dir->filePath(QStringLiteral("laurel.out"));
    FileAnswers::SetNextAnswer(fileName);
    QTest::mouseClick(m_form->SaveButton, Qt::LeftButton);

    QVERIFY2(m_watcher->messages.isEmpty(), qPrintable(m_watcher->messages.join(QLatin1Char('\n'))));
    QCOMPARE(m_form->result(), int(QDialog::Accepted));
    QVERIFY(!m_form->isVisible());
    QCOMPARE(m_form->LastDir, m_dir->path() + QLatin1Char('/'));
    QCOMPARE(m_form->ImageType(), imageType);
    QFile file(fileName);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.read(magic.size()), magic);
    QCOMPARE(QImageReader(fileName).size(), size);
    if (bmpBits)
        QCOMPARE(bmpBitsPerPixel(fileName), bmpBits);
}

// Only a size other than 800 x 443 makes the progress window appear. Afterwards no status window
// may be left as a child of the form.
void ExportDialogTest::progressWindowOnlyWhenResizing_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("expectWindow");

    QTest::newRow("800 x 443: written as captured") << QSize(800, 443) << false;
    QTest::newRow("801 x 443: resized") << QSize(801, 443) << true;
    QTest::newRow("800 x 444: resized") << QSize(800, 444) << true;
}

void ExportDialogTest::progressWindowOnlyWhenResizing()
{
    QFETCH(QSize, size);
    QFETCH(bool, expectWindow);

    setSize(size.width(), size.height());
    showActive();
    FileAnswers::SetNextAnswer(m_dir->filePath(QStringLiteral("laurel.jpg")));
    QTest::mouseClick(m_form->SaveButton, Qt::LeftButton);

    QCOMPARE(m_form->result(), int(QDialog::Accepted));
    if (expectWindow) {
        QCOMPARE(m_watcher->statusCaptions, QStringList {QStringLiteral("Processing Image")});
        QCOMPARE(m_watcher->statusMessages, QStringList {QStringLiteral("Resizing image...please wait.")});
    } else {
        QVERIFY(m_watcher->statusCaptions.isEmpty());
    }
    QVERIFY(m_form->findChildren<TStatusWindowForm *>().isEmpty());
}

// "taken.jpg" is made a folder before Save, and "missing" never exists, so both targets fail to be
// written; 801 covers the failure with resizing as well.
void ExportDialogTest::failedWriteKeepsDialogOpen_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<int>("width");

    QTest::newRow("folder does not exist") << QStringLiteral("missing/laurel.jpg") << 800;
    QTest::newRow("folder does not exist, resized") << QStringLiteral("missing/laurel.jpg") << 801;
    QTest::newRow("target is a folder") << QStringLiteral("taken.jpg") << 800;
}

// A failure shows one ErrorReportBox, keeps the dialog open with result 0 and LastDir unchanged,
// leaves no status window, and writes nothing anywhere, not even inside the folder named
// taken.jpg.
void ExportDialogTest::failedWriteKeepsDialogOpen()
{
    QFETCH(QString, target);
    QFETCH(int, width);
    QVERIFY(QDir(m_dir->path()).mkdir(QStringLiteral("taken.jpg")));

    m_form->LastDir = QStringLiteral("/previous/");
    setSize(width, 443);
    showActive();
    FileAnswers::SetNextAnswer(m_dir->filePath(target));
    QTest::mouseClick(m_form->SaveButton, Qt::LeftButton);

    QCOMPARE(m_watcher->messageBoxNames, QStringList {QStringLiteral("ErrorReportBox")});
    QVERIFY(!m_watcher->messages.constFirst().isEmpty());
    QVERIFY(m_form->isVisible());
    QCOMPARE(m_form->result(), 0);
    QCOMPARE(m_form->LastDir, QStringLiteral("/previous/"));
    QVERIFY(m_form->findChildren<TStatusWindowForm *>().isEmpty());
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
        QStringList {QStringLiteral("taken.jpg")});
    QVERIFY(QDir(m_dir->filePath(QStringLiteral("taken.jpg"))).isEmpty());

    // Still usable: the next Save elsewhere goes through.
    const QString good = m_dir->filePath(QStringLiteral("laurel.jpg"));
    FileAnswers::SetNextAnswer(good);
    QTest::mouseClick(m_form->SaveButton, Qt::LeftButton);
    QCOMPARE(m_form->result(), int(QDialog::Accepted));
    QVERIFY(QFile::exists(good));
    QCOMPARE(m_form->LastDir, m_dir->path() + QLatin1Char('/'));
}

// With the lock off, width 0 or -20 typed and Enter pressed, Save is the default button. The
// written file must be 1 pixel wide, the lower limit, with height 443.
void ExportDialogTest::enterSavesWithSizeBroughtIntoRange_data()
{
    QTest::addColumn<QString>("typedWidth");

    QTest::newRow("zero") << QStringLiteral("0");
    QTest::newRow("negative") << QStringLiteral("-20");
}

void ExportDialogTest::enterSavesWithSizeBroughtIntoRange()
{
    QFETCH(QString, typedWidth);

    showActive();
    m_form->AspectRatioCheckBox->SetChecked(false);
    typeInto(m_form->WidthSpinEdit, typedWidth);
    const QString fileName = m_dir->filePath(QStringLiteral("narrow.jpg"));
    FileAnswers::SetNextAnswer(fileName);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);

    QCOMPARE(m_form->result(), int(QDialog::Accepted));
    QCOMPARE(QImageReader(fileName).size(), QSize(1, 443));
}

void ExportDialogTest::typedQualityOutlivesLosingTheWindow()
{
    // Enter in the Quality field opens the file dialog, which takes the focus from the whole window: the field must
    // not correct itself then, so that the quality rule reads -50 as 50.
    showActive();
    m_form->ImageTypeComboBox->setFocus();
    QTest::keyClick(m_form->ImageTypeComboBox, Qt::Key_Home);
    // Moving to another control of the window brings the number into range.
    typeInto(m_form->JpegQualitySpinEdit, QStringLiteral("-50"));
    // A focus-out for tabbing corrects -50 to the lower limit 1. The following focus-out for
    // losing the window must leave -50 as typed.
    QFocusEvent tabbedAway(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(m_form->JpegQualitySpinEdit, &tabbedAway);
    QCOMPARE(m_form->JpegQualitySpinEdit->Text(), QStringLiteral("1"));

    typeInto(m_form->JpegQualitySpinEdit, QStringLiteral("-50"));
    QFocusEvent windowLost(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
    QApplication::sendEvent(m_form->JpegQualitySpinEdit, &windowLost);
    QCOMPARE(m_form->JpegQualitySpinEdit->Text(), QStringLiteral("-50"));
    const QString fileName = m_dir->filePath(QStringLiteral("typed.jpg"));
    FileAnswers::SetNextAnswer(fileName);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QCOMPARE(m_form->result(), int(QDialog::Accepted));

    // The dialog's file must match byte for byte a reference written at quality 50 from the same
    // picture.
    TExportOptions options;
    options.jpegQuality = 50;
    const QString expected = m_dir->filePath(QStringLiteral("expected.jpg"));
    QVERIFY(ExportPicture(composition(), options, expected).ok());
    QFile written(fileName);
    QFile reference(expected);
    QVERIFY(written.open(QIODevice::ReadOnly) && reference.open(QIODevice::ReadOnly));
    QCOMPARE(written.readAll(), reference.readAll());
}

void ExportDialogTest::qualityAsTypedWhenSaving_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("enter");
    QTest::addColumn<int>("quality");

    // Empty text saves at quality 1, 150 saves at 100, and 37 saves as typed.
    QTest::newRow("emptied, Enter: the minimum") << QString() << true << 1;
    QTest::newRow("emptied, Alt+S: the minimum") << QString() << false << 1;
    QTest::newRow("150, Enter: the writer's limit") << QStringLiteral("150") << true << 100;
    QTest::newRow("37, Enter") << QStringLiteral("37") << true << 37;
}

// The field keeps its text after saving: the quality is read from the text without the field
// correcting itself.
void ExportDialogTest::qualityAsTypedWhenSaving()
{
    // Save pressed from the Quality field itself, with the text as the user left it.
    QFETCH(QString, typed);
    QFETCH(bool, enter);
    QFETCH(int, quality);

    showActive();
    typeInto(m_form->JpegQualitySpinEdit, typed);
    QCOMPARE(m_form->JpegQualitySpinEdit->Text(), typed);
    const QString fileName = m_dir->filePath(QStringLiteral("typed.jpg"));
    FileAnswers::SetNextAnswer(fileName);
    if (enter)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    else
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_S, Qt::AltModifier);
    // A mnemonic shows the button pressed for a moment before it clicks.
    QTRY_COMPARE(m_form->result(), int(QDialog::Accepted));
    QCOMPARE(m_form->JpegQualitySpinEdit->Text(), typed);

    // The same picture encoded at the expected quality, byte for byte.
    TExportOptions options;
    options.jpegQuality = quality;
    const QString expected = m_dir->filePath(QStringLiteral("expected.jpg"));
    QVERIFY(ExportPicture(composition(), options, expected).ok());
    QFile written(fileName);
    QFile reference(expected);
    QVERIFY(written.open(QIODevice::ReadOnly) && reference.open(QIODevice::ReadOnly));
    QVERIFY(written.readAll() == reference.readAll());
}

void ExportDialogTest::closingWritesNothing_data()
{
    QTest::addColumn<QString>("how");

    QTest::newRow("Escape") << QStringLiteral("escape");
    QTest::newRow("Cancel button") << QStringLiteral("button");
    QTest::newRow("close box") << QStringLiteral("close");
}

// A width was typed before closing, yet no chooser is requested, the result is Rejected and
// LastDir is unchanged.
void ExportDialogTest::closingWritesNothing()
{
    QFETCH(QString, how);

    m_form->LastDir = QStringLiteral("/previous/");
    showActive();
    typeInto(m_form->WidthSpinEdit, QStringLiteral("1200"));
    if (how == QLatin1String("escape"))
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    else if (how == QLatin1String("button"))
        QTest::mouseClick(m_form->CancelButton, Qt::LeftButton);
    else
        m_form->close();

    QVERIFY(!m_form->isVisible());
    QCOMPARE(m_form->result(), int(QDialog::Rejected));
    QVERIFY(FileAnswers::Requests().isEmpty());
    QCOMPARE(m_form->LastDir, QStringLiteral("/previous/"));
}

// The window is 312 x 85 and has neither a close button nor a system menu, and SetProgress caps
// 250 at 100.
void ExportDialogTest::statusWindowShowsStatusAndProgress()
{
    TStatusWindowForm status;
    status.ShowStatus(QStringLiteral("Processing Image"), QStringLiteral("Resizing image...please wait."));
    QVERIFY(status.isVisible());
    QCOMPARE(status.windowTitle(), QStringLiteral("Processing Image"));
    QCOMPARE(status.MessageLabel->text(), QStringLiteral("Resizing image...please wait."));
    QCOMPARE(status.size(), QSize(312, 85));
    QVERIFY(!(status.windowFlags() & (Qt::WindowCloseButtonHint | Qt::WindowSystemMenuHint)));

    status.SetProgress(40);
    QCOMPARE(status.ProgressBar->value(), 40);
    status.SetProgress(250);
    QCOMPARE(status.ProgressBar->value(), 100);
}

// 1600 x 886 differs from 800 x 443, so Save resizes and shows the progress window. The watcher is
// removed once Save has returned. On the first bar movement, the message region on the screen must
// have more than 100 pixels unlike its corner pixel and must equal a fresh rendering, and the bar
// region must show some ink.
void ExportDialogTest::progressWindowPaintedBeforeTheWork()
{
    FirstRowsWatcher watcher;
    qApp->installEventFilter(&watcher);
    setSize(1600, 886);
    showActive();
    FileAnswers::SetNextAnswer(m_dir->filePath(QStringLiteral("large.jpg")));
    QTest::mouseClick(m_form->SaveButton, Qt::LeftButton);
    qApp->removeEventFilter(&watcher);
    QCOMPARE(m_form->result(), int(QDialog::Accepted));

    QVERIFY(watcher.seen);
    QVERIFY(watcher.exposed);
    QVERIFY(watcher.messagePaints >= 1);
    QVERIFY(watcher.barPaints >= 1);
    QCOMPARE(watcher.onScreen.size(), QSize(312, 85));
    // The message on the screen is the whole message, drawn as the window draws it now.
    QVERIFY(inkPixels(watcher.onScreen, watcher.messageRect) > 100);
    QVERIFY(watcher.onScreen.copy(watcher.messageRect) == watcher.rendered.copy(watcher.messageRect));
    QVERIFY(inkPixels(watcher.onScreen, watcher.barRect) > 0);
}

QTEST_MAIN(ExportDialogTest)
#include "test_export_dialog.moc"

/*
 * Writes the captured picture to a file at a chosen size as JPEG, BMP or GIF. The width and height
 * fields are coupled through ApplyAspectRatio while the lock is checked, and a focus test stops
 * each field from echoing back into the other. Choosing an image type shows that type's option
 * panel. Asking for a size larger than the composition adds a hint row whose button sets
 * PrintExportRequested and closes the dialog. Save asks for a file name, builds the export
 * options, writes through ExportPicture with a progress window when resizing, then records LastDir
 * and SavedFile and accepts; a failed write is reported and the dialog stays open.
 */
#include "dialogs/SaveImageUnit.h"

#include "controls/CheckBox.h"
#include "controls/ComboBox.h"
#include "controls/FileDialogs.h"
#include "controls/FixedDialog.h"
#include "controls/SpinEdit.h"
#include "dialogs/StatusWindowUnit.h"
#include "export/ExportPipeline.h"
#include "export/OutputFormats.h"
#include "model/CorvantaError.h"
#include "model/CorvantaLib.h"
#include "model/CorvantaType.h"

#include <QFileInfo>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

#include <memory>

namespace {

// Bounds both size fields and clamps their values again at Save.
constexpr int SizeLimit = ExportSizeLimit;

// Left- and top-aligned caption at a fixed place; each caller sets the object name.
QLabel *makeLabel(const QString &caption, QWidget *parent, const QRect &geometry)
{
    auto *label = new QLabel(caption, parent);
    label->setGeometry(geometry);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return label;
}

// Limits are set before the starting value. The constructor connects Change only after all fields
// are built, so these calls couple nothing.
TSpinEdit *makeSpinEdit(
    const QString &name, QWidget *parent, const QRect &geometry, int minValue, int maxValue, int value)
{
    auto *edit = new TSpinEdit(parent);
    edit->setObjectName(name);
    edit->setGeometry(geometry);
    edit->SetLimits(minValue, maxValue);
    edit->SetValue(value);
    return edit;
}

// Every option panel takes the same spot inside the options group and starts hidden;
// UpdateOptionPanels shows at most one of them.
QFrame *makePanel(const QString &name, QWidget *parent)
{
    auto *panel = new QFrame(parent);
    panel->setObjectName(name);
    panel->setFrameShape(QFrame::NoFrame);
    panel->setGeometry(12, 20, 313, 100);
    panel->hide();
    return panel;
}

// The format of an entry of the image type list: the formats written from the capture, in table order; JPEG for
// any other entry.
FileFormat formatOfImageType(int imageType)
{
    const QList<const OutputFormatRow *> rows = CapturedFormats();
    // An index of -1 (no selection) or one past the table falls back to JPEG. For example, index 5
    // with three rows gives FileFormat::Jpeg.
    return imageType >= 0 && imageType < rows.size() ? rows.at(imageType)->format : FileFormat::Jpeg;
}

// Any format other than BMP or GIF gets the JPEG filter and extension, matching the fallback of
// formatOfImageType.
TFileDialogRequest saveRequest(FileFormat format)
{
    TFileDialogRequest request;
    request.kind = TFileDialogRequest::Save;
    switch (format) {
    case FileFormat::Bmp:
        request.filter = QStringLiteral("Bitmap|*.BMP");
        request.defaultExt = QStringLiteral("bmp");
        break;
    case FileFormat::Gif:
        request.filter = QStringLiteral("Graphics Interchange Format|*.GIF");
        request.defaultExt = QStringLiteral("gif");
        break;
    default:
        request.filter = QStringLiteral("JPEG|*.JPG, *.JPEG");
        request.defaultExt = QStringLiteral("jpg");
        break;
    }
    return request;
}

// Maps the bitmap format entries in list order to bit depths. Index 2 ("256 Color") gives 8; -1 or
// any other index gives 24.
int bitsForFormatIndex(int index)
{
    switch (index) {
    case 0:
        return 1;
    case 1:
        return 4;
    case 2:
        return 8;
    default:
        return 24;
    }
}

} // namespace

TSaveImageForm::TSaveImageForm(QWidget *parent)
    : QDialog(parent, fixedDialogFlags())
{
    // The height starts at 391; the hint row and overflow warning later grow it with setFixedSize.
    setUpFixedDialog(this, QStringLiteral("SaveImageForm"), QStringLiteral("Save Image"), QSize(366, 391));

    // Created in tab order: the focus chain follows creation.
    GroupBox1 = new QGroupBox(QStringLiteral(" Image Size "), this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    GroupBox1->setGeometry(12, 12, 341, 141);

    AspectRatioCheckBox = new TCheckBox(QStringLiteral("Maintain Aspect Ratio"), GroupBox1);
    AspectRatioCheckBox->setObjectName(QStringLiteral("AspectRatioCheckBox"));
    AspectRatioCheckBox->setGeometry(28, 32, 161, 17);
    AspectRatioCheckBox->SetChecked(true);

    Label1 = makeLabel(QStringLiteral("Width:"), GroupBox1, QRect(52, 64, 37, 16));
    Label1->setObjectName(QStringLiteral("Label1"));
    WidthSpinEdit = makeSpinEdit(
        QStringLiteral("WidthSpinEdit"), GroupBox1, QRect(104, 60, 75, 26), 1, SizeLimit, CompositionWidth);
    // The tag tells ApplyAspectRatio which field changed: 0 for width, 1 for height.
    WidthSpinEdit->Tag = 0;

    Label2 = makeLabel(QStringLiteral("Height:"), GroupBox1, QRect(52, 96, 42, 16));
    Label2->setObjectName(QStringLiteral("Label2"));
    HeightSpinEdit = makeSpinEdit(
        QStringLiteral("HeightSpinEdit"), GroupBox1, QRect(104, 92, 75, 26), 1, SizeLimit, CompositionHeight);
    HeightSpinEdit->Tag = 1;

    Label3 = makeLabel(QStringLiteral("Image Type:"), this, QRect(16, 176, 76, 16));
    Label3->setObjectName(QStringLiteral("Label3"));
    ImageTypeComboBox = new TComboBox(this);
    ImageTypeComboBox->setObjectName(QStringLiteral("ImageTypeComboBox"));
    ImageTypeComboBox->setGeometry(108, 172, 249, 24);
    ImageTypeComboBox->addItems({QStringLiteral("JPEG (JPG)"), QStringLiteral("Bitmap (BMP)"),
        QStringLiteral("Graphics Interchange Format (GIF )")});
    ImageTypeComboBox->SetItemIndex(0);

    GroupBox2 = new QGroupBox(QStringLiteral(" Image Options "), this);
    GroupBox2->setObjectName(QStringLiteral("GroupBox2"));
    GroupBox2->setGeometry(16, 216, 337, 129);

    // All three panels stay hidden until FormShow picks one.
    JPegPanel = makePanel(QStringLiteral("JPegPanel"), GroupBox2);
    Label4 = makeLabel(QStringLiteral("Quality:"), JPegPanel, QRect(12, 12, 44, 16));
    Label4->setObjectName(QStringLiteral("Label4"));
    JpegQualitySpinEdit
        = makeSpinEdit(QStringLiteral("JpegQualitySpinEdit"), JPegPanel, QRect(64, 8, 49, 26), 1, 100, 100);
    Label5 = makeLabel(QStringLiteral("%"), JPegPanel, QRect(116, 12, 12, 16));
    Label5->setObjectName(QStringLiteral("Label5"));

    BMPPanel = makePanel(QStringLiteral("BMPPanel"), GroupBox2);
    Label6 = makeLabel(QStringLiteral("Bitmap Format: "), BMPPanel, QRect(12, 12, 93, 16));
    Label6->setObjectName(QStringLiteral("Label6"));
    BitmapFormatComboBox = new TComboBox(BMPPanel);
    BitmapFormatComboBox->setObjectName(QStringLiteral("BitmapFormatComboBox"));
    BitmapFormatComboBox->setGeometry(112, 8, 125, 24);
    BitmapFormatComboBox->addItems({QStringLiteral("Black & White"), QStringLiteral("16 Color"),
        QStringLiteral("256 Color"), QStringLiteral("24 Bit ")});
    // Preselects the last entry, which bitsForFormatIndex turns into 24 bits.
    BitmapFormatComboBox->SetItemIndex(3);

    GIFPanel = makePanel(QStringLiteral("GIFPanel"), GroupBox2);
    TransparentCheckBox = new TCheckBox(QStringLiteral("Transparent"), GIFPanel);
    TransparentCheckBox->setObjectName(QStringLiteral("TransparentCheckBox"));
    TransparentCheckBox->setGeometry(12, 12, 153, 17);

    SaveButton = new QPushButton(QStringLiteral("&Save"), this);
    SaveButton->setObjectName(QStringLiteral("SaveButton"));
    SaveButton->setGeometry(196, 356, 75, 25);
    SaveButton->setAutoDefault(true);
    // As the default button, Save is pressed by Enter.
    SaveButton->setDefault(true);

    CancelButton = new QPushButton(QStringLiteral("Cancel"), this);
    CancelButton->setObjectName(QStringLiteral("CancelButton"));
    CancelButton->setGeometry(276, 356, 75, 25);

    // Connected after the initial values are in, so that filling the fields couples nothing.
    connect(WidthSpinEdit, &TSpinEdit::Change, this, [this] { WidthSpinEditChange(WidthSpinEdit); });
    // Both fields share one handler, which reads the sender's tag to tell them apart.
    connect(HeightSpinEdit, &TSpinEdit::Change, this, [this] { WidthSpinEditChange(HeightSpinEdit); });
    connect(ImageTypeComboBox, &TComboBox::Change, this, &TSaveImageForm::ImageTypeComboBoxChange);
    connect(SaveButton, &QPushButton::clicked, this, &TSaveImageForm::SaveButtonClick);
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);

    // Neither size field holds the focus at first, so the lock reacts to whichever one the user edits.
    AspectRatioCheckBox->setFocus(Qt::OtherFocusReason);
}

TSaveImageForm::~TSaveImageForm()
{
    // Deleting the children moves the focus, and a size field left out of range corrects itself on leaving: that
    // change must not reach a half-destroyed dialog.
    disconnect(WidthSpinEdit, nullptr, this, nullptr);
    disconnect(HeightSpinEdit, nullptr, this, nullptr);
}

// Empty text returns at once and leaves any label already shown as it is.
void TSaveImageForm::SetOverflowWarning(const QString &text)
{
    if (text.isEmpty())
        return;
    constexpr int WarningHeight = 36;
    // The label is made only once, so the dialog grows by 36 only once; later calls just replace
    // the text.
    if (!OverflowLabel) {
        OverflowLabel = new QLabel(this);
        OverflowLabel->setObjectName(QStringLiteral("OverflowLabel"));
        OverflowLabel->setGeometry(12, 388, 341, WarningHeight);
        OverflowLabel->setWordWrap(true);
        OverflowLabel->setStyleSheet(QStringLiteral("color: #d00000;"));
        setFixedSize(width(), height() + WarningHeight);
    }
    OverflowLabel->setText(text);
}

void TSaveImageForm::showEvent(QShowEvent *event)
{
    // The base show runs first, then the dialog is centred and FormShow sets up the panels and
    // hint.
    QDialog::showEvent(event);
    centreOnScreen(this);
    FormShow();
}

void TSaveImageForm::FormShow()
{
    UpdateOptionPanels();
    UpdateSharpHint();
}

void TSaveImageForm::ImageTypeComboBoxChange()
{
    UpdateOptionPanels();
}

void TSaveImageForm::UpdateOptionPanels()
{
    const int index = ImageTypeComboBox->ItemIndex();
    // No entry chosen shows no panel.
    const bool listed = index >= 0 && index < CapturedFormats().size();
    const FileFormat format = formatOfImageType(index);
    JPegPanel->setVisible(listed && format == FileFormat::Jpeg);
    BMPPanel->setVisible(listed && format == FileFormat::Bmp);
    GIFPanel->setVisible(listed && format == FileFormat::Gif);
}

void TSaveImageForm::WidthSpinEditChange(const TSpinEdit *sender)
{
    // With the lock off the fields stay independent, but the hint still follows the new size.
    if (AspectRatioCheckBox->Checked())
        ApplyAspectRatio(sender->Tag);
    UpdateSharpHint();
}

void TSaveImageForm::UpdateSharpHint()
{
    // This dialog enlarges the 800 x 443 picture, which comes out soft; Export for Print and Web draws it afresh.
    const bool larger = WidthSpinEdit->Value() > CompositionWidth || HeightSpinEdit->Value() > CompositionHeight;
    // Returns when the hint's visibility already matches, so the height change below is never
    // applied twice. Example: width 900 and then 1000 grows the dialog once; the second call
    // returns here.
    if (larger == (SharpHint && !SharpHint->isHidden()))
        return;
    constexpr int HintHeight = 30;
    // Built lazily and hidden. Its button leaves PrintExportRequested set for the caller and
    // closes with reject, so nothing is written.
    if (!SharpHint) {
        SharpHint = new QFrame(this);
        SharpHint->setObjectName(QStringLiteral("SharpHint"));
        auto *label = new QLabel(QStringLiteral("Export for Print and Web draws this size sharp."), SharpHint);
        auto *button = new QPushButton(QStringLiteral("Open..."), SharpHint);
        button->setObjectName(QStringLiteral("SharpExportButton"));
        button->setAutoDefault(false);
        auto *row = new QHBoxLayout(SharpHint);
        row->setContentsMargins(0, 0, 0, 0);
        row->addWidget(label, 1);
        row->addWidget(button);
        connect(button, &QPushButton::clicked, this, [this] {
            PrintExportRequested = true;
            reject();
        });
        SharpHint->hide();
    }
    if (larger) {
        // The hint is placed under the current bottom edge before the dialog grows by 30; hiding
        // it shrinks the dialog by the same 30.
        SharpHint->setGeometry(12, height() + 2, width() - 24, HintHeight - 6);
        setFixedSize(width(), height() + HintHeight);
        SharpHint->show();
    } else {
        SharpHint->hide();
        setFixedSize(width(), height() - HintHeight);
    }
}

bool TSaveImageForm::holdsFocus(const QWidget *field) const
{
    // The window's own focus control, so that the test also holds while a message box has the activation.
    const QWidget *current = focusWidget();
    // isAncestorOf also counts a focused child inside the field as the field holding focus.
    return current && (current == field || field->isAncestorOf(current));
}

void TSaveImageForm::ApplyAspectRatio(int changedTag)
{
    // Setting the other field runs this again with the other tag; the focus test ends that echo.
    if (changedTag == 0) {
        // When the height field holds focus, this width change was set by the height branch below,
        // so coupling stops here.
        if (holdsFocus(HeightSpinEdit))
            return;
        const int width = WidthSpinEdit->Value();
        // The field can hold a number above its maximum before it corrects itself. In that case
        // the error is shown, the field is clamped, and the method returns without touching the
        // height.
        if (width > WidthSpinEdit->MaxValue()) {
            ShowError(QStringLiteral("Width value cannot exceed 9999"));
            WidthSpinEdit->SetValue(WidthSpinEdit->MaxValue());
            return;
        }
        // The other field is set from the ratio helper, which raises Change on it; that echo ends
        // at the focus test.
        HeightSpinEdit->SetValue(HeightForWidth(width));
    } else if (changedTag == 1) {
        if (holdsFocus(WidthSpinEdit))
            return;
        const int height = HeightSpinEdit->Value();
        if (height > HeightSpinEdit->MaxValue()) {
            ShowError(QStringLiteral("Height value cannot exceed 9999"));
            HeightSpinEdit->SetValue(HeightSpinEdit->MaxValue());
            return;
        }
        WidthSpinEdit->SetValue(WidthForHeight(height));
    }
}

void TSaveImageForm::SaveButtonClick()
{
    SaveImage();
}

void TSaveImageForm::SaveImage()
{
    // FImageType is stored only after a file name is chosen, so cancelling the file dialog keeps
    // the earlier choice.
    const int imageType = ImageTypeComboBox->ItemIndex();
    TFileDialogRequest request = saveRequest(formatOfImageType(imageType));
    // Checked at every Save: the settings' default folder wins, then the folder of the last export, then the open
    // project's.
    request.initialDir = FileDialogs::ExportFolder(EnvOptions.DefaultPath, LastDir, ProjectDir);
    // The suggested name is the project name plus the default extension, e.g. "Laurel" with "jpg"
    // gives "Laurel.jpg".
    if (!ProjectName.isEmpty())
        request.initialName = ProjectName + QLatin1Char('.') + request.defaultExt;

    const QString fileName = FileDialogs::Run(this, request);
    // An empty name means the file dialog was cancelled; this dialog stays open and nothing
    // changes.
    if (fileName.isEmpty())
        return;
    FImageType = imageType;

    TExportOptions options;
    options.format = formatOfImageType(imageType);
    // Enter can press Save while a size field still holds a number it would correct on leaving.
    options.width = qBound(1, WidthSpinEdit->Value(), SizeLimit);
    options.height = qBound(1, HeightSpinEdit->Value(), SizeLimit);
    options.jpegQuality = JpegQualitySpinEdit->Value();
    // The bitmap list entry is turned into a bit depth here; the depth is read whatever format is
    // chosen.
    options.bmpBits = bitsForFormatIndex(BitmapFormatComboBox->ItemIndex());
    options.gifTransparent = TransparentCheckBox->Checked();

    try {
        std::unique_ptr<TStatusWindowForm> status;
        // The progress window is shown only when the size differs from the composition's, since
        // only resizing takes time.
        if (options.width != CompositionWidth || options.height != CompositionHeight) {
            status = std::make_unique<TStatusWindowForm>(this);
            status->ShowStatus(QStringLiteral("Processing Image"), QStringLiteral("Resizing image...please wait."));
        }
        // The callback captures the pointer by reference and drops progress when no window was
        // made.
        const Result<> written = ExportPicture(SourceImage, options, fileName, [&status](int percent) {
            if (status)
                status->SetProgress(percent);
        });
        // A failed result becomes an exception, so the same catch reports it and anything
        // ExportPicture throws.
        if (!written.ok())
            throw ECorvantaError(written.message());
    } catch (const std::exception &error) {
        // The progress window is gone by now; the dialog stays open for another try.
        ReportException(error);
        return;
    }

    // A trailing slash is added so LastDir keeps the header's rule of ending with "/". For
    // example, "/pics/a.jpg" gives "/pics/".
    QString folder = QFileInfo(fileName).absolutePath();
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    LastDir = folder;
    SavedFile = fileName;
    // The dialog closes with accept only after a successful write, so SavedFile always names a
    // written file.
    accept();
}

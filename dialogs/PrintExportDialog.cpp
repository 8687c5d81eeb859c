/*
 * The export dialog for print and web. options() turns the boxes' choices into
 * TPrintExportOptions: format, size in a unit with dpi, background, wreath colour and JPEG
 * quality, plus the print choices of colour mode, foil, bleed, trap, safe margin and press
 * profile. Every control change reaches updatePreview, which redraws a small preview, sets which
 * print choices are enabled and restarts a zero-delay timer. That timer runs a thin-line and trap
 * check on a worker thread. m_coupling holds off these updates while several boxes are set at
 * once. Settings are read from the environment's ini file when the dialog is built and written
 * back only after a successful export.
 */
#include "dialogs/PrintExportDialog.h"

#include "composition/TextFit.h"
#include "controls/Choosers.h"
#include "controls/FileDialogs.h"
#include "dialogs/DialogPreview.h"
#include "export/ColorProfiles.h"
#include "export/OutputFormats.h"
#include "export/PrintProduction.h"
#include "model/ColorTable.h"
#include "model/CorvantaLib.h"
#include "model/CorvantaType.h"
#include "model/IniFiles.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QProgressDialog>
#include <QPromise>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QThreadPool>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>
#include <memory>

namespace {

// Every setting this dialog reads or writes lives under this one ini section.
const QString kSection = QStringLiteral("PrintExport");
// This is both the preview label's fixed size and the size passed to PrintPreview.
constexpr QSize kPreviewSize(480, 266);
// Pictures of more pixels than this show a progress bar while they are made.
constexpr qint64 kProgressPixels = qint64(2000) * 2000;

// Items of the choosers, in their order.
const TSizeUnit kUnits[] = {TSizeUnit::Pixels, TSizeUnit::Millimetres, TSizeUnit::Inches};
// The order matches BackgroundComboBox's items. Index 0 is Transparent, which the backdrop box's
// enabling and formatChanged rely on.
const TPrintBackground kBackgrounds[]
    = {TPrintBackground::Transparent, TPrintBackground::White, TPrintBackground::Black, TPrintBackground::Picture};

// The formats drawn afresh, in the chooser's order.
const QList<const OutputFormatRow *> &drawnFormats()
{
    // Built once, on first use. The list holds the addresses of OutputFormats' rows, and
    // setOptions and save find a row's chooser index by comparing those addresses.
    static const QList<const OutputFormatRow *> formats = [] {
        QList<const OutputFormatRow *> drawn;
        for (const OutputFormatRow &format : OutputFormats()) {
            if (format.drawn)
                drawn.append(&format);
        }
        return drawn;
    }();
    return formats;
}

// The chooser's entry at an index; the first for none.
const OutputFormatRow &drawnFormat(int index)
{
    // qBound clamps the index, so -1 (no current item) gives the first row and an index past the
    // end gives the last.
    return *drawnFormats()[qBound(0, index, int(drawnFormats().size()) - 1)];
}

QString formatKey(FileFormat format)
{
    return DrawnFormatOf(format).key;
}

using Backdrop = CompositionRenderOptions::Backdrop;
// The order matches BackdropComboBox's items.
const Backdrop kBackdrops[] = {Backdrop::Paper, Backdrop::Dark, Backdrop::Light};

QString backdropKey(Backdrop backdrop)
{
    // Paper breaks out to the shared return, so any value not listed is also written as "paper".
    switch (backdrop) {
    case Backdrop::Dark:
        return QStringLiteral("dark");
    case Backdrop::Light:
        return QStringLiteral("light");
    case Backdrop::Paper:
        break;
    }
    return QStringLiteral("paper");
}

QString backgroundKey(TPrintBackground background)
{
    // The default branch writes any unlisted value as "transparent", the same text as Transparent.
    switch (background) {
    case TPrintBackground::White:
        return QStringLiteral("white");
    case TPrintBackground::Black:
        return QStringLiteral("black");
    case TPrintBackground::Picture:
        return QStringLiteral("picture");
    case TPrintBackground::Transparent:
    default:
        return QStringLiteral("transparent");
    }
}

// Turns a saved enum value into a chooser index. A value not in the table gives 0, which selects
// the chooser's first item.
template <typename T, size_t N> int indexOf(const T (&items)[N], T value)
{
    for (size_t i = 0; i < N; ++i) {
        if (items[i] == value)
            return int(i);
    }
    return 0;
}

// A 16×12 colour swatch with a one-pixel black outline, so that light colours stand out in the
// list. The rectangle shrinks by one because drawRect with a one-pixel pen covers width+1 pixels.
// Without the shrink, the right and bottom edges would fall off the pixmap.
QIcon listSwatch(const QColor &color)
{
    QPixmap pixmap(16, 12);
    pixmap.fill(color);
    QPainter painter(&pixmap);
    painter.setPen(Qt::black);
    painter.drawRect(pixmap.rect().adjusted(0, 0, -1, -1));
    return QIcon(pixmap);
}

} // namespace

TPrintExportDialog::TPrintExportDialog(const Composition &composition, QWidget *parent)
    : QDialog(parent)
    , m_composition(composition)
{
    setObjectName(QStringLiteral("PrintExportDialog"));
    setWindowTitle(QStringLiteral("Export for Print and Web"));

    // The items follow drawnFormats' order, so a current index maps straight to
    // drawnFormat(index).
    FormatComboBox = new QComboBox(this);
    FormatComboBox->setObjectName(QStringLiteral("FormatComboBox"));
    for (const OutputFormatRow *format : drawnFormats())
        FormatComboBox->addItem(format->listName);

    WidthSpinBox = new QDoubleSpinBox(this);
    WidthSpinBox->setObjectName(QStringLiteral("WidthSpinBox"));
    HeightSpinBox = new QDoubleSpinBox(this);
    HeightSpinBox->setObjectName(QStringLiteral("HeightSpinBox"));
    for (QDoubleSpinBox *box : {WidthSpinBox, HeightSpinBox}) {
        // Wide open: what cannot be exported is explained on Save rather than silently corrected.
        box->setRange(0, 99999);
        // With keyboard tracking, valueChanged fires on each keystroke, so the locked proportion
        // and the preview follow the typing.
        box->setKeyboardTracking(true);
    }
    UnitComboBox = new QComboBox(this);
    UnitComboBox->setObjectName(QStringLiteral("UnitComboBox"));
    UnitComboBox->addItems({QStringLiteral("pixels"), QStringLiteral("millimetres"), QStringLiteral("inches")});
    DpiSpinBox = new QSpinBox(this);
    DpiSpinBox->setObjectName(QStringLiteral("DpiSpinBox"));
    DpiSpinBox->setRange(1, 99999);
    DpiSpinBox->setSuffix(QStringLiteral(" dpi"));
    LockCheckBox = new QCheckBox(QStringLiteral("Keep the laurel's proportion (800:443)"), this);
    LockCheckBox->setObjectName(QStringLiteral("LockCheckBox"));
    PixelSizeLabel = new QLabel(this);
    PixelSizeLabel->setObjectName(QStringLiteral("PixelSizeLabel"));

    BackgroundComboBox = new QComboBox(this);
    BackgroundComboBox->setObjectName(QStringLiteral("BackgroundComboBox"));
    BackgroundComboBox->addItems({QStringLiteral("Transparent"), QStringLiteral("White"), QStringLiteral("Black"),
        QStringLiteral("The wreath picture's own")});
    BackdropComboBox = new QComboBox(this);
    BackdropComboBox->setObjectName(QStringLiteral("BackdropComboBox"));
    BackdropComboBox->addItems(
        {QStringLiteral("The wreath's own paper"), QStringLiteral("Dark"), QStringLiteral("Light")});
    BackdropComboBox->setToolTip(
        QStringLiteral("Where a transparent picture will be laid: a metal's tones are picked for it"));
    WreathColorComboBox = new QComboBox(this);
    WreathColorComboBox->setObjectName(QStringLiteral("WreathColorComboBox"));
    WreathColorComboBox->setMaxVisibleItems(16);
    // The item layout that options(), setOptions and wreathColorChosen all rely on: index 0 is the
    // wreath's own colour, 1 to ColorTableCount are the table's rows, and ColorTableCount+1 is the
    // custom colour.
    WreathColorComboBox->addItem(QStringLiteral("The wreath's own colour"));
    for (const TColorTableRow &row : ColorTable)
        WreathColorComboBox->addItem(listSwatch(ColorToQColor(row.Value, palette())), QLatin1String(row.Name));
    WreathColorComboBox->addItem(QStringLiteral("Custom colour..."));
    QualitySpinBox = new QSpinBox(this);
    QualitySpinBox->setObjectName(QStringLiteral("QualitySpinBox"));
    QualitySpinBox->setRange(1, 100);

    PreviewLabel = new QLabel(this);
    PreviewLabel->setObjectName(QStringLiteral("PreviewLabel"));
    PreviewLabel->setFixedSize(kPreviewSize);
    PreviewLabel->setAlignment(Qt::AlignCenter);
    PreviewLabel->setFrameShape(QFrame::StyledPanel);

    auto *sizeRow = new QHBoxLayout;
    sizeRow->addWidget(WidthSpinBox);
    sizeRow->addWidget(new QLabel(QStringLiteral("×"), this));
    sizeRow->addWidget(HeightSpinBox);
    sizeRow->addWidget(UnitComboBox);
    auto *sizeBox = new QGroupBox(QStringLiteral("Size"), this);
    auto *sizeForm = new QFormLayout(sizeBox);
    sizeForm->addRow(QStringLiteral("Width × height:"), sizeRow);
    sizeForm->addRow(QStringLiteral("Resolution:"), DpiSpinBox);
    sizeForm->addRow(QString(), LockCheckBox);
    sizeForm->addRow(QString(), PixelSizeLabel);

    auto *lookBox = new QGroupBox(QStringLiteral("Look"), this);
    auto *lookForm = new QFormLayout(lookBox);
    lookForm->addRow(QStringLiteral("Background:"), BackgroundComboBox);
    lookForm->addRow(QStringLiteral("To be laid on:"), BackdropComboBox);
    lookForm->addRow(QStringLiteral("Wreath colour:"), WreathColorComboBox);
    lookForm->addRow(QStringLiteral("JPEG quality:"), QualitySpinBox);

    auto *formatForm = new QFormLayout;
    formatForm->addRow(QStringLiteral("Format:"), FormatComboBox);

    auto *buttons = new QDialogButtonBox(this);
    // The accept role only places the button. Its clicked signal goes to save(), which calls
    // accept() only after a successful export.
    SaveButton = buttons->addButton(QStringLiteral("Save..."), QDialogButtonBox::AcceptRole);
    SaveButton->setObjectName(QStringLiteral("SaveButton"));
    SaveButton->setDefault(true);
    CancelButton = buttons->addButton(QDialogButtonBox::Cancel);
    CancelButton->setObjectName(QStringLiteral("CancelButton"));

    FitCheckBox = new QCheckBox(QStringLiteral("Shrink lines too wide for the laurel until they fit"), this);
    FitCheckBox->setObjectName(QStringLiteral("FitCheckBox"));
    OverflowLabel = new QLabel(this);
    OverflowLabel->setObjectName(QStringLiteral("OverflowLabel"));
    OverflowLabel->setWordWrap(true);
    OverflowLabel->setStyleSheet(QStringLiteral("color: #d00000;"));
    OverflowLabel->hide();

    auto *choices = new QVBoxLayout;
    choices->addLayout(formatForm);
    choices->addWidget(sizeBox);
    choices->addWidget(lookBox);
    choices->addWidget(FitCheckBox);
    // makePrintBox creates the print controls, the warning timer and the watcher. It must run
    // before setOptions and the connections below, which use all of them.
    choices->addWidget(makePrintBox());
    choices->addStretch();
    auto *columns = new QHBoxLayout;
    columns->addLayout(choices);
    columns->addWidget(PreviewLabel, 0, Qt::AlignTop);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(columns);
    layout->addWidget(OverflowLabel);
    layout->addWidget(buttons);
    // With a fixed size constraint the dialog resizes to its layout, growing or shrinking as
    // OverflowLabel or ThinLineLabel is shown or hidden.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // The lock is set before its toggled signal is connected, so loading does not recompute a
    // saved height from the width.
    LockCheckBox->setChecked(loadLock());
    // The boxes' change signals are not yet connected here. setOptions ends with its own
    // updatePrintChoices and updatePreview.
    setOptions(loadSettings());

    connect(FormatComboBox, &QComboBox::currentIndexChanged, this, &TPrintExportDialog::formatChanged);
    connect(UnitComboBox, &QComboBox::currentIndexChanged, this, &TPrintExportDialog::unitChanged);
    connect(WidthSpinBox, &QDoubleSpinBox::valueChanged, this, &TPrintExportDialog::widthChanged);
    connect(HeightSpinBox, &QDoubleSpinBox::valueChanged, this, &TPrintExportDialog::heightChanged);
    connect(DpiSpinBox, &QSpinBox::valueChanged, this, [this] { updatePreview(); });
    // Turning the lock on recomputes the height from the width. Turning it off leaves both values
    // as they are.
    connect(LockCheckBox, &QCheckBox::toggled, this, [this](bool on) {
        if (on)
            widthChanged();
    });
    connect(BackgroundComboBox, &QComboBox::currentIndexChanged, this, [this] {
        // A backdrop means something only for a transparent background, item 0.
        BackdropComboBox->setEnabled(BackgroundComboBox->currentIndex() == 0);
        updatePreview();
    });
    connect(BackdropComboBox, &QComboBox::currentIndexChanged, this, [this] { updatePreview(); });
    // activated fires only on a user's choice, even when the same item is chosen again, so picking
    // the custom entry again reopens the colour picker. The currentIndexChanged connection below
    // covers set-by-code changes for the preview.
    connect(WreathColorComboBox, &QComboBox::activated, this, &TPrintExportDialog::wreathColorChosen);
    connect(WreathColorComboBox, &QComboBox::currentIndexChanged, this, [this] { updatePreview(); });
    connect(FitCheckBox, &QCheckBox::toggled, this, [this] { updatePreview(); });
    connect(SaveButton, &QPushButton::clicked, this, &TPrintExportDialog::save);
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
    // This applies the loaded format's rules. For example, a saved JPEG with a transparent
    // background is switched to White and its Transparent item is disabled.
    formatChanged();
}

TPrintExportOptions TPrintExportDialog::options() const
{
    TPrintExportOptions result;
    result.format = drawnFormat(FormatComboBox->currentIndex()).format;
    result.size.width = WidthSpinBox->value();
    result.size.height = HeightSpinBox->value();
    result.size.unit = m_unit;
    result.size.dpi = DpiSpinBox->value();
    // Index 0 is Transparent. Clamping covers -1 and an index past the last background.
    result.background = kBackgrounds[qBound(0, BackgroundComboBox->currentIndex(), 3)];
    if (result.background == TPrintBackground::Transparent)
        result.backdrop = kBackdrops[qBound(0, BackdropComboBox->currentIndex(), 2)];
    const int color = WreathColorComboBox->currentIndex();
    // An index from 1 to ColorTableCount picks table row index−1, so index 3 gives ColorTable[2].
    // Index 0 leaves wreathColor at its default, which setOptions maps back to index 0 when that
    // default is invalid.
    if (color >= 1 && color <= ColorTableCount)
        result.wreathColor = ColorToQColor(ColorTable[size_t(color - 1)].Value, palette());
    else if (color == ColorTableCount + 1)
        result.wreathColor = m_customColor;
    result.jpegQuality = QualitySpinBox->value();
    // Only what the format takes: the choices of another format stay in their boxes, disabled.
    result.color = FormatTakesCmyk(result.format) && ColorModeComboBox->currentIndex() == 1 ? TPrintColor::Cmyk
                                                                                            : TPrintColor::Rgb;
    if (FormatTakesFoil(result.format, result.color))
        result.foil = TFoil(qBound(0, FoilComboBox->currentIndex(), 3));
    if (FormatTakesBleed(result.format, result.color))
        result.bleedMillimetres = BleedSpinBox->value();
    // With no foil, trap, thinnest line and foil name keep their defaults, whatever their boxes
    // hold.
    if (result.foil != TFoil::None) {
        result.trapPoints = TrapSpinBox->value();
        result.minFoilLineMillimetres = MinFoilLineSpinBox->value();
        // A name the plate cannot take keeps the default here; Save says why.
        if (const Result<QString> name = ParseFoilName(FoilNameEdit->text()); name.ok())
            result.foilName = name.value();
    }
    // A checked rich-black box counts only in CMYK. For RGB output it is ignored.
    result.richBlack = result.color == TPrintColor::Cmyk && RichBlackCheckBox->isChecked();
    result.safeMarginMillimetres = SafeMarginSpinBox->value();
    if (result.color == TPrintColor::Cmyk)
        result.cmykProfile = m_cmykProfile;
    return result;
}

void TPrintExportDialog::setCmykProfileChoice(const QString &path)
{
    // m_cmykProfile is updated before the list, so options() and the list agree. The signal
    // blocker keeps clear, addItem and setCurrentIndex quiet while the list is rebuilt.
    m_cmykProfile = path;
    const QSignalBlocker blocker(CmykProfileComboBox);
    CmykProfileComboBox->clear();
    // The built-in entry's data is an empty string, which cmykProfileChosen copies into
    // m_cmykProfile and options() reads as the built-in profile.
    CmykProfileComboBox->addItem(QStringLiteral("Corvanta CMYK (FOGRA39, built in)"), QString());
    if (!path.isEmpty()) {
        CmykProfileComboBox->addItem(QFileInfo(path).fileName(), path);
        CmykProfileComboBox->setItemData(1, path, Qt::ToolTipRole);
    }
    // "Other…" is always the last item. cmykProfileChosen treats only that item as a request to
    // choose a file.
    CmykProfileComboBox->addItem(QStringLiteral("Other…"));
    CmykProfileComboBox->setCurrentIndex(path.isEmpty() ? 0 : 1);
}

void TPrintExportDialog::cmykProfileChosen(int index)
{
    // Any item but the last is a profile whose path is its item data. The timer reruns the
    // warnings check, because the profile feeds options().
    if (index < CmykProfileComboBox->count() - 1) {
        m_cmykProfile = CmykProfileComboBox->itemData(index).toString();
        m_warningTimer->start();
        return;
    }
    TFileDialogRequest request;
    request.kind = TFileDialogRequest::Open;
    request.title = QStringLiteral("CMYK Profile");
    request.filter = QStringLiteral("ICC Profiles|*.icc, *.icm|All Files|*");
    // The chooser starts in the current profile's folder. For the built-in profile the start
    // folder is left to the file dialog.
    request.initialDir = m_cmykProfile.isEmpty() ? QString() : QFileInfo(m_cmykProfile).absolutePath();
    const QString chosen = FileDialogs::Run(this, request);
    if (!chosen.isEmpty()) {
        // Only a usable CMYK output profile is taken; the choice before stays otherwise.
        if (const Result<TCmykProfile> profile = CmykProfile(chosen); !profile) {
            ShowError(QStringLiteral("The CMYK profile %1 cannot be used: %2.").arg(chosen, profile.message()));
        } else {
            setCmykProfileChoice(chosen);
            m_warningTimer->start();
            return;
        }
    }
    // After a cancel or a refused file, the list is rebuilt around the previous profile, so
    // "Other…" does not stay selected.
    setCmykProfileChoice(m_cmykProfile);
}

QGroupBox *TPrintExportDialog::makePrintBox()
{
    ColorModeComboBox = new QComboBox(this);
    ColorModeComboBox->setObjectName(QStringLiteral("ColorModeComboBox"));
    ColorModeComboBox->addItems({QStringLiteral("RGB"), QStringLiteral("CMYK for print (PDF/X-4)")});
    FoilComboBox = new QComboBox(this);
    FoilComboBox->setObjectName(QStringLiteral("FoilComboBox"));
    FoilComboBox->addItems(
        {QStringLiteral("None"), QStringLiteral("Wreath"), QStringLiteral("Text"), QStringLiteral("Wreath and text")});
    BleedSpinBox = new QDoubleSpinBox(this);
    BleedSpinBox->setObjectName(QStringLiteral("BleedSpinBox"));
    // The same bounds as loadSettings' readNumber for "Bleed", so a value read from the ini always
    // fits the box. The trap, thinnest-line and margin boxes match their readNumber bounds in the
    // same way.
    BleedSpinBox->setRange(0, PrintMaxBleedMillimetres);
    BleedSpinBox->setDecimals(1);
    BleedSpinBox->setSingleStep(0.5);
    BleedSpinBox->setSuffix(QStringLiteral(" mm"));
    TrapSpinBox = new QDoubleSpinBox(this);
    TrapSpinBox->setObjectName(QStringLiteral("TrapSpinBox"));
    TrapSpinBox->setRange(0, PrintMaxTrapPoints);
    TrapSpinBox->setDecimals(2);
    TrapSpinBox->setSingleStep(0.05);
    TrapSpinBox->setSuffix(QStringLiteral(" pt"));
    // Starting values come from a default-constructed TPrintExportOptions, the same defaults
    // saveSettings compares against.
    TrapSpinBox->setValue(TPrintExportOptions().trapPoints);
    TrapSpinBox->setToolTip(QStringLiteral("How far the ink around the foil spreads under its edge"));
    MinFoilLineSpinBox = new QDoubleSpinBox(this);
    MinFoilLineSpinBox->setObjectName(QStringLiteral("MinFoilLineSpinBox"));
    MinFoilLineSpinBox->setRange(PrintMinFoilLineLow, PrintMinFoilLineHigh);
    MinFoilLineSpinBox->setDecimals(2);
    MinFoilLineSpinBox->setSingleStep(0.05);
    MinFoilLineSpinBox->setSuffix(QStringLiteral(" mm"));
    MinFoilLineSpinBox->setValue(TPrintExportOptions().minFoilLineMillimetres);
    MinFoilLineSpinBox->setToolTip(QStringLiteral("The thinnest line or gap the finisher's foil holds"));
    FoilNameEdit = new QLineEdit(TPrintExportOptions().foilName, this);
    FoilNameEdit->setObjectName(QStringLiteral("FoilNameEdit"));
    FoilNameEdit->setMaxLength(60);
    FoilNameEdit->setToolTip(QStringLiteral("The foil plate's spot colour name, as the finisher asks for it"));
    RichBlackCheckBox = new QCheckBox(QStringLiteral("Rich black background (60/40/40/100)"), this);
    RichBlackCheckBox->setObjectName(QStringLiteral("RichBlackCheckBox"));
    RichBlackCheckBox->setToolTip(QStringLiteral("A black background in four inks, never the lines or the text"));
    SafeMarginSpinBox = new QDoubleSpinBox(this);
    SafeMarginSpinBox->setObjectName(QStringLiteral("SafeMarginSpinBox"));
    SafeMarginSpinBox->setRange(0, 50);
    SafeMarginSpinBox->setDecimals(1);
    SafeMarginSpinBox->setSuffix(QStringLiteral(" mm"));
    SafeMarginSpinBox->setValue(TPrintExportOptions().safeMarginMillimetres);
    SafeMarginSpinBox->setToolTip(QStringLiteral("Text nearer the trim than this is warned of; 0 for no check"));
    CmykProfileComboBox = new QComboBox(this);
    CmykProfileComboBox->setObjectName(QStringLiteral("CmykProfileComboBox"));
    CmykProfileComboBox->setToolTip(QStringLiteral("The press's CMYK output profile: the colours are converted "
                                                   "through it and the PDF's output intent carries it"));
    // Shows the built-in profile until setOptions sets the loaded one.
    setCmykProfileChoice(QString());
    connect(CmykProfileComboBox, &QComboBox::activated, this, &TPrintExportDialog::cmykProfileChosen);
    m_warningTimer = new QTimer(this);
    m_warningTimer->setSingleShot(true);
    // A zero-interval single shot runs on a later pass of the event loop. Every start before then
    // is merged into one updateWarnings call, for example the many box changes made by setOptions.
    m_warningTimer->setInterval(0);
    connect(m_warningTimer, &QTimer::timeout, this, &TPrintExportDialog::updateWarnings);
    // The watcher's finished signal is handled in the dialog's thread, where showWarnings may
    // touch the label.
    m_warningWatcher = new QFutureWatcher<QString>(this);
    connect(m_warningWatcher, &QFutureWatcher<QString>::finished, this, &TPrintExportDialog::showWarnings);
    ThinLineLabel = new QLabel(this);
    ThinLineLabel->setObjectName(QStringLiteral("ThinLineLabel"));
    ThinLineLabel->setWordWrap(true);
    ThinLineLabel->setMaximumWidth(320);
    ThinLineLabel->hide();
    auto *box = new QGroupBox(QStringLiteral("Print"), this);
    auto *form = new QFormLayout(box);
    form->addRow(QStringLiteral("Colour:"), ColorModeComboBox);
    form->addRow(QStringLiteral("Press profile:"), CmykProfileComboBox);
    form->addRow(QStringLiteral("Foil:"), FoilComboBox);
    form->addRow(QStringLiteral("Trap:"), TrapSpinBox);
    form->addRow(QStringLiteral("Thinnest foil line:"), MinFoilLineSpinBox);
    form->addRow(QStringLiteral("Foil name:"), FoilNameEdit);
    form->addRow(RichBlackCheckBox);
    form->addRow(QStringLiteral("Bleed:"), BleedSpinBox);
    form->addRow(QStringLiteral("Safe margin:"), SafeMarginSpinBox);
    form->addRow(ThinLineLabel);
    // Each print control sends its changes through updatePreview, which in turn calls
    // updatePrintChoices and so restarts the warning timer.
    const auto changed = [this] { updatePreview(); };
    connect(ColorModeComboBox, &QComboBox::currentIndexChanged, this, changed);
    connect(FoilComboBox, &QComboBox::currentIndexChanged, this, changed);
    connect(BleedSpinBox, &QDoubleSpinBox::valueChanged, this, changed);
    connect(TrapSpinBox, &QDoubleSpinBox::valueChanged, this, changed);
    connect(MinFoilLineSpinBox, &QDoubleSpinBox::valueChanged, this, changed);
    connect(FoilNameEdit, &QLineEdit::textChanged, this, changed);
    connect(RichBlackCheckBox, &QCheckBox::toggled, this, changed);
    connect(SafeMarginSpinBox, &QDoubleSpinBox::valueChanged, this, changed);
    return box;
}

// The colour mode, foil and bleed as the format's row allows them (colour for PDF only, foil for a CMYK PDF only,
// bleed for all but SVG and the RGB PDF); the warning about thin lines for the size as it stands.
void TPrintExportDialog::updatePrintChoices()
{
    // Returns while the print box is not yet built and while boxes are being set together.
    // setOptions and unitChanged call the update themselves afterwards.
    if (!ColorModeComboBox || m_coupling)
        return;
    const FileFormat format = drawnFormat(FormatComboBox->currentIndex()).format;
    const bool cmyk = FormatTakesCmyk(format);
    // The same rule as options(): the output is CMYK only when the format takes CMYK and the box
    // says CMYK. A CMYK choice left over from a PDF counts as RGB under PNG.
    const TPrintColor color = cmyk && ColorModeComboBox->currentIndex() == 1 ? TPrintColor::Cmyk : TPrintColor::Rgb;
    ColorModeComboBox->setEnabled(cmyk);
    FoilComboBox->setEnabled(FormatTakesFoil(format, color));
    BleedSpinBox->setEnabled(FormatTakesBleed(format, color));
    // The trap box, and the two boxes that follow its state, are enabled only when foil is allowed
    // and a foil other than None is chosen.
    TrapSpinBox->setEnabled(FormatTakesFoil(format, color) && FoilComboBox->currentIndex() > 0);
    MinFoilLineSpinBox->setEnabled(TrapSpinBox->isEnabled());
    FoilNameEdit->setEnabled(TrapSpinBox->isEnabled());
    RichBlackCheckBox->setEnabled(color == TPrintColor::Cmyk);
    CmykProfileComboBox->setEnabled(color == TPrintColor::Cmyk);
    // The thin-line check draws the laurel large: once the changes of a moment are all made.
    m_warningTimer->start();
}

void TPrintExportDialog::updateWarnings()
{
    // Only one check runs at a time. A request made during a running check only marks the result
    // stale, and showWarnings then starts another, so the label ends up matching the latest
    // choices.
    if (m_warningsChecking) {
        m_warningsStale = true;
        return;
    }
    m_warningsStale = false;
    TPrintExportOptions chosen;
    try {
        // If the options cannot be read, the label is hidden and no check is started.
        chosen = options();
    } catch (const std::exception &) {
        ThinLineLabel->clear();
        ThinLineLabel->hide();
        return;
    }
    m_warningsChecking = true;
    const Composition composition = m_composition;
    // The check keeps its own copies; the masks it draws are shared under a lock.
    auto promise = std::make_shared<QPromise<QString>>();
    m_warningWatcher->setFuture(promise->future());
    promise->start();
    QThreadPool::globalInstance()->start([promise, composition, chosen] {
        QString warning;
        try {
            QStringList warnings {PrintThinLineWarning(composition, chosen), PrintTrapWarning(composition, chosen)};
            // Empty results are dropped. A trap warning alone becomes the whole text, and two
            // warnings become two lines.
            warnings.removeAll(QString());
            warning = warnings.join(QLatin1Char('\n'));
        } catch (const std::exception &) {
            // A check that throws shows no warning rather than letting the exception leave the
            // worker.
            warning.clear();
        }
        promise->addResult(warning);
        // finish() is what makes the watcher emit finished. Without it the dialog would stay in
        // the checking state.
        promise->finish();
    });
}

void TPrintExportDialog::showWarnings()
{
    // The checking flag is cleared first, so that a stale result can start a new check at once.
    m_warningsChecking = false;
    if (m_warningsStale) {
        updateWarnings();
        return;
    }
    const QFuture<QString> future = m_warningWatcher->future();
    // A future that ended without a result shows as no warning.
    const QString warning = future.resultCount() > 0 ? future.result() : QString();
    ThinLineLabel->setText(warning);
    ThinLineLabel->setVisible(!warning.isEmpty());
}

bool TPrintExportDialog::warningsPending() const
{
    // True while a check is scheduled or running, that is, while ThinLineLabel may still change.
    return m_warningTimer->isActive() || m_warningsChecking;
}

void TPrintExportDialog::setOptions(const TPrintExportOptions &options)
{
    // The flag is saved and restored, not simply cleared, so a call made while another coupled
    // change is running leaves it set. While it is set, each box change skips updatePreview and
    // one update runs at the end.
    const bool coupling = m_coupling;
    m_coupling = true;
    // The format's row is found by address. A format not among the drawn ones gives -1, which qMax
    // turns into 0.
    FormatComboBox->setCurrentIndex(qMax(0, int(drawnFormats().indexOf(&DrawnFormatOf(options.format)))));
    m_unit = options.size.unit;
    UnitComboBox->setCurrentIndex(indexOf(kUnits, m_unit));
    for (QDoubleSpinBox *box : {WidthSpinBox, HeightSpinBox}) {
        // Decimals are set before the values, because a spin box rounds a new value to its current
        // number of decimals.
        box->setDecimals(UnitDecimals(m_unit));
        box->setSingleStep(UnitStep(m_unit));
    }
    WidthSpinBox->setValue(options.size.width);
    HeightSpinBox->setValue(options.size.height);
    DpiSpinBox->setValue(options.size.dpi);
    BackgroundComboBox->setCurrentIndex(indexOf(kBackgrounds, options.background));
    BackdropComboBox->setCurrentIndex(indexOf(kBackdrops, options.backdrop));
    BackdropComboBox->setEnabled(options.background == TPrintBackground::Transparent);
    // A saved quality is made positive and then bounded, for example -80 becomes 80, 0 becomes 1
    // and 150 becomes 100.
    QualitySpinBox->setValue(qBound(1, std::abs(options.jpegQuality), 100));
    int colorIndex = 0;
    // An invalid colour selects item 0, the wreath's own colour. A colour equal to a table row
    // selects that row, for example ColorTable[4] gives index 5. Any other colour becomes the
    // custom entry.
    if (options.wreathColor.isValid()) {
        colorIndex = -1;
        for (int i = 0; i < ColorTableCount && colorIndex < 0; ++i) {
            if (ColorToQColor(ColorTable[size_t(i)].Value, palette()) == options.wreathColor)
                colorIndex = i + 1;
        }
        if (colorIndex < 0) {
            setCustomColor(options.wreathColor);
            colorIndex = ColorTableCount + 1;
        }
    }
    WreathColorComboBox->setCurrentIndex(colorIndex);
    // The index to return to when the colour picker is cancelled later.
    m_lastColorIndex = colorIndex;
    ColorModeComboBox->setCurrentIndex(options.color == TPrintColor::Cmyk ? 1 : 0);
    // The reverse of options()' cast, which again relies on the foil items being in TFoil's order.
    FoilComboBox->setCurrentIndex(int(options.foil));
    BleedSpinBox->setValue(options.bleedMillimetres);
    TrapSpinBox->setValue(options.trapPoints);
    MinFoilLineSpinBox->setValue(options.minFoilLineMillimetres);
    FoilNameEdit->setText(options.foilName);
    RichBlackCheckBox->setChecked(options.richBlack);
    SafeMarginSpinBox->setValue(options.safeMarginMillimetres);
    // This also sets m_cmykProfile, which options() reads.
    setCmykProfileChoice(options.cmykProfile);
    m_coupling = coupling;
    updatePrintChoices();
    updatePreview();
}

TPrintExportOptions TPrintExportDialog::loadSettings()
{
    TPrintExportOptions result;
    // The defaults when nothing usable is saved: 150 by 83.1 millimetres, with the format,
    // background and quality from TPrintExportOptions.
    result.size.width = 150;
    result.size.height = 83.1; // the lock's height for 150 mm
    result.size.unit = TSizeUnit::Millimetres;
    // Without an ini file every default stays.
    if (!EnvIniFile)
        return result;
    const TMemIniFile &ini = *EnvIniFile;
    const QString format = ini.ReadString(kSection, QStringLiteral("Format"), formatKey(result.format));
    // Keys are matched ignoring case, and an unknown key keeps the default format.
    for (const OutputFormatRow *f : drawnFormats()) {
        if (format.compare(f->key, Qt::CaseInsensitive) == 0)
            result.format = f->format;
    }
    const QString unit = ini.ReadString(kSection, QStringLiteral("Unit"), UnitSuffix(result.size.unit));
    for (TSizeUnit u : kUnits) {
        if (unit.compare(UnitSuffix(u), Qt::CaseInsensitive) == 0)
            result.size.unit = u;
    }
    bool ok = false;
    const double width = ini.ReadString(kSection, QStringLiteral("Width"), QString()).toDouble(&ok);
    if (ok && width > 0)
        result.size.width = width;
    const double height = ini.ReadString(kSection, QStringLiteral("Height"), QString()).toDouble(&ok);
    if (ok && height > 0)
        result.size.height = height;
    // The saved dpi is clamped into the printable range, so an out-of-range entry becomes the
    // nearer limit rather than the default.
    result.size.dpi
        = qBound(PrintMinDpi, ini.ReadInteger(kSection, QStringLiteral("Dpi"), PrintDefaultDpi), PrintMaxDpi);
    const QString background = ini.ReadString(kSection, QStringLiteral("Background"), backgroundKey(result.background));
    for (TPrintBackground b : kBackgrounds) {
        if (background.compare(backgroundKey(b), Qt::CaseInsensitive) == 0)
            result.background = b;
    }
    // An absent backdrop reads as an empty string, matches no key, and so keeps the default.
    const QString backdrop = ini.ReadString(kSection, QStringLiteral("Backdrop"), QString());
    for (Backdrop b : kBackdrops) {
        if (backdrop.compare(backdropKey(b), Qt::CaseInsensitive) == 0)
            result.backdrop = b;
    }
    // An empty or unreadable entry gives an invalid QColor, which keeps the wreath's own colour.
    const QColor color(ini.ReadString(kSection, QStringLiteral("WreathColor"), QString()));
    if (color.isValid())
        result.wreathColor = color;
    result.jpegQuality = qBound(1, ini.ReadInteger(kSection, QStringLiteral("JpegQuality"), result.jpegQuality), 100);
    // The print choices, each as it was last saved; what cannot be read keeps its default.
    if (ini.ReadString(kSection, QStringLiteral("ColorMode"), QString())
            .compare(QLatin1String("cmyk"), Qt::CaseInsensitive)
        == 0)
        result.color = TPrintColor::Cmyk;
    if (const Result<TFoil> foil = ParseFoil(ini.ReadString(kSection, QStringLiteral("Foil"), QString())); foil.ok())
        result.foil = foil.value();
    // A saved number replaces the default only if it parses and lies within [low, high]. For
    // example, Bleed=-2 or Bleed=abc keeps the default bleed.
    const auto readNumber = [&ini](const char *key, double low, double high, double *value) {
        bool read = false;
        const double number = ini.ReadString(kSection, QLatin1String(key), QString()).toDouble(&read);
        if (read && number >= low && number <= high)
            *value = number;
    };
    readNumber("Bleed", 0, PrintMaxBleedMillimetres, &result.bleedMillimetres);
    readNumber("Trap", 0, PrintMaxTrapPoints, &result.trapPoints);
    readNumber("MinFoilLine", PrintMinFoilLineLow, PrintMinFoilLineHigh, &result.minFoilLineMillimetres);
    readNumber("SafeMargin", 0, 50, &result.safeMarginMillimetres);
    if (const Result<QString> name = ParseFoilName(ini.ReadString(kSection, QStringLiteral("FoilName"), QString()));
        name.ok())
        result.foilName = name.value();
    result.richBlack = ini.ReadBool(kSection, QStringLiteral("RichBlack"), false);
    // A profile that has gone (or broken) since gives way to the built-in one.
    const QString profile = ini.ReadString(kSection, QStringLiteral("CmykProfile"), QString());
    // The saved profile is loaded once here to check it is still usable. An empty or failing path
    // leaves the built-in profile.
    if (!profile.isEmpty() && CmykProfile(profile).ok())
        result.cmykProfile = profile;
    return result;
}

bool TPrintExportDialog::loadLock()
{
    // Without an ini file, or with no saved entry, the lock starts on.
    return !EnvIniFile || EnvIniFile->ReadBool(kSection, QStringLiteral("Lock"), true);
}

void TPrintExportDialog::saveSettings(const TPrintExportOptions &options, bool lock)
{
    if (!EnvIniFile)
        return;
    TMemIniFile &ini = *EnvIniFile;
    ini.WriteString(kSection, QStringLiteral("Format"), formatKey(options.format));
    // Ten significant digits keep values such as 83.1 as "83.1" and 150 as "150", with no trailing
    // zeros.
    ini.WriteString(kSection, QStringLiteral("Width"), QString::number(options.size.width, 'g', 10));
    ini.WriteString(kSection, QStringLiteral("Height"), QString::number(options.size.height, 'g', 10));
    ini.WriteString(kSection, QStringLiteral("Unit"), UnitSuffix(options.size.unit));
    ini.WriteInteger(kSection, QStringLiteral("Dpi"), options.size.dpi);
    ini.WriteBool(kSection, QStringLiteral("Lock"), lock);
    ini.WriteString(kSection, QStringLiteral("Background"), backgroundKey(options.background));
    // Written once chosen, so that the settings of those who never choose one keep their bytes.
    if (options.backdrop != Backdrop::Paper || ini.ValueExists(kSection, QStringLiteral("Backdrop")))
        ini.WriteString(kSection, QStringLiteral("Backdrop"), backdropKey(options.backdrop));
    ini.WriteString(kSection, QStringLiteral("WreathColor"),
        options.wreathColor.isValid() ? options.wreathColor.name(QColor::HexRgb) : QString());
    ini.WriteInteger(kSection, QStringLiteral("JpegQuality"), options.jpegQuality);
    // The print choices, each written once it differs from its default (or was written before), so that the
    // settings of those who never print keep their bytes.
    const TPrintExportOptions defaults;
    // A key is written once it differs from its default or already exists. A value written once
    // therefore keeps following later changes, including a change back to the default.
    const auto write = [&ini](const char *key, bool differs, const QString &value) {
        if (differs || ini.ValueExists(kSection, QLatin1String(key)))
            ini.WriteString(kSection, QLatin1String(key), value);
    };
    const auto number = [](double value) { return QString::number(value, 'g', 10); };
    // The order matches TFoil, so a clamped int(options.foil) indexes its key, for example 3 gives
    // "all".
    const char *foils[] = {"none", "wreath", "text", "all"};
    write("ColorMode", options.color != defaults.color,
        options.color == TPrintColor::Cmyk ? QStringLiteral("cmyk") : QStringLiteral("rgb"));
    write("Foil", options.foil != defaults.foil, QLatin1String(foils[qBound(0, int(options.foil), 3)]));
    write("Bleed", options.bleedMillimetres != defaults.bleedMillimetres, number(options.bleedMillimetres));
    write("Trap", options.trapPoints != defaults.trapPoints, number(options.trapPoints));
    write("MinFoilLine", options.minFoilLineMillimetres != defaults.minFoilLineMillimetres,
        number(options.minFoilLineMillimetres));
    write("FoilName", options.foilName != defaults.foilName, options.foilName);
    write("RichBlack", options.richBlack != defaults.richBlack,
        options.richBlack ? QStringLiteral("1") : QStringLiteral("0"));
    write("SafeMargin", options.safeMarginMillimetres != defaults.safeMarginMillimetres,
        number(options.safeMarginMillimetres));
    // The profile is written once a file has been chosen. Later, an empty value is written over an
    // existing key when the built-in profile is chosen again.
    write("CmykProfile", !options.cmykProfile.isEmpty(), options.cmykProfile);
    // The changes are only in memory until UpdateFile writes the ini to disk.
    ini.UpdateFile();
}

QString TPrintExportDialog::fileFilter(FileFormat format)
{
    return DrawnFormatOf(format).filter;
}

QString TPrintExportDialog::fileExtension(FileFormat format)
{
    return DrawnFormatOf(format).extension();
}

void TPrintExportDialog::formatChanged()
{
    const OutputFormatRow &format = drawnFormat(FormatComboBox->currentIndex());
    // The quality box is enabled only for a format that uses a quality setting.
    QualitySpinBox->setEnabled(format.quality);
    // A format without transparency (JPEG) has a white background unless another is chosen.
    if (!format.alpha && BackgroundComboBox->currentIndex() == 0)
        BackgroundComboBox->setCurrentIndex(1);
    // Disabling the Transparent item keeps a format without transparency from offering it in the
    // list. If the model is not a QStandardItemModel, the item stays enabled.
    if (auto *model = qobject_cast<QStandardItemModel *>(BackgroundComboBox->model())) {
        if (QStandardItem *transparent = model->item(0))
            transparent->setEnabled(format.alpha);
    }
    updatePreview();
}

void TPrintExportDialog::unitChanged()
{
    const TSizeUnit unit = kUnits[qBound(0, UnitComboBox->currentIndex(), 2)];
    // Returns when the unit is already current, for example after setOptions has set both m_unit
    // and the chooser.
    if (unit == m_unit)
        return;
    const int dpi = DpiSpinBox->value();
    // Both sides are converted with the dpi as it stands, because going to or from pixels needs
    // it.
    const double width = ConvertLength(WidthSpinBox->value(), m_unit, unit, dpi);
    const double height = ConvertLength(HeightSpinBox->value(), m_unit, unit, dpi);
    m_unit = unit;
    const bool coupling = m_coupling;
    // Coupling holds off widthChanged's lock and updatePreview during the two setValue calls,
    // leaving one preview at the end.
    m_coupling = true;
    for (QDoubleSpinBox *box : {WidthSpinBox, HeightSpinBox}) {
        box->setDecimals(UnitDecimals(unit));
        box->setSingleStep(UnitStep(unit));
    }
    WidthSpinBox->setValue(width);
    // With the lock on, the height is recomputed from the width as the box rounded it, so the pair
    // stays in proportion after the rounding to the new unit's decimals.
    HeightSpinBox->setValue(LockCheckBox->isChecked() ? LockedHeight(WidthSpinBox->value(), unit) : height);
    m_coupling = coupling;
    updatePreview();
}

void TPrintExportDialog::widthChanged()
{
    // Coupling is set while the other box is changed, so that heightChanged does not answer by
    // recomputing the width. That inner change also skips updatePreview, leaving one redraw per
    // user edit.
    if (!m_coupling && LockCheckBox->isChecked()) {
        m_coupling = true;
        HeightSpinBox->setValue(LockedHeight(WidthSpinBox->value(), m_unit));
        m_coupling = false;
    }
    updatePreview();
}

void TPrintExportDialog::heightChanged()
{
    if (!m_coupling && LockCheckBox->isChecked()) {
        m_coupling = true;
        WidthSpinBox->setValue(LockedWidth(HeightSpinBox->value(), m_unit));
        m_coupling = false;
    }
    updatePreview();
}

void TPrintExportDialog::wreathColorChosen(int index)
{
    // Any other item is only remembered. Its preview comes from the currentIndexChanged
    // connection.
    if (index != ColorTableCount + 1) {
        m_lastColorIndex = index;
        return;
    }
    // The picker starts at the last custom colour, or at a fixed colour when none has been chosen
    // yet.
    const QColor color = ChooseColor(
        this, m_customColor.isValid() ? m_customColor : QColor(0xD4, 0xAF, 0x37), QStringLiteral("Wreath Colour"));
    if (!color.isValid()) {
        // A cancelled picker returns the chooser to the item before, for example table row 3
        // rather than the custom entry.
        WreathColorComboBox->setCurrentIndex(m_lastColorIndex);
        return;
    }
    setCustomColor(color);
    m_lastColorIndex = index;
    // An explicit redraw is needed because currentIndexChanged does not fire when the custom entry
    // was already current and only its colour changed.
    updatePreview();
}

void TPrintExportDialog::setCustomColor(const QColor &color)
{
    m_customColor = color;
    const int custom = ColorTableCount + 1;
    // The entry shows the colour's code in capitals, for example "Custom colour #1A2B3C...".
    WreathColorComboBox->setItemText(custom, QStringLiteral("Custom colour %1...").arg(color.name().toUpper()));
    WreathColorComboBox->setItemIcon(custom, listSwatch(color));
}

Composition TPrintExportDialog::drawnComposition() const
{
    // Fitting works on a copy, so the dialog's own composition keeps the user's font sizes and a
    // check box can be turned off again.
    Composition drawn = m_composition;
    // The null check covers calls made before FitCheckBox is created.
    if (FitCheckBox && FitCheckBox->isChecked())
        FitLines(drawn);
    return drawn;
}

void TPrintExportDialog::updateOverflow()
{
    Composition drawn = drawnComposition();
    // Overshoots are measured with the copy set to the Preview layout.
    drawn.layout = Composition::Layout::Preview;
    const QString warning = OverflowSummary(LineOvershoots(drawn));
    OverflowLabel->setText(warning);
    OverflowLabel->setVisible(!warning.isEmpty());
}

void TPrintExportDialog::updatePreview()
{
    // Skipped while boxes are being set together. The code that set the coupling calls this once
    // at the end.
    if (m_coupling)
        return;
    updateOverflow();
    updatePrintChoices();
    const TPrintExportOptions chosen = options();
    // An empty message means the size can be exported, and the label shows the resulting pixel
    // size. Otherwise the reason replaces it.
    const QString problem = PrintSizeError(chosen.size).message();
    if (problem.isEmpty())
        PixelSizeLabel->setText(
            QStringLiteral("%1 × %2 pixels").arg(chosen.size.pixelWidth()).arg(chosen.size.pixelHeight()));
    else
        PixelSizeLabel->setText(problem);
    QImage picture;
    try {
        // A drawing failure leaves an empty preview rather than letting an exception leave a slot.
        picture = PrintPreview(drawnComposition(), chosen, kPreviewSize);
    } catch (const std::exception &) {
        picture = QImage();
    }
    if (picture.isNull()) {
        PreviewLabel->clear();
        return;
    }
    QPixmap shown = OverCheckerboard(picture);
    // The safe zone of a print, dashed: text outside it is warned of.
    if (chosen.safeMarginMillimetres > 0) {
        // The dashed zone is drawn only for print output, that is CMYK or a bleed above 0, and
        // only for a size that can be exported.
        const bool print = chosen.color == TPrintColor::Cmyk || chosen.bleedMillimetres > 0;
        const QSize pixels = PrintPixelSize(chosen);
        if (print && problem.isEmpty() && pixels.width() > 0 && pixels.height() > 0) {
            const QRectF zone = PrintSafeZone(chosen);
            // The zone is in the full picture's pixels and is scaled to the preview. For example,
            // a picture 4000 pixels wide shown 480 wide scales by 0.12.
            const QTransform scale = QTransform::fromScale(
                double(shown.width()) / pixels.width(), double(shown.height()) / pixels.height());
            QPainter painter(&shown);
            QPen pen(QColor(0, 160, 220));
            pen.setStyle(Qt::DashLine);
            painter.setPen(pen);
            painter.drawRect(scale.mapRect(zone));
        }
    }
    PreviewLabel->setPixmap(shown);
}

void TPrintExportDialog::save()
{
    TPrintExportOptions chosen = options();
    // The choices are checked before the file dialog opens, so a refused size does not cost the
    // user a file name.
    if (const Result<> checked = PrintExportError(chosen); !checked) {
        ShowError(checked.message());
        return;
    }
    if (chosen.foil != TFoil::None) {
        // options() quietly kept the default for a foil name the plate cannot take, so the name is
        // checked here and its reason shown.
        if (const Result<QString> name = ParseFoilName(FoilNameEdit->text()); !name.ok()) {
            ShowError(name.message());
            return;
        }
    }

    TFileDialogRequest request;
    request.kind = TFileDialogRequest::Save;
    request.title = QStringLiteral("Export for Print and Web");
    request.filter = fileFilter(chosen.format);
    request.defaultExt = fileExtension(chosen.format);
    // The folder rules of the export dialog: the default folder, else the last export's, else the project's, else the
    // system's choice.
    request.initialDir = FileDialogs::ExportFolder(EnvOptions.DefaultPath, LastDir, ProjectDir);
    if (!ProjectName.isEmpty())
        request.initialName = ProjectName + QLatin1Char('.') + request.defaultExt;
    QString fileName = FileDialogs::Run(this, request);
    if (fileName.isEmpty())
        return;
    // The file's extension and its contents never disagree: a typed extension of another drawn format chooses that
    // format, and a name without one of them takes the chosen format's.
    if (const OutputFormatRow *typed = OutputFormatForName(fileName); typed && typed->drawn) {
        if (typed->format != chosen.format) {
            // Changing the chooser runs formatChanged, which can switch the background, for
            // example from Transparent to White for JPEG. The options are therefore read again and
            // checked again. For example, choosing PNG and typing "laurel.pdf" switches the export
            // to PDF.
            FormatComboBox->setCurrentIndex(qMax(0, int(drawnFormats().indexOf(typed))));
            chosen = options();
            if (const Result<> refused = PrintExportError(chosen); !refused) {
                ShowError(refused.message());
                return;
            }
        }
    } else {
        // This branch also takes a name with a non-drawn extension, so "a.bmp" becomes "a.bmp.png"
        // under PNG. The file dialog saw only the name without the added extension, so replacing
        // an existing file is asked about here.
        fileName += QLatin1Char('.') + fileExtension(chosen.format);
        if (QFileInfo::exists(fileName)
            && !AskYesNo(QStringLiteral("%1 already exists.\nDo you want to replace it?")
                             .arg(QDir::toNativeSeparators(fileName))))
            return;
    }

    std::unique_ptr<QProgressDialog> progress;
    const qint64 pixels = qint64(chosen.size.pixelWidth()) * chosen.size.pixelHeight();
    // A progress bar appears only above four million pixels, for example for 3000×3000 but not for
    // 2000×2000.
    if (pixels > kProgressPixels) {
        // An empty button text gives the progress dialog no cancel button. A minimum duration of 0
        // shows it at once.
        progress = std::make_unique<QProgressDialog>(QStringLiteral("Making the picture..."), QString(), 0, 100, this);
        progress->setObjectName(QStringLiteral("PrintExportProgress"));
        progress->setWindowTitle(windowTitle());
        progress->setWindowModality(Qt::WindowModal);
        progress->setMinimumDuration(0);
        progress->setValue(0);
    }
    // The result starts as a failure. If RunGuarded fails, the method returns before reading it.
    Result<> result = Result<>::failure(QString());
    const bool ran = RunGuarded([&] {
        result = ExportForPrint(drawnComposition(), chosen, fileName, [&](int percent) {
            if (progress)
                progress->setValue(percent);
        });
    });
    // The progress dialog is closed before any error message is shown.
    progress.reset();
    // When the guarded run fails, the dialog stays open and nothing is remembered.
    if (!ran)
        return;
    if (!result.ok()) {
        ShowError(result.message());
        return;
    }
    // LastDir keeps a trailing slash.
    LastDir = QFileInfo(fileName).absolutePath() + QLatin1Char('/');
    SavedFile = fileName;
    // The print choices are remembered as the boxes hold them, also those this format leaves unused.
    TPrintExportOptions remembered = chosen;
    // Unlike options(), nothing is gated by format here. A CMYK choice made for a PDF is
    // remembered even after saving a PNG.
    remembered.color = ColorModeComboBox->currentIndex() == 1 ? TPrintColor::Cmyk : TPrintColor::Rgb;
    remembered.foil = TFoil(qBound(0, FoilComboBox->currentIndex(), 3));
    remembered.bleedMillimetres = BleedSpinBox->value();
    remembered.trapPoints = TrapSpinBox->value();
    remembered.minFoilLineMillimetres = MinFoilLineSpinBox->value();
    // A foil name the plate cannot take is not remembered. The name already in chosen stays.
    if (const Result<QString> name = ParseFoilName(FoilNameEdit->text()); name.ok())
        remembered.foilName = name.value();
    remembered.richBlack = RichBlackCheckBox->isChecked();
    remembered.cmykProfile = m_cmykProfile;
    // Whether or not the settings could be written, the export succeeded and the dialog closes.
    RunGuarded([&] { saveSettings(remembered, LockCheckBox->isChecked()); });
    accept();
}

/*
 * Runs the Export Animation dialog: widgets for the clip, picture size, background and output, a
 * live preview with a play timer, and the save flow that validates, asks for a name and writes the
 * file. Widget signals go to handlers that adjust related widgets, and then updatePreview renders
 * one frame from a fresh choices(). m_coupling is a shared flag: while it is set, the handlers do
 * nothing, so a batch of programmatic changes does not cascade or redraw many times. save() checks
 * the choices, reconciles the typed name with the output, and then write() runs the export on a
 * QThread under a nested event loop. The settings are stored only after a successful write.
 */
#include "dialogs/AnimationExportDialog.h"

#include "controls/FileDialogs.h"
#include "dialogs/DialogPreview.h"
#include "export/PrintSize.h"
#include "model/CorvantaLib.h"
#include "model/CorvantaType.h"
#include "model/IniFiles.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QEventLoop>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QProgressDialog>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>

#include <atomic>
#include <cmath>
#include <memory>

namespace {

// Every remembered choice is read from and written to this one settings section.
const QString kAnimationSection = QStringLiteral("AnimationExport");
// The preview label has this fixed size, and every preview frame is rendered at it.
constexpr QSize kClipPreviewSize(384, 213);
// This largest side in pixels bounds both the spin boxes and the width and height read from
// settings.
constexpr int kMaxSide = 9999;

// These arrays are parallel by index to each other and to the combo box rows. Background row i is
// kClipBackgrounds[i] and kBackgroundKeys[i], and format row i is kClipOutputs[i] and
// kOutputKeys[i]. Reordering one of them alone mismatches stored settings and file extensions.
const TPrintBackground kClipBackgrounds[]
    = {TPrintBackground::Transparent, TPrintBackground::White, TPrintBackground::Black, TPrintBackground::Picture};
const AnimationOutput kClipOutputs[]
    = {AnimationOutput::ProRes, AnimationOutput::Vp9, AnimationOutput::H264, AnimationOutput::PngSequence};
// Each key serves as both the stored settings value and the file extension given to the chooser.
const char *const kOutputKeys[] = {"mov", "webm", "mp4", "png"};
const char *const kBackgroundKeys[] = {"transparent", "white", "black", "picture"};
// A PNG sequence named without a placeholder gets this before its .png.
const QString kFrameSuffix = QStringLiteral("-{frame:3}");

// Returns the position of value in items, or 0 when it is absent, so an unknown value maps to the
// first entry.
template <typename T, size_t N> int itemIndex(const T (&items)[N], T value)
{
    for (size_t i = 0; i < N; ++i) {
        if (items[i] == value)
            return int(i);
    }
    return 0;
}

// Matches case-insensitively. loadSettings passes a fallback of 0 so an unknown key picks the
// first entry, while save passes -1 to detect an extension that is not an output.
template <size_t N> int keyIndex(const char *const (&keys)[N], const QString &key, int fallback)
{
    for (size_t i = 0; i < N; ++i) {
        if (key.compare(QLatin1String(keys[i]), Qt::CaseInsensitive) == 0)
            return int(i);
    }
    return fallback;
}

// "ProRes 4444 with Alpha (*.mov)" as the choosers take it: "ProRes 4444 with Alpha|*.mov".
QString chooserFilter(AnimationOutput output)
{
    // This assumes AnimationOutputFilters is in kClipOutputs order. QStringList::value gives an
    // empty string for an index out of range.
    const QString filter = AnimationOutputFilters().value(itemIndex(kClipOutputs, output));
    const qsizetype open = filter.lastIndexOf(QLatin1String(" ("));
    // For example, with "ProRes 4444 with Alpha (*.mov)", left(open) is the title and mid(open +
    // 2) is "*.mov)". Chopping the final ")" leaves "*.mov".
    return filter.left(open) + QLatin1Char('|') + filter.mid(open + 2).chopped(1);
}

// The chooser's entry of an output: its filter without the pattern.
QString outputTitle(AnimationOutput output)
{
    const QString filter = AnimationOutputFilters().value(itemIndex(kClipOutputs, output));
    return filter.left(filter.lastIndexOf(QLatin1String(" (")));
}

} // namespace

// The dialog keeps its own copy of the composition, which both the preview and the export read.
AnimationExportDialog::AnimationExportDialog(const Composition &composition, QWidget *parent)
    : QDialog(parent)
    , m_composition(composition)
{
    setObjectName(QStringLiteral("AnimationExportDialog"));
    setWindowTitle(QStringLiteral("Export Animation"));

    AnimationComboBox = new QComboBox(this);
    AnimationComboBox->setObjectName(QStringLiteral("AnimationComboBox"));
    // Rows follow the enum order, so choices() can cast currentIndex straight back to the enum.
    for (int i = 0; i < AnimationKindCount; ++i)
        AnimationComboBox->addItem(AnimationKindTitle(AnimationKind(i)));
    DurationSpinBox = new QDoubleSpinBox(this);
    DurationSpinBox->setObjectName(QStringLiteral("DurationSpinBox"));
    DurationSpinBox->setRange(AnimationOptions::MinDuration, AnimationOptions::MaxDuration);
    DurationSpinBox->setDecimals(1);
    DurationSpinBox->setSingleStep(0.5);
    DurationSpinBox->setSuffix(QStringLiteral(" s"));
    FpsSpinBox = new QSpinBox(this);
    FpsSpinBox->setObjectName(QStringLiteral("FpsSpinBox"));
    FpsSpinBox->setRange(AnimationOptions::MinFps, AnimationOptions::MaxFps);
    FpsSpinBox->setSuffix(QStringLiteral(" frames/s"));
    EasingComboBox = new QComboBox(this);
    EasingComboBox->setObjectName(QStringLiteral("EasingComboBox"));
    for (int i = 0; i < AnimationEasingCount; ++i)
        EasingComboBox->addItem(AnimationEasingTitle(AnimationEasing(i)));

    WidthSpinBox = new QSpinBox(this);
    WidthSpinBox->setObjectName(QStringLiteral("WidthSpinBox"));
    HeightSpinBox = new QSpinBox(this);
    HeightSpinBox->setObjectName(QStringLiteral("HeightSpinBox"));
    for (QSpinBox *box : {WidthSpinBox, HeightSpinBox}) {
        box->setRange(1, kMaxSide);
        box->setSuffix(QStringLiteral(" px"));
    }
    LockCheckBox = new QCheckBox(QStringLiteral("Keep the laurel's proportion (800:443)"), this);
    LockCheckBox->setObjectName(QStringLiteral("LockCheckBox"));
    BackgroundComboBox = new QComboBox(this);
    BackgroundComboBox->setObjectName(QStringLiteral("BackgroundComboBox"));
    BackgroundComboBox->addItems({QStringLiteral("Transparent"), QStringLiteral("White"), QStringLiteral("Black"),
        QStringLiteral("The wreath picture's own")});
    FormatComboBox = new QComboBox(this);
    FormatComboBox->setObjectName(QStringLiteral("FormatComboBox"));
    for (AnimationOutput output : kClipOutputs)
        FormatComboBox->addItem(outputTitle(output));

    PreviewLabel = new QLabel(this);
    PreviewLabel->setObjectName(QStringLiteral("PreviewLabel"));
    PreviewLabel->setFixedSize(kClipPreviewSize);
    PreviewLabel->setAlignment(Qt::AlignCenter);
    PreviewLabel->setFrameShape(QFrame::StyledPanel);
    PlayButton = new QPushButton(QStringLiteral("Play"), this);
    PlayButton->setObjectName(QStringLiteral("PlayButton"));
    PlayButton->setAutoDefault(false);
    TimeSlider = new QSlider(Qt::Horizontal, this);
    TimeSlider->setObjectName(QStringLiteral("TimeSlider"));
    TimeLabel = new QLabel(this);
    TimeLabel->setObjectName(QStringLiteral("TimeLabel"));
    m_playTimer = new QTimer(this);
    m_playTimer->setObjectName(QStringLiteral("PlayTimer"));

    auto *clipBox = new QGroupBox(QStringLiteral("Clip"), this);
    auto *clipForm = new QFormLayout(clipBox);
    clipForm->addRow(QStringLiteral("Animation:"), AnimationComboBox);
    clipForm->addRow(QStringLiteral("Duration:"), DurationSpinBox);
    clipForm->addRow(QStringLiteral("Frame rate:"), FpsSpinBox);
    clipForm->addRow(QStringLiteral("Easing:"), EasingComboBox);

    auto *sizeRow = new QHBoxLayout;
    sizeRow->addWidget(WidthSpinBox);
    sizeRow->addWidget(new QLabel(QStringLiteral("×"), this));
    sizeRow->addWidget(HeightSpinBox);
    auto *pictureBox = new QGroupBox(QStringLiteral("Picture"), this);
    auto *pictureForm = new QFormLayout(pictureBox);
    pictureForm->addRow(QStringLiteral("Width × height:"), sizeRow);
    pictureForm->addRow(QString(), LockCheckBox);
    pictureForm->addRow(QStringLiteral("Background:"), BackgroundComboBox);
    pictureForm->addRow(QStringLiteral("Format:"), FormatComboBox);

    auto *transport = new QHBoxLayout;
    transport->addWidget(PlayButton);
    transport->addWidget(TimeSlider, 1);
    transport->addWidget(TimeLabel);
    auto *previewColumn = new QVBoxLayout;
    previewColumn->addWidget(PreviewLabel);
    previewColumn->addLayout(transport);
    previewColumn->addStretch();

    auto *choicesColumn = new QVBoxLayout;
    choicesColumn->addWidget(clipBox);
    choicesColumn->addWidget(pictureBox);
    choicesColumn->addStretch();

    auto *buttons = new QDialogButtonBox(this);
    // Save is not wired to the box's accepted signal. The dialog closes only when save() succeeds
    // and calls accept().
    SaveButton = buttons->addButton(QStringLiteral("Save..."), QDialogButtonBox::AcceptRole);
    SaveButton->setObjectName(QStringLiteral("SaveButton"));
    SaveButton->setDefault(true);
    CancelButton = buttons->addButton(QDialogButtonBox::Cancel);
    CancelButton->setObjectName(QStringLiteral("CancelButton"));

    auto *columns = new QHBoxLayout;
    columns->addLayout(choicesColumn);
    columns->addLayout(previewColumn);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(columns);
    layout->addWidget(buttons);
    // The dialog takes its layout's size hint and cannot be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // This runs before any connection exists, so loading the settings fires no handler; setChoices
    // ends with one clipChanged that sizes the slider and draws the preview.
    setChoices(loadSettings());

    connect(AnimationComboBox, &QComboBox::currentIndexChanged, this, [this] { updatePreview(); });
    connect(DurationSpinBox, &QDoubleSpinBox::valueChanged, this, &AnimationExportDialog::clipChanged);
    connect(FpsSpinBox, &QSpinBox::valueChanged, this, &AnimationExportDialog::clipChanged);
    connect(EasingComboBox, &QComboBox::currentIndexChanged, this, [this] { updatePreview(); });
    connect(WidthSpinBox, &QSpinBox::valueChanged, this, &AnimationExportDialog::widthChanged);
    connect(HeightSpinBox, &QSpinBox::valueChanged, this, &AnimationExportDialog::heightChanged);
    // Turning the lock on re-derives the height from the current width. Turning it off leaves both
    // values as they are.
    connect(LockCheckBox, &QCheckBox::toggled, this, [this](bool on) {
        if (on)
            widthChanged();
    });
    connect(BackgroundComboBox, &QComboBox::currentIndexChanged, this, [this] { updatePreview(); });
    connect(FormatComboBox, &QComboBox::currentIndexChanged, this, &AnimationExportDialog::formatChanged);
    connect(TimeSlider, &QSlider::valueChanged, this, [this] { updatePreview(); });
    connect(PlayButton, &QPushButton::clicked, this, &AnimationExportDialog::playClicked);
    connect(m_playTimer, &QTimer::timeout, this, &AnimationExportDialog::tick);
    connect(SaveButton, &QPushButton::clicked, this, &AnimationExportDialog::save);
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
    // The preview opens on the finished laurel, the frame the clip ends on.
    TimeSlider->setValue(TimeSlider->maximum());
    // Greys out Transparent when the loaded format has no alpha, moving a Transparent choice to
    // the picture's own background, and draws the preview.
    formatChanged();
}

AnimationExportDialog::~AnimationExportDialog() = default;

AnimationExportDialog::Choices AnimationExportDialog::choices() const
{
    Choices result;
    // qBound keeps an index of -1, from an empty combo, inside the enum's range.
    result.animation.kind = AnimationKind(qBound(0, AnimationComboBox->currentIndex(), AnimationKindCount - 1));
    result.animation.duration = DurationSpinBox->value();
    result.animation.fps = FpsSpinBox->value();
    result.animation.easing = AnimationEasing(qBound(0, EasingComboBox->currentIndex(), AnimationEasingCount - 1));
    // The picture is always PNG in pixels; only the size and background come from the widgets.
    result.picture.format = FileFormat::Png;
    result.picture.size.unit = TSizeUnit::Pixels;
    result.picture.size.width = WidthSpinBox->value();
    result.picture.size.height = HeightSpinBox->value();
    // 3 is the last index of the four-entry arrays.
    result.picture.background = kClipBackgrounds[qBound(0, BackgroundComboBox->currentIndex(), 3)];
    result.output = kClipOutputs[qBound(0, FormatComboBox->currentIndex(), 3)];
    result.lock = LockCheckBox->isChecked();
    return result;
}

void AnimationExportDialog::setChoices(const Choices &choices)
{
    // Saves and restores the flag so that a nested call leaves the caller's state intact. While
    // the flag is set, the lock does not derive one loaded side from the other.
    const bool coupling = m_coupling;
    m_coupling = true;
    AnimationComboBox->setCurrentIndex(int(choices.animation.kind));
    DurationSpinBox->setValue(choices.animation.duration);
    FpsSpinBox->setValue(choices.animation.fps);
    EasingComboBox->setCurrentIndex(int(choices.animation.easing));
    // Picture sizes are doubles, so they are rounded to the spin boxes' whole pixels.
    WidthSpinBox->setValue(int(std::lround(choices.picture.size.width)));
    HeightSpinBox->setValue(int(std::lround(choices.picture.size.height)));
    LockCheckBox->setChecked(choices.lock);
    BackgroundComboBox->setCurrentIndex(itemIndex(kClipBackgrounds, choices.picture.background));
    FormatComboBox->setCurrentIndex(itemIndex(kClipOutputs, choices.output));
    m_coupling = coupling;
    // Runs once after the flag is restored, to refit the slider and redraw with every value in
    // place.
    clipChanged();
}

AnimationExportDialog::Choices AnimationExportDialog::loadSettings()
{
    // These are the defaults when there is no settings file or a key is missing: a 1920 by 1063
    // pixel PNG. The other fields keep the struct's defaults.
    Choices result;
    result.picture.format = FileFormat::Png;
    result.picture.size.unit = TSizeUnit::Pixels;
    result.picture.size.width = 1920;
    result.picture.size.height = 1063;
    if (!EnvIniFile)
        return result;
    const TMemIniFile &ini = *EnvIniFile;
    AnimationKindFromName(
        ini.ReadString(kAnimationSection, QStringLiteral("Animation"), QString()), &result.animation.kind);
    AnimationEasingFromName(
        ini.ReadString(kAnimationSection, QStringLiteral("Easing"), QString()), &result.animation.easing);
    bool ok = false;
    // Duration is parsed from text, so a value that cannot be parsed keeps the default and a
    // parsed one is clamped to the allowed range.
    const double duration = ini.ReadString(kAnimationSection, QStringLiteral("Duration"), QString()).toDouble(&ok);
    if (ok)
        result.animation.duration = qBound(AnimationOptions::MinDuration, duration, AnimationOptions::MaxDuration);
    result.animation.fps = qBound(AnimationOptions::MinFps,
        ini.ReadInteger(kAnimationSection, QStringLiteral("Fps"), result.animation.fps), AnimationOptions::MaxFps);
    result.picture.size.width = qBound(
        1, ini.ReadInteger(kAnimationSection, QStringLiteral("Width"), int(result.picture.size.width)), kMaxSide);
    result.picture.size.height = qBound(
        1, ini.ReadInteger(kAnimationSection, QStringLiteral("Height"), int(result.picture.size.height)), kMaxSide);
    result.lock = ini.ReadBool(kAnimationSection, QStringLiteral("Lock"), true);
    // A missing or unknown key falls back to index 0: Transparent for the background and ProRes
    // for the format.
    result.picture.background = kClipBackgrounds[keyIndex(
        kBackgroundKeys, ini.ReadString(kAnimationSection, QStringLiteral("Background"), QString()), 0)];
    result.output = kClipOutputs[keyIndex(
        kOutputKeys, ini.ReadString(kAnimationSection, QStringLiteral("Format"), QString()), 0)];
    return result;
}

void AnimationExportDialog::saveSettings(const Choices &choices)
{
    if (!EnvIniFile)
        return;
    TMemIniFile &ini = *EnvIniFile;
    ini.WriteString(kAnimationSection, QStringLiteral("Animation"), AnimationKindName(choices.animation.kind));
    ini.WriteString(
        kAnimationSection, QStringLiteral("Duration"), QString::number(choices.animation.duration, 'g', 10));
    ini.WriteInteger(kAnimationSection, QStringLiteral("Fps"), choices.animation.fps);
    ini.WriteString(kAnimationSection, QStringLiteral("Easing"), AnimationEasingName(choices.animation.easing));
    ini.WriteInteger(kAnimationSection, QStringLiteral("Width"), int(std::lround(choices.picture.size.width)));
    ini.WriteInteger(kAnimationSection, QStringLiteral("Height"), int(std::lround(choices.picture.size.height)));
    ini.WriteBool(kAnimationSection, QStringLiteral("Lock"), choices.lock);
    ini.WriteString(kAnimationSection, QStringLiteral("Background"),
        QLatin1String(kBackgroundKeys[itemIndex(kClipBackgrounds, choices.picture.background)]));
    ini.WriteString(kAnimationSection, QStringLiteral("Format"),
        QLatin1String(kOutputKeys[itemIndex(kClipOutputs, choices.output)]));
    ini.UpdateFile();
}

int AnimationExportDialog::previewFrame() const
{
    return TimeSlider->value();
}

void AnimationExportDialog::formatChanged()
{
    // A format without transparency (H.264) is laid on the paper, as the file will be.
    const bool alpha = AnimationOutputHasAlpha(kClipOutputs[qBound(0, FormatComboBox->currentIndex(), 3)]);
    // Index 0 is Transparent and index 3 is the wreath picture's own background.
    if (!alpha && BackgroundComboBox->currentIndex() == 0)
        BackgroundComboBox->setCurrentIndex(3);
    // Disabling row 0 of the combo's item model keeps Transparent from being picked. When an alpha
    // format returns, the row is enabled again but not reselected.
    if (auto *model = qobject_cast<QStandardItemModel *>(BackgroundComboBox->model())) {
        if (QStandardItem *transparent = model->item(0))
            transparent->setEnabled(alpha);
    }
    updatePreview();
}

void AnimationExportDialog::widthChanged()
{
    // The flag stops the height change from calling heightChanged, which would in turn set the
    // width again.
    if (!m_coupling && LockCheckBox->isChecked()) {
        m_coupling = true;
        HeightSpinBox->setValue(int(std::lround(LockedHeight(WidthSpinBox->value(), TSizeUnit::Pixels))));
        m_coupling = false;
    }
}

void AnimationExportDialog::heightChanged()
{
    if (!m_coupling && LockCheckBox->isChecked()) {
        m_coupling = true;
        WidthSpinBox->setValue(int(std::lround(LockedWidth(HeightSpinBox->value(), TSizeUnit::Pixels))));
        m_coupling = false;
    }
}

// A new length or frame rate keeps the slider at the same moment of the clip.
void AnimationExportDialog::clipChanged()
{
    if (m_coupling)
        return;
    // Keeps the relative position. For example, slider 30 of 60 gives 0.5; with 120 frames the
    // last is 119 and the value becomes lround(59.5), which is 60. A one-frame clip has a maximum
    // of 0, so the slider goes to the end.
    const double at = TimeSlider->maximum() > 0 ? double(TimeSlider->value()) / TimeSlider->maximum() : 1.0;
    const int last = choices().animation.frameCount() - 1;
    // The flag keeps the slider's valueChanged from redrawing during setRange and setValue; a
    // single updatePreview follows.
    m_coupling = true;
    TimeSlider->setRange(0, last);
    TimeSlider->setValue(int(std::lround(at * last)));
    m_coupling = false;
    // Integer division gives 41 ms at 24 fps, and qMax keeps the interval at least 1 ms.
    m_playTimer->setInterval(qMax(1, 1000 / FpsSpinBox->value()));
    updatePreview();
}

void AnimationExportDialog::playClicked()
{
    if (m_playTimer->isActive()) {
        m_playTimer->stop();
        PlayButton->setText(QStringLiteral("Play"));
        return;
    }
    // Pressing Play on the last frame rewinds to frame 0 first.
    if (TimeSlider->value() == TimeSlider->maximum())
        TimeSlider->setValue(0);
    PlayButton->setText(QStringLiteral("Pause"));
    m_playTimer->start();
}

// Playing stops on the last frame, the finished laurel.
void AnimationExportDialog::tick()
{
    // setValue emits valueChanged, which redraws the preview for the new frame.
    TimeSlider->setValue(TimeSlider->value() + 1);
    if (TimeSlider->value() == TimeSlider->maximum()) {
        m_playTimer->stop();
        PlayButton->setText(QStringLiteral("Play"));
    }
}

void AnimationExportDialog::updatePreview()
{
    if (m_coupling)
        return;
    const Choices chosen = choices();
    const int frame = TimeSlider->value();
    // For example, frame 48 at 24 fps shows "2.00 s".
    TimeLabel->setText(QStringLiteral("%1 s").arg(double(frame) / chosen.animation.fps, 0, 'f', 2));
    TPrintExportOptions picture = chosen.picture;
    // The background is resolved for the chosen output, so the preview shows what the file will
    // hold.
    picture.background = AnimationBackground(picture, chosen.output);
    QImage image;
    // A renderer exception only clears the preview; it does not leave the slot.
    try {
        image = AnimationPreview(
            m_composition, picture, chosen.animation.kind, chosen.animation.progressAt(frame), kClipPreviewSize);
    } catch (const std::exception &) {
        image = QImage();
    }
    if (image.isNull())
        PreviewLabel->clear();
    else
        PreviewLabel->setPixmap(OverCheckerboard(image));
}

void AnimationExportDialog::save()
{
    // Stops playback so the slider and preview stay still while the file is chosen and written.
    m_playTimer->stop();
    PlayButton->setText(QStringLiteral("Play"));
    Choices chosen = choices();
    // Checks run in order: the clip options, then the composition against them, then the picture
    // with its resolved background. The first non-empty message is returned, and an empty one
    // means the choices may be written.
    const auto refusal = [this](const Choices &c) {
        QString problem = AnimationOptionsError(c.animation).message();
        if (problem.isEmpty())
            problem = AnimationCompositionError(m_composition, c.animation).message();
        if (problem.isEmpty()) {
            TPrintExportOptions picture = c.picture;
            picture.background = AnimationBackground(picture, c.output);
            problem = PrintExportError(picture).message();
        }
        return problem;
    };
    if (const QString problem = refusal(chosen); !problem.isEmpty()) {
        ShowError(problem);
        return;
    }

    // A sequence's suggested name gets the frame placeholder before its extension.
    const bool sequence = chosen.output == AnimationOutput::PngSequence;
    TFileDialogRequest request;
    request.kind = TFileDialogRequest::Save;
    request.title = windowTitle();
    request.filter = chooserFilter(chosen.output);
    request.defaultExt = QLatin1String(kOutputKeys[itemIndex(kClipOutputs, chosen.output)]);
    request.initialDir = FileDialogs::ExportFolder(EnvOptions.DefaultPath, LastDir, ProjectDir);
    // An untitled project gets no suggested file name.
    if (!ProjectName.isEmpty())
        request.initialName
            = ProjectName + (sequence ? kFrameSuffix : QString()) + QLatin1Char('.') + request.defaultExt;
    QString fileName = FileDialogs::Run(this, request);
    // An empty name means the chooser was cancelled.
    if (fileName.isEmpty())
        return;
    // The name and the file agree: a typed name of another output chooses it, a PNG name without a placeholder is
    // given one, and a name without a known extension takes the chosen output's.
    const QString suffix = QFileInfo(fileName).suffix();
    if (!fileName.contains(QLatin1String("{frame"))) {
        if (suffix.compare(QLatin1String("png"), Qt::CaseInsensitive) == 0) {
            // For example, "clip.png" has size 8 and suffix size 3, so the placeholder goes in at
            // index 4, giving "clip-{frame:3}.png".
            fileName.insert(fileName.size() - suffix.size() - 1, kFrameSuffix);
        } else if (keyIndex(kOutputKeys, suffix, -1) < 0) {
            // For example, "clip" with H.264 chosen becomes "clip.mp4". The chooser never saw this
            // name, so an existing file is confirmed here; sequences are not asked.
            fileName += sequence ? kFrameSuffix + QStringLiteral(".png") : QLatin1Char('.') + request.defaultExt;
            if (!sequence && QFileInfo::exists(fileName)
                && !AskYesNo(QStringLiteral("%1 already exists.\nDo you want to replace it?")
                                 .arg(QDir::toNativeSeparators(fileName))))
                return;
        }
    }
    AnimationOutput typed = chosen.output;
    if (const QString problem = AnimationNameError(fileName).message();
        !problem.isEmpty() || !AnimationOutputForName(fileName, &typed)) {
        ShowError(problem);
        return;
    }
    // A typed name of another output switches the format combo, which runs formatChanged and may
    // move the background off Transparent. The choices are then re-read and checked again.
    if (typed != chosen.output) {
        FormatComboBox->setCurrentIndex(itemIndex(kClipOutputs, typed));
        chosen = choices();
        if (const QString problem = refusal(chosen); !problem.isEmpty()) {
            ShowError(problem);
            return;
        }
    }

    const Result<> result = write(chosen, fileName);
    if (!result.ok()) {
        // A cancel by the user ends silently; every other failure is reported.
        if (result.message() != QLatin1String("Cancelled."))
            ShowError(result.message());
        return;
    }
    // LastDir keeps its trailing slash, as the header describes.
    LastDir = QFileInfo(fileName).absolutePath() + QLatin1Char('/');
    SavedFile = fileName;
    // Settings are saved only after a successful write, so a failed or cancelled export leaves the
    // remembered choices unchanged.
    RunGuarded([&] { saveSettings(chosen); });
    accept();
}

Result<> AnimationExportDialog::write(const Choices &chosen, const QString &fileName)
{
    // The range is a percentage. With autoClose and autoReset off, reaching 100 neither hides nor
    // resets the window, which lives until this function returns.
    QProgressDialog progress(QStringLiteral("Writing the animation..."), QStringLiteral("Cancel"), 0, 100, this);
    progress.setObjectName(QStringLiteral("AnimationExportProgress"));
    progress.setWindowTitle(windowTitle());
    // The window blocks input to this dialog only, while the nested loop below keeps painting and
    // delivering Cancel.
    progress.setWindowModality(Qt::WindowModal);
    progress.setAutoClose(false);
    progress.setAutoReset(false);
    progress.setMinimumDuration(0);
    progress.setValue(0);

    // The worker reads its own copies; the progress comes back to this thread through the event loop, and a
    // cancelled export is told so between frames.
    auto cancelled = std::make_shared<std::atomic<bool>>(false);
    // The shared_ptr lets this slot and the worker's cancel check hold the same flag.
    connect(&progress, &QProgressDialog::canceled, this, [cancelled] { *cancelled = true; });
    // The worker reads this copy, so the member is never read from two threads.
    const Composition composition = m_composition;
    Result<> result = Result<>::success();
    QEventLoop loop;
    // A queued update that arrives late checks this pointer and the cancel state before touching
    // the window.
    QPointer<QProgressDialog> shown(&progress);
    // The worker captures result, chosen, fileName and progress by reference; they stay valid
    // because wait() below runs before this frame unwinds.
    std::unique_ptr<QThread> worker(QThread::create([&, composition, cancelled] {
        try {
            result = WriteAnimation(
                composition, chosen.picture, chosen.animation, fileName,
                [&](int percent) {
                    // The percentage is queued to the progress window's thread, because widgets
                    // cannot be touched from the worker.
                    QMetaObject::invokeMethod(
                        &progress,
                        [shown, percent] {
                            if (shown && !shown->wasCanceled())
                                shown->setValue(percent);
                        },
                        Qt::QueuedConnection);
                },
                [cancelled] { return cancelled->load(); });
        } catch (const std::exception &failure) {
            // The exception becomes a failure result, so it does not escape the thread.
            result = Result<>::failure(QString::fromLocal8Bit(failure.what()));
        }
    }));
    // Connected before start, so a thread that finishes at once still ends the loop.
    connect(worker.get(), &QThread::finished, &loop, &QEventLoop::quit);
    worker->start();
    loop.exec();
    // Ensures the thread has fully stopped before result is read and the captured locals go out of
    // scope.
    worker->wait();
    return result;
}

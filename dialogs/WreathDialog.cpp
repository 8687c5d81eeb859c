/*
 * Builds the wreath dialog, which edits a copy of the caller's WreathChoice. It shows every wreath
 * look as a thumbnail in the current colours, finish and foot, a large preview of the whole
 * composition, and controls for wreath colour, paper colour, finish, foot and text finish. Each
 * control writes into m_choice and then redraws what depends on it. Colours, finish and foot
 * redraw both the thumbnails and the preview, while the look and the text finish redraw only the
 * preview. Thumbnails come from a cache that lasts for the whole process, keyed by look and
 * colouring. ShowWreathDialog runs the dialog modally and copies the edited choice back only on
 * OK.
 */
#include "dialogs/WreathDialog.h"

#include "composition/CompositionRenderer.h"
#include "composition/WreathFinish.h"
#include "composition/WreathLooks.h"
#include "controls/Choosers.h"
#include "controls/ColorComboBox.h"
#include "model/ColorTable.h"

#include <QCache>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Thumbnails of the looks by look and colours, kept across uses of the dialog: a look is drawn once per colouring.
QCache<QString, QImage> &thumbnailCache()
{
    // The capacity is 8 * WreathLookCount, and each insert costs 1 by default, so the cache holds
    // eight colourings of every look. QCache drops the least recently used entries when it is
    // full. Because the cache is static, thumbnails survive closing and reopening the dialog.
    static QCache<QString, QImage> cache(8 * WreathLookCount);
    return cache;
}

QImage thumbnail(const Composition &base, int style, const WreathChoice &choice)
{
    // The key holds look, wreath colour, paper colour, finish and foot. textFinish is not part of
    // it, because the thumbnail's composition is never given one.
    const QString key = QStringLiteral("%1/%2/%3/%4/%5")
                            .arg(style)
                            .arg(choice.wreathColor)
                            .arg(choice.paperColor)
                            .arg(choice.finish)
                            .arg(choice.foot);
    if (const QImage *cached = thumbnailCache().object(key))
        return *cached;
    // A fresh Composition gets only the look, the palette, the colours and the foot, so a
    // thumbnail does not depend on the laurel's other settings.
    Composition look;
    look.wreathStyle = style;
    look.palette = base.palette;
    look.setWreathColors(choice.wreathColor, choice.paperColor, choice.finish);
    look.setFoot(choice.foot);
    const QImage image
        = WreathImage(look).scaled(TWreathDialog::ThumbnailSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // The cache takes ownership of the heap copy. The image returned to the caller is a separate
    // value, so it stays valid even after the cache drops its own copy.
    thumbnailCache().insert(key, new QImage(image));
    return image;
}

QIcon buttonSwatch(const QColor &color)
{
    // The swatch is 16 x 16 with a grey outline. The half-pixel offset centres the one-pixel pen
    // on pixel rows, which keeps the border sharp.
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setPen(QColor(96, 96, 96));
    painter.setBrush(color);
    painter.drawRect(QRectF(0.5, 0.5, 15, 15));
    return QIcon(pixmap);
}

TColor colorValue(const QColor &color)
{
    // Packs red into the low byte, green next and blue above it, and drops alpha. For example,
    // QColor(0x12, 0x34, 0x56) becomes 0x563412.
    return TColor(color.red() | (color.green() << 8) | (color.blue() << 16));
}

} // namespace

TWreathDialog::TWreathDialog(const Composition &composition, const WreathChoice &choice, QWidget *parent)
    : QDialog(parent)
    , m_composition(composition)
    , m_choice(choice)
{
    setObjectName(QStringLiteral("WreathDialog"));
    setWindowTitle(QStringLiteral("Wreath"));

    LookList = new QListWidget(this);
    LookList->setObjectName(QStringLiteral("LookList"));
    LookList->setViewMode(QListView::IconMode);
    LookList->setMovement(QListView::Static);
    LookList->setResizeMode(QListView::Adjust);
    LookList->setWrapping(true);
    LookList->setUniformItemSizes(true);
    LookList->setWordWrap(true);
    LookList->setIconSize(ThumbnailSize);
    // Each cell is the thumbnail plus 16 pixels across and 40 down, the extra height holding the
    // look's name.
    LookList->setGridSize(QSize(ThumbnailSize.width() + 16, ThumbnailSize.height() + 40));
    LookList->setSpacing(0);
    // Four columns and a scroll bar.
    LookList->setMinimumSize(4 * (ThumbnailSize.width() + 16) + 28, 3 * (ThumbnailSize.height() + 40) + 8);
    LookList->setAccessibleName(QStringLiteral("Looks"));
    LookList->setToolTip(QStringLiteral("Every wreath look, in the colours and finish chosen on the right"));
    // Rows are added in WreathLooks order, so a row number is the look's style number;
    // m_choice.style and refreshThumbnails both rely on this. The icons are set later, by
    // refreshThumbnails.
    for (const WreathLook &look : WreathLooks) {
        auto *item = new QListWidgetItem(look.displayName(), LookList);
        item->setTextAlignment(Qt::AlignHCenter | Qt::AlignTop);
        item->setToolTip(look.displayName());
    }

    PreviewLabel = new QLabel(this);
    PreviewLabel->setObjectName(QStringLiteral("PreviewLabel"));
    PreviewLabel->setFixedSize(PreviewSize);
    PreviewLabel->setFrameShape(QFrame::Box);
    PreviewLabel->setAccessibleName(QStringLiteral("Preview"));
    PreviewLabel->setToolTip(QStringLiteral("The laurel with its lines as it will look"));

    WreathColorButton = new QPushButton(this);
    WreathColorButton->setObjectName(QStringLiteral("WreathColorButton"));
    WreathColorButton->setToolTip(QStringLiteral("Choose the colour of the wreath's leaves"));
    PaperColorButton = new QPushButton(this);
    PaperColorButton->setObjectName(QStringLiteral("PaperColorButton"));
    PaperColorButton->setToolTip(QStringLiteral("Choose the colour under the wreath"));
    OwnColorsButton = new QPushButton(QStringLiteral("Look's Own Colours"), this);
    OwnColorsButton->setObjectName(QStringLiteral("OwnColorsButton"));
    OwnColorsButton->setToolTip(QStringLiteral("Draw the wreath and its paper in the look's own colours"));
    FinishComboBox = new QComboBox(this);
    FinishComboBox->setObjectName(QStringLiteral("FinishComboBox"));
    FinishComboBox->setToolTip(QStringLiteral("Flat ink, or a metal that catches the light"));
    for (int i = 0; i < WreathFinishCount; ++i)
        FinishComboBox->addItem(WreathFinishTitle(WreathFinish(i)));
    TextFinishComboBox = new QComboBox(this);
    TextFinishComboBox->setObjectName(QStringLiteral("TextFinishComboBox"));
    TextFinishComboBox->setToolTip(QStringLiteral("Every line in its own colour, or all of them in one metal"));
    TextFinishComboBox->addItem(QStringLiteral("Flat (Line Colours)"));
    // Entry 0 is a flat entry with its own title, and entries from finish 1 on follow it, so index
    // i still means finish i and the box has WreathFinishCount items.
    for (int i = 1; i < WreathFinishCount; ++i)
        TextFinishComboBox->addItem(WreathFinishTitle(WreathFinish(i)));

    FootComboBox = new QComboBox(this);
    FootComboBox->setObjectName(QStringLiteral("FootComboBox"));
    FootComboBox->setToolTip(QStringLiteral("Where the two branches end under the middle (drawn looks)"));
    // The item index is stored directly as the foot number.
    FootComboBox->addItems({QStringLiteral("Apart"), QStringLiteral("Crossed"), QStringLiteral("Bow")});

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Wreath colour:"), WreathColorButton);
    form->addRow(QStringLiteral("Paper colour:"), PaperColorButton);
    form->addRow(QStringLiteral("Finish:"), FinishComboBox);
    form->addRow(QStringLiteral("Feet:"), FootComboBox);
    form->addRow(QStringLiteral("Text finish:"), TextFinishComboBox);
    form->addRow(QString(), OwnColorsButton);

    auto *side = new QVBoxLayout;
    side->addWidget(PreviewLabel);
    side->addSpacing(8);
    side->addLayout(form);
    side->addStretch(1);

    auto *body = new QHBoxLayout;
    body->addWidget(LookList, 1);
    body->addLayout(side);

    Buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    Buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("OKButton"));
    Buttons->button(QDialogButtonBox::Ok)->setToolTip(QStringLiteral("Give the laurel this wreath"));
    Buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("CancelButton"));
    Buttons->button(QDialogButtonBox::Cancel)->setToolTip(QStringLiteral("Close without changing the wreath"));

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(body);
    layout->addWidget(Buttons);

    // A value no finish has is flat, as the renderer reads it.
    for (int *finish : {&m_choice.finish, &m_choice.textFinish}) {
        // A finish outside the range becomes 0 here, before setCurrentIndex below, so neither
        // finish box is asked for an index it lacks.
        if (*finish < 0 || *finish >= WreathFinishCount)
            *finish = 0;
    }
    if (m_choice.foot < 0 || m_choice.foot >= WreathFootCount)
        m_choice.foot = 0;
    // These setCurrentIndex and setCurrentRow calls run before the connects below, so they trigger
    // no handlers. The three refresh calls that follow draw the first state instead.
    FinishComboBox->setCurrentIndex(m_choice.finish);
    FootComboBox->setCurrentIndex(m_choice.foot);
    TextFinishComboBox->setCurrentIndex(m_choice.textFinish);
    // An out-of-range style leaves no row current, and the preview still renders with the style as
    // it was given.
    if (m_choice.style >= 0 && m_choice.style < WreathLookCount)
        LookList->setCurrentRow(m_choice.style);
    refreshColorButtons();
    refreshThumbnails();
    refreshPreview();

    // Row -1 comes when the list loses its current item; the last style is kept.
    connect(LookList, &QListWidget::currentRowChanged, this, [this](int row) {
        if (row < 0)
            return;
        m_choice.style = row;
        refreshPreview();
    });
    connect(FinishComboBox, &QComboBox::currentIndexChanged, this, [this](int index) {
        // qMax turns the -1 a combo box reports when it has no current item into finish 0.
        m_choice.finish = qMax(0, index);
        refreshThumbnails();
        refreshPreview();
    });
    connect(FootComboBox, &QComboBox::currentIndexChanged, this, [this](int index) {
        m_choice.foot = qMax(0, index);
        refreshThumbnails();
        refreshPreview();
    });
    connect(TextFinishComboBox, &QComboBox::currentIndexChanged, this, [this](int index) {
        m_choice.textFinish = qMax(0, index);
        refreshPreview();
    });
    connect(WreathColorButton, &QPushButton::clicked, this, [this] { chooseColor(false); });
    connect(PaperColorButton, &QPushButton::clicked, this, [this] { chooseColor(true); });
    connect(OwnColorsButton, &QPushButton::clicked, this, [this] {
        // clNone in both colours means the look's own colours, which is how refreshColorButtons
        // and chooseColor read it.
        m_choice.wreathColor = clNone;
        m_choice.paperColor = clNone;
        refreshColorButtons();
        refreshThumbnails();
        refreshPreview();
    });
    // A double click (or Enter) on a look takes it at once.
    connect(LookList, &QListWidget::itemActivated, this, &QDialog::accept);
    connect(Buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(Buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Focus starts on the list, so the arrow keys pick a look and Enter takes it through
    // itemActivated.
    LookList->setFocus();
}

void TWreathDialog::chooseColor(bool paper)
{
    // look is null when the style has no matching look. The starting colour then falls back to
    // white for the paper or black for the wreath.
    const WreathLook *look = WreathLookOf(m_choice.style);
    TColor &value = paper ? m_choice.paperColor : m_choice.wreathColor;
    QColor initial = ColorToQColor(value, m_composition.palette);
    // When the value is clNone, the palette conversion above is replaced, so the picker opens on
    // the look's own paper or ink colour.
    if (value == clNone)
        initial = look ? (paper ? look->paper() : look->ink()) : QColor(paper ? Qt::white : Qt::black);
    const QColor chosen
        = ChooseColor(this, initial, paper ? QStringLiteral("Paper Colour") : QStringLiteral("Wreath Colour"));
    // An invalid colour leaves the choice and every picture unchanged.
    if (!chosen.isValid())
        return;
    // value refers into m_choice, so this writes the chosen field directly.
    value = colorValue(chosen);
    refreshColorButtons();
    refreshThumbnails();
    refreshPreview();
}

void TWreathDialog::refreshColorButtons()
{
    const auto show = [this](QPushButton *button, TColor value) {
        if (value == clNone) {
            button->setIcon(QIcon());
            button->setText(QStringLiteral("The look's own..."));
        } else {
            button->setIcon(buttonSwatch(ColorToQColor(value, m_composition.palette)));
            button->setText(TColorComboBox::NameOfColor(value) + QStringLiteral("..."));
        }
    };
    show(WreathColorButton, m_choice.wreathColor);
    show(PaperColorButton, m_choice.paperColor);
    // The reset button is enabled only while at least one colour is set, since otherwise there is
    // nothing to reset.
    OwnColorsButton->setEnabled(m_choice.wreathColor != clNone || m_choice.paperColor != clNone);
}

void TWreathDialog::refreshThumbnails()
{
    // The loop is bounded by both counts, so a list with fewer rows than looks never indexes a
    // missing item.
    for (int i = 0; i < WreathLookCount && i < LookList->count(); ++i) {
        // The chosen look keeps its colours: the selection shows in its name.
        const QPixmap pixmap = QPixmap::fromImage(thumbnail(m_composition, i, m_choice));
        QIcon icon(pixmap);
        icon.addPixmap(pixmap, QIcon::Selected);
        LookList->item(i)->setIcon(icon);
    }
}

void TWreathDialog::refreshPreview()
{
    // m_composition stays as it was passed in, and every preview starts again from this copy of
    // it.
    Composition shown = m_composition;
    shown.wreathStyle = m_choice.style;
    shown.setWreathColors(m_choice.wreathColor, m_choice.paperColor, m_choice.finish);
    shown.setTextFinish(m_choice.textFinish);
    shown.setFoot(m_choice.foot);
    shown.layout = Composition::Layout::Preview;
    // The render uses the preview's width, and the result is then scaled to exactly PreviewSize,
    // ignoring aspect ratio, so the label is filled even where the height rounds differently.
    const qreal scale = qreal(PreviewSize.width()) / CompositionWidth;
    PreviewLabel->setPixmap(QPixmap::fromImage(
        RenderComposition(shown, scale).scaled(PreviewSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)));
}

bool ShowWreathDialog(QWidget *parent, const Composition &composition, WreathChoice &choice)
{
    // The dialog works on its own copy of choice. The caller's choice is left untouched on Cancel
    // and is overwritten with Choice() only on OK.
    TWreathDialog dialog(composition, choice, parent);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    choice = dialog.Choice();
    return true;
}

/*
 * Builds the gallery dialog. Each template in the given list becomes an icon-mode list item, and
 * its picture is the template's laurel, loaded and rendered as a preview. The item also keeps the
 * template's path in its user data. The first item starts as the current one, and Open is enabled
 * only while some row is current. Open, Enter or a double click accept the dialog. ChosenPath then
 * reads the current item's path back, and only after the dialog has closed Accepted.
 */
#include "dialogs/TemplateGallery.h"

#include "composition/CompositionRenderer.h"
#include "composition/EditorDocument.h"
#include "composition/FontNames.h"
#include "composition/ProjectLoader.h"
#include "model/ColorTable.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The template's laurel as a fresh window opens it, drawn small; a file that cannot be read gives an empty picture.
QPixmap thumbnailOf(const QString &path, int dpi, const QPalette &palette)
{
    // Each template is loaded with the screen's font names, and the first name goes in as its own
    // argument; fonts.value(0) gives an empty name when the list is empty.
    const QStringList fonts = ScreenFontNames();
    ProjectLoader loader;
    EditorDocument document;
    // A failed load gives a light grey tile of the thumbnail size, and the template is still added
    // below, so it can still be chosen.
    if (!EditorDocument::load(loader, path, fonts, fonts.value(0), ColorTable[0].Value, &document)) {
        QPixmap blank(TTemplateGalleryDialog::ThumbnailSize);
        blank.fill(Qt::lightGray);
        return blank;
    }
    const Composition composition = document.composition(Composition::Layout::Preview, dpi, palette);
    // The scale maps the composition's full width onto the thumbnail's 240 pixels. The render at
    // twice that scale is then shrunk to exactly 240 x 133, ignoring aspect ratio, so a rounding
    // difference in height cannot leave a strip.
    const qreal scale = qreal(TTemplateGalleryDialog::ThumbnailSize.width()) / CompositionWidth;
    // Drawn at twice the size and scaled down: small type keeps its weight.
    const QImage large = RenderComposition(composition, 2 * scale);
    return QPixmap::fromImage(
        large.scaled(TTemplateGalleryDialog::ThumbnailSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
}

} // namespace

TTemplateGalleryDialog::TTemplateGalleryDialog(const QList<ProjectTemplate> &templates, QWidget *parent)
    : QDialog(parent)
    , m_templates(templates)
{
    setObjectName(QStringLiteral("TemplateGalleryDialog"));
    setWindowTitle(QStringLiteral("New from Template"));

    auto *layout = new QVBoxLayout(this);
    auto *caption = new QLabel(templates.isEmpty()
            ? QStringLiteral("No templates are installed.")
            : QStringLiteral("Choose a starting point. It opens as a new, untitled laurel; the template stays as "
                             "it is."),
        this);
    caption->setObjectName(QStringLiteral("TemplateCaption"));
    caption->setWordWrap(true);
    layout->addWidget(caption);

    TemplateList = new QListWidget(this);
    TemplateList->setObjectName(QStringLiteral("TemplateList"));
    TemplateList->setViewMode(QListView::IconMode);
    TemplateList->setIconSize(ThumbnailSize);
    // Each grid cell is 260 x 173: the 240 x 133 thumbnail, plus 20 pixels across and 40 down for
    // the title under it.
    TemplateList->setGridSize(ThumbnailSize + QSize(20, 40));
    TemplateList->setResizeMode(QListView::Adjust);
    TemplateList->setMovement(QListView::Static);
    TemplateList->setWrapping(true);
    TemplateList->setWordWrap(true);
    TemplateList->setUniformItemSizes(true);
    TemplateList->setSelectionMode(QAbstractItemView::SingleSelection);
    TemplateList->setAccessibleName(QStringLiteral("Templates"));
    TemplateList->setToolTip(QStringLiteral("The installed templates; Enter or a double click opens one"));
    // The dpi is read once and shared by every thumbnail. Every template is loaded and drawn here,
    // before the dialog shows, so a long list makes the dialog slower to open.
    const int dpi = logicalDpiY();
    for (const ProjectTemplate &found : templates) {
        auto *item = new QListWidgetItem(QIcon(thumbnailOf(found.path, dpi, palette())), found.title, TemplateList);
        // The path travels with the item, so ChosenPath needs no index into m_templates.
        item->setData(Qt::UserRole, found.path);
        item->setToolTip(found.texts.join(QStringLiteral(" / ")));
        item->setData(Qt::AccessibleTextRole, found.title);
    }
    // With no templates there is no current row, and Open is disabled just below, so Cancel is the
    // only button left.
    if (TemplateList->count() > 0)
        TemplateList->setCurrentRow(0);
    layout->addWidget(TemplateList, 1);

    Buttons = new QDialogButtonBox(QDialogButtonBox::Open | QDialogButtonBox::Cancel, this);
    Buttons->setObjectName(QStringLiteral("Buttons"));
    QPushButton *open = Buttons->button(QDialogButtonBox::Open);
    open->setObjectName(QStringLiteral("OpenButton"));
    open->setToolTip(QStringLiteral("Open the chosen template as a new laurel"));
    open->setEnabled(TemplateList->count() > 0);
    open->setDefault(true);
    QPushButton *cancel = Buttons->button(QDialogButtonBox::Cancel);
    cancel->setObjectName(QStringLiteral("CancelButton"));
    cancel->setToolTip(QStringLiteral("Keep the current laurel"));
    layout->addWidget(Buttons);
    connect(Buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(Buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Enter on a thumbnail and a double click open it.
    connect(TemplateList, &QListWidget::itemActivated, this, [this] { accept(); });
    // currentRowChanged reports -1 when the list loses its current item, and that disables Open.
    connect(TemplateList, &QListWidget::currentRowChanged, open, [open](int row) { open->setEnabled(row >= 0); });

    // Three thumbnails a row, three rows in sight.
    resize(3 * TemplateList->gridSize().width() + 60, 3 * TemplateList->gridSize().height() + 110);
}

QString TTemplateGalleryDialog::ChosenPath() const
{
    const QListWidgetItem *item = TemplateList->currentItem();
    // A rejected dialog, or one not yet closed, gives an empty path even with a row selected.
    return item && result() == QDialog::Accepted ? item->data(Qt::UserRole).toString() : QString();
}

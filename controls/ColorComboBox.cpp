#include "controls/ColorComboBox.h"

#include "controls/Choosers.h"
#include "controls/WindowFont.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QGuiApplication>
#include <QPainter>
#include <QStyleOptionComboBox>
#include <QStylePainter>
#include <QStyledItemDelegate>

namespace {

// The swatch ends here whatever the item's left edge; the name starts here.
constexpr int SwatchRight = 20;

// What an entry after the table is, kept in the item's data.
constexpr int EntryKindRole = Qt::UserRole + 1;
enum EntryKind { TableEntry, MetalEntry, OwnEntry, CustomEntry };

class ColorItemDelegate : public QStyledItemDelegate
{
public:
    explicit ColorItemDelegate(TColorComboBox *combo)
        : QStyledItemDelegate(combo)
        , m_combo(combo)
    {
    }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        m_combo->DrawItem(*painter, index.row(), option.rect, option.state & QStyle::State_Selected);
    }

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        return QSize(QStyledItemDelegate::sizeHint(option, index).width(), TColorComboBox::ItemHeight);
    }

private:
    TColorComboBox *m_combo;
};

// Assistive technology hears the colour's name where Qt's own list would read the item text, a number. As Qt's
// drop-down lists do on this desktop, the name of the closed list is its current entry, and its label is related
// to it as the label's buddy.
class ColorPickerAccessible : public QAccessibleWidget
{
public:
    explicit ColorPickerAccessible(TColorComboBox *picker)
        : QAccessibleWidget(picker, QAccessible::ComboBox)
    {
    }

    QString text(QAccessible::Text t) const override
    {
        const auto *picker = static_cast<const TColorComboBox *>(widget());
        switch (t) {
        case QAccessible::Name:
#ifndef Q_OS_UNIX
            if (!picker->accessibleName().isEmpty())
                return picker->accessibleName();
#endif
            return picker->ColorName();
        case QAccessible::Value:
            return picker->ColorName();
        default:
            return QAccessibleWidget::text(t);
        }
    }
};

QAccessibleInterface *colorPickerFactory(const QString &className, QObject *object)
{
    if (className == QLatin1String(TColorComboBox::staticMetaObject.className()) && object->isWidgetType())
        return new ColorPickerAccessible(static_cast<TColorComboBox *>(object));
    return nullptr;
}

} // namespace

TColorComboBox::TColorComboBox(QWidget *parent)
    : TComboBox(parent)
{
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(colorPickerFactory);
        return true;
    }();
    Q_UNUSED(factoryInstalled);
    setFont(WindowFont(13));
    setItemDelegate(new ColorItemDelegate(this));
    CreateWnd();
    // A new entry is announced by its name.
    connect(this, &QComboBox::currentIndexChanged, this, [this] {
        if (QAccessible::isActive()) {
            QAccessibleValueChangeEvent event(this, ColorName());
            QAccessible::updateAccessibility(&event);
        }
    });
}

void TColorComboBox::OfferAnyColor()
{
    m_anyColor = true;
    CreateWnd();
}

int TColorComboBox::CustomIndex() const
{
    return m_anyColor ? count() - 1 : -1;
}

int TColorComboBox::OwnColorIndex() const
{
    const int index = CustomIndex() - 1;
    return index >= 0 && itemData(index, EntryKindRole).toInt() == OwnEntry ? index : -1;
}

void TColorComboBox::ShowColor(TColor color)
{
    m_shownColor = color;
    m_hasShownColor = true;
    int index = IndexOfColor(color);
    if (index < 0 && m_anyColor) {
        // One own entry: a further colour outside the list takes its place.
        index = OwnColorIndex();
        if (index < 0) {
            index = CustomIndex();
            insertItem(index, QString());
            setItemData(index, OwnEntry, EntryKindRole);
        }
        setItemText(index, QString::number(color));
        setItemData(index, NameOfColor(color), Qt::AccessibleTextRole);
    }
    SetItemIndex(index);
}

bool TColorComboBox::PickEntry(int index, int previousIndex)
{
    if (index < 0 || index != CustomIndex())
        return true;
    const bool hadColor = previousIndex >= 0 && previousIndex != index;
    const TColor before = hadColor ? ItemColor(previousIndex) : m_shownColor;
    const QColor chosen
        = ChooseColor(this, ColorToQColor(before, QGuiApplication::palette()), QStringLiteral("Custom Color"));
    if (!chosen.isValid()) {
        SetItemIndex(hadColor ? previousIndex : -1);
        return false;
    }
    const TColor color = TColor(chosen.red() | (chosen.green() << 8) | (chosen.blue() << 16));
    ShowColor(color);
    return !hadColor || color != before;
}

QString TColorComboBox::ColorName() const
{
    if (currentIndex() >= 0)
        return NameOfColor(ItemColor(currentIndex()));
    return m_hasShownColor ? NameOfColor(m_shownColor) : QString();
}

QString TColorComboBox::NameOfColor(TColor color)
{
    const QString name = PickerColorName(color);
    if (!name.isEmpty())
        return name;
    const quint32 value = quint32(color);
    const QColor rgb(int(value & 0xFF), int((value >> 8) & 0xFF), int((value >> 16) & 0xFF));
    return rgb.name(QColor::HexRgb).toUpper();
}

void TColorComboBox::CreateWnd()
{
    setEditable(false);
    clear();
    for (const TColorTableRow &row : ColorTable) {
        addItem(QString::number(row.Value));
        // The open list reads its entries by name too.
        setItemData(count() - 1, QLatin1String(row.Name), Qt::AccessibleTextRole);
    }
    if (m_anyColor) {
        for (const TColorTableRow &row : MetalColors) {
            addItem(QString::number(row.Value));
            setItemData(count() - 1, QLatin1String(row.Name), Qt::AccessibleTextRole);
            setItemData(count() - 1, MetalEntry, EntryKindRole);
        }
        addItem(QStringLiteral("Custom..."));
        setItemData(count() - 1, QStringLiteral("Custom..."), Qt::AccessibleTextRole);
        setItemData(count() - 1, CustomEntry, EntryKindRole);
    }
    resize(PickerWidth, height());
    setCurrentIndex(0);
}

TColor TColorComboBox::ItemColor(int index) const
{
    bool ok = false;
    const int value = itemText(index).toInt(&ok);
    return ok ? value : 0;
}

int TColorComboBox::IndexOfColor(TColor color) const
{
    for (int i = 0; i < count(); ++i) {
        if (i != CustomIndex() && ItemColor(i) == color)
            return i;
    }
    return -1;
}

void TColorComboBox::DrawItem(QPainter &painter, int index, const QRect &rect, bool selected) const
{
    // System colours stand for the desktop's, not for this control's palette, which the owner may have recoloured.
    const QPalette &desktop = QGuiApplication::palette();
    const QPalette::ColorGroup group = isEnabled() ? QPalette::Active : QPalette::Disabled;
    const TColor color = ItemColor(index);

    painter.save();
    painter.fillRect(rect, Qt::white);

    const bool custom = index == CustomIndex();
    QRect swatch = rect.adjusted(2, 2, -2, -2);
    swatch.setRight(SwatchRight - 1); // QRect's right edge is inclusive: the swatch covers x < 20
    if (swatch.isValid() && !custom)
        painter.fillRect(swatch, ColorToQColor(color, desktop));

    // Text and band run to the item's right edge, wherever the name ends.
    const QRect band(QPoint(SwatchRight, rect.top()), rect.bottomRight());
    if (band.isValid()) {
        painter.fillRect(
            band, selected ? desktop.color(group, QPalette::Highlight) : desktop.color(group, QPalette::Base));
        painter.setPen(
            selected ? desktop.color(group, QPalette::HighlightedText) : palette().color(group, QPalette::Text));
        painter.setFont(font());
        // The table's colours by their names; after them the metals, own colours as #RRGGBB, and "Custom...".
        QString name = ColorTableName(color);
        if (m_anyColor && index >= ColorTableCount)
            name = custom ? itemText(index) : NameOfColor(color);
        painter.drawText(band, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, QLatin1Char(' ') + name);
    }
    painter.restore();
}

void TColorComboBox::paintEvent(QPaintEvent *)
{
    QStylePainter painter(this);
    QStyleOptionComboBox option;
    initStyleOption(&option);
    option.currentText.clear();
    option.currentIcon = QIcon();
    painter.drawComplexControl(QStyle::CC_ComboBox, option);

    const int index = currentIndex();
    if (index < 0)
        return;
    const QRect field = style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
    // A focused closed list shows its entry selected, as the desktop's owner-drawn lists do.
    DrawItem(painter, index, field, hasFocus() && !view()->isVisible());
}

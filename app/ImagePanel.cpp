/*
 * Stacks docked children as full-width bands. Docking, a child's height change, showing, hiding or
 * resizing the panel all lead to Realign, which gets each band's top and height from DockItems.
 */
#include "app/ImagePanel.h"

#include <QEvent>
#include <QResizeEvent>

TImagePanel::TImagePanel(QWidget *parent)
    : QWidget(parent)
{
}

void TImagePanel::Dock(QWidget *child, TDock dock)
{
    m_entries.append({child, dock});
    child->installEventFilter(this);
    Realign();
}

void TImagePanel::SetChildHeight(QWidget *child, int height)
{
    child->resize(width(), qMax(0, height));
    Realign();
}

void TImagePanel::Realign()
{
    // setGeometry below sends resize events that eventFilter turns back into Realign calls. This
    // flag stops that recursion.
    if (m_aligning)
        return;
    m_aligning = true;
    // Deleted children are dropped so that m_entries, items and places stay the same length and
    // order.
    m_entries.removeIf([](const Entry &entry) { return entry.widget.isNull(); });
    QList<TDockItem> items;
    items.reserve(m_entries.size());
    for (const Entry &entry : std::as_const(m_entries))
        items.append({entry.dock, entry.widget->height(), !entry.widget->isHidden()});
    const QList<TDockPlace> places = DockItems(height(), items);
    for (int i = 0; i < m_entries.size(); ++i) {
        // A hidden child keeps its old geometry. It is still passed to DockItems, marked not
        // visible.
        if (items[i].visible)
            m_entries[i].widget->setGeometry(0, places[i].top, width(), places[i].height);
    }
    m_aligning = false;
}

bool TImagePanel::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::Resize:
        // Only a height change restacks. Realign sets every width itself, so a change in width
        // alone needs nothing here.
        if (static_cast<QResizeEvent *>(event)->size().height()
            != static_cast<QResizeEvent *>(event)->oldSize().height())
            Realign();
        break;
    case QEvent::ShowToParent:
    case QEvent::HideToParent:
        Realign();
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

void TImagePanel::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    Realign();
}

#pragma once

#include "composition/BandLayout.h"

#include <QPointer>
#include <QWidget>

// The composition canvas. It docks its line labels and splitters as bands (top, bottom, fill) and restacks them
// whenever one of them changes height or is shown or hidden, so that code can simply set a label's height.
class TImagePanel : public QWidget
{
    Q_OBJECT

public:
    explicit TImagePanel(QWidget *parent = nullptr);

    // Docks a child; children are stacked in the order they were docked (bottom ones from the bottom edge up).
    void Dock(QWidget *child, TDock dock);
    void Realign();

    // Sets a child's height through the docking (the height of the fill is whatever is left).
    void SetChildHeight(QWidget *child, int height);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    struct Entry
    {
        QPointer<QWidget> widget;
        TDock dock;
    };
    QList<Entry> m_entries;
    bool m_aligning = false;
};

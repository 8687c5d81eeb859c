/*
 * Turns the user's picks into Change while selections from code stay silent. onIndexChanged
 * records the entry shown before each index change; onActivated hands a pick to PickEntry and
 * raises Change only when the index then differs from that entry.
 */
#include "controls/ComboBox.h"

#include "model/ColorTable.h"

#include <QGuiApplication>

TComboBox::TComboBox(QWidget *parent)
    : QComboBox(parent)
{
    connect(this, &QComboBox::currentIndexChanged, this, &TComboBox::onIndexChanged);
    connect(this, &QComboBox::activated, this, &TComboBox::onActivated);
}

void TComboBox::onIndexChanged(int index)
{
    m_previousIndex = m_currentIndex;
    m_currentIndex = index;
}

void TComboBox::onActivated(int index)
{
    if (!PickEntry(index, m_previousIndex)) {
        // A pick that changed nothing makes whatever PickEntry left selected the entry the next
        // pick is compared with.
        m_previousIndex = currentIndex();
        return;
    }
    // PickEntry may have selected another entry, so the index is read again.
    index = currentIndex();
    // activated follows every pick by the user, also of the entry already shown; only a real change counts.
    if (index == m_previousIndex)
        return;
    m_previousIndex = index;
    Q_EMIT Change();
}

void TComboBox::SetBackgroundColor(TColor color)
{
    m_backgroundColor = color;
    QPalette pal = palette();
    const QColor resolved = ColorToQColor(color, QGuiApplication::palette());
    pal.setColor(QPalette::Base, resolved);
    pal.setColor(QPalette::Button, resolved);
    setPalette(pal);
}

#include "controls/ComboBox.h"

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
    // activated follows every pick by the user, also of the entry already shown; only a real change counts.
    if (index == m_previousIndex)
        return;
    m_previousIndex = index;
    Q_EMIT Change();
}

#pragma once

#include "model/CorvantaType.h"

#include <QComboBox>

// A drop-down list with the editor's event rule: choosing an entry by hand raises Change; selecting an entry from
// code (SetItemIndex, setCurrentIndex) raises nothing, so code that selects an entry runs the handler itself.
class TComboBox : public QComboBox
{
    Q_OBJECT

public:
    explicit TComboBox(QWidget *parent = nullptr);

    int ItemIndex() const { return currentIndex(); }
    void SetItemIndex(int index) { setCurrentIndex(index); }
    QString Text() const { return currentText(); }

    // Colour of the field and of the list behind the items (the owner's choice of background).
    void SetBackgroundColor(TColor color);
    TColor BackgroundColor() const { return m_backgroundColor; }

Q_SIGNALS:
    void Change();

protected:
    // Runs when the user picks the entry at `index` (the entry shown before was `previousIndex`), before Change: an
    // entry that stands for a command answers the pick here by selecting what the command gives, and returns false
    // when the list's value did not change.
    virtual bool PickEntry(int index, int previousIndex)
    {
        Q_UNUSED(index);
        Q_UNUSED(previousIndex);
        return true;
    }

private:
    void onIndexChanged(int index);
    void onActivated(int index);

    int m_previousIndex = -1;
    int m_currentIndex = -1;
    TColor m_backgroundColor = clWindow;
};

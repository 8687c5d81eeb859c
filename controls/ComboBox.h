#pragma once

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

Q_SIGNALS:
    void Change();

private:
    void onIndexChanged(int index);
    void onActivated(int index);

    int m_previousIndex = -1;
    int m_currentIndex = -1;
};

#pragma once

#include "composition/Composition.h"
#include "model/CorvantaType.h"

#include <QDialog>

class QComboBox;
class QDialogButtonBox;
class QLabel;
class QListWidget;
class QPushButton;

// The wreath of a composition as the project stores it: the look (an index of WreathLooks), the ink and paper
// colours (clNone: the look's own) and the finish (0 flat, 1 gold, 2 silver, 3 bronze, 4 rose gold), and the text's
// finish in the same codes (0: each line in its own colour), and where a drawn look's branches end (0 apart, 1
// crossed, 2 in a shared bow).
struct WreathChoice
{
    int style = 0;
    TColor wreathColor = clNone;
    TColor paperColor = clNone;
    int finish = 0;
    int textFinish = 0;
    int foot = 0;

    bool operator==(const WreathChoice &other) const
    {
        return style == other.style && wreathColor == other.wreathColor && paperColor == other.paperColor
            && finish == other.finish && textFinish == other.textFinish && foot == other.foot;
    }
    bool operator!=(const WreathChoice &other) const { return !(*this == other); }
};

// Tools > Wreath: every look as a thumbnail in the chosen colours, finish and feet, the wreath and paper colours
// (through the colour chooser), the finish, the feet, the text's finish, and the composition with its lines as it would
// look. The dialog changes nothing itself: its owner applies Choice() after OK.
class TWreathDialog : public QDialog
{
    Q_OBJECT

public:
    TWreathDialog(const Composition &composition, const WreathChoice &choice, QWidget *parent = nullptr);

    WreathChoice Choice() const { return m_choice; }

    QListWidget *LookList = nullptr;
    QPushButton *WreathColorButton = nullptr;
    QPushButton *PaperColorButton = nullptr;
    QPushButton *OwnColorsButton = nullptr;
    QComboBox *FinishComboBox = nullptr;
    QComboBox *TextFinishComboBox = nullptr;
    QComboBox *FootComboBox = nullptr;
    QLabel *PreviewLabel = nullptr;
    QDialogButtonBox *Buttons = nullptr;

    // The thumbnail's size: the composition's proportion.
    static constexpr QSize ThumbnailSize {144, 80};
    static constexpr QSize PreviewSize {400, 221};

private:
    void chooseColor(bool paper);
    void refreshThumbnails();
    void refreshPreview();
    void refreshColorButtons();

    Composition m_composition;
    WreathChoice m_choice;
};

// Runs the dialog modally; true after OK, with the choice in `choice`.
bool ShowWreathDialog(QWidget *parent, const Composition &composition, WreathChoice &choice);

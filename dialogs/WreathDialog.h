#pragma once

#include "composition/Composition.h"
#include "composition/EditorDocument.h"
#include "model/CorvantaType.h"

#include <QDialog>

class QComboBox;
class QDialogButtonBox;
class QLabel;
class QListWidget;
class QPushButton;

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

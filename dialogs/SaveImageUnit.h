#pragma once

#include "composition/CompositionSize.h"

#include <QDialog>
#include <QImage>
#include <QString>

class QFrame;
class QGroupBox;
class QLabel;
class QPushButton;
class TCheckBox;
class TComboBox;
class TSpinEdit;

// The export dialog: output size (optionally locked to 800:443), format and the format's option. Save asks for a
// file and writes it; the dialog then closes with Accepted. Every export creates a new one.
class TSaveImageForm : public QDialog
{
    Q_OBJECT

public:
    explicit TSaveImageForm(QWidget *parent = nullptr);
    ~TSaveImageForm() override;

    // The captured composition, 800 x 443, lent by the export command; never changed here.
    QImage SourceImage;
    // Folder offered by the save dialogs when the settings' default folder does not exist; set to the written
    // file's folder (with a trailing "/") after a successful Save.
    QString LastDir;
    // The open project's folder and name: the save dialog starts in that folder where neither the default folder nor
    // the last export's exists, and offers the name with the format's extension. Empty for an untitled laurel.
    QString ProjectDir;
    QString ProjectName;
    // The picture the dialog wrote, once it has closed with Save.
    QString SavedFile;

    // A line under the buttons naming the lines too wide for the laurel (saving is still allowed); the dialog grows
    // to show it. Call before showing the dialog; an empty text shows nothing.
    void SetOverflowWarning(const QString &text);
    QLabel *OverflowLabel = nullptr;

    // A line with a button under the rest while the size is larger than the picture: Export for Print and Web draws
    // such a size sharp, where this dialog enlarges the picture. The button closes the dialog with
    // PrintExportRequested set, for the window to open that dialog.
    QFrame *SharpHint = nullptr;
    bool PrintExportRequested = false;
    void UpdateSharpHint();

    // Format chosen at the last Save: 0 JPEG, 1 BMP, 2 GIF.
    int ImageType() const { return FImageType; }

    void UpdateOptionPanels();
    void ApplyAspectRatio(int changedTag);
    void SaveImage();

    QGroupBox *GroupBox1 = nullptr;
    TCheckBox *AspectRatioCheckBox = nullptr;
    QLabel *Label1 = nullptr;
    TSpinEdit *WidthSpinEdit = nullptr;
    QLabel *Label2 = nullptr;
    TSpinEdit *HeightSpinEdit = nullptr;
    QLabel *Label3 = nullptr;
    TComboBox *ImageTypeComboBox = nullptr;
    QGroupBox *GroupBox2 = nullptr;
    QFrame *JPegPanel = nullptr;
    QLabel *Label4 = nullptr;
    TSpinEdit *JpegQualitySpinEdit = nullptr;
    QLabel *Label5 = nullptr;
    QFrame *BMPPanel = nullptr;
    QLabel *Label6 = nullptr;
    TComboBox *BitmapFormatComboBox = nullptr;
    QFrame *GIFPanel = nullptr;
    TCheckBox *TransparentCheckBox = nullptr;
    QPushButton *SaveButton = nullptr;
    QPushButton *CancelButton = nullptr;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void FormShow();
    void ImageTypeComboBoxChange();
    void WidthSpinEditChange(const TSpinEdit *sender);
    void SaveButtonClick();

    // True when the field (or the editor inside it) is this window's focus control.
    bool holdsFocus(const QWidget *field) const;

    int FImageType = 0;
};

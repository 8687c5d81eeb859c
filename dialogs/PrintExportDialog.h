#pragma once

#include "composition/Composition.h"
#include "export/PrintExport.h"

#include <QColor>
#include <QDialog>
#include <QFutureWatcher>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QDoubleSpinBox;
class QLineEdit;
class QLabel;
class QTimer;
class QPushButton;
class QSpinBox;

// "Export for Print and Web": the composition drawn afresh at any size, in pixels, millimetres or inches at a dpi, as
// PNG, SVG, PDF or JPEG, over a transparent, white, black or the wreath picture's own background, with the wreath in
// its own or any colour. Its choices live in a section of their own of the settings file.
class TPrintExportDialog : public QDialog
{
    Q_OBJECT

public:
    explicit TPrintExportDialog(const Composition &composition, QWidget *parent = nullptr);

    // The folder of the last picture written, as the export dialog keeps it (ends with "/"; empty at first).
    QString LastDir;
    // The open project's folder and name, as the export dialog takes them (empty for an untitled laurel).
    QString ProjectDir;
    QString ProjectName;
    // The picture the dialog wrote, once it has closed with Save.
    QString SavedFile;

    TPrintExportOptions options() const;
    void setOptions(const TPrintExportOptions &options);
    // True while the thin-line and trap warnings for the choices as they stand are still being worked out (on a
    // thread of their own: drawing the laurel large takes a moment).
    bool warningsPending() const;

    // The section of the settings file that remembers the dialog's choices.
    static TPrintExportOptions loadSettings();
    static bool loadLock();
    static void saveSettings(const TPrintExportOptions &options, bool lock);

    // The file dialog's filter and extension for a format.
    static QString fileFilter(FileFormat format);
    static QString fileExtension(FileFormat format);

    QComboBox *FormatComboBox = nullptr;
    QDoubleSpinBox *WidthSpinBox = nullptr;
    QDoubleSpinBox *HeightSpinBox = nullptr;
    QComboBox *UnitComboBox = nullptr;
    QSpinBox *DpiSpinBox = nullptr;
    QCheckBox *LockCheckBox = nullptr;
    QLabel *PixelSizeLabel = nullptr;
    QComboBox *BackgroundComboBox = nullptr;
    // With a transparent background: the backdrop the picture will be laid on (the wreath's paper, dark or light),
    // which a metal's tones are picked for.
    QComboBox *BackdropComboBox = nullptr;
    QComboBox *WreathColorComboBox = nullptr;
    QSpinBox *QualitySpinBox = nullptr;
    // Print: colour model, foil plate, bleed, and the warning about lines too thin to print.
    QComboBox *ColorModeComboBox = nullptr;
    QComboBox *FoilComboBox = nullptr;
    QDoubleSpinBox *BleedSpinBox = nullptr;
    QDoubleSpinBox *TrapSpinBox = nullptr;
    QDoubleSpinBox *MinFoilLineSpinBox = nullptr;
    QLineEdit *FoilNameEdit = nullptr;
    QCheckBox *RichBlackCheckBox = nullptr;
    QDoubleSpinBox *SafeMarginSpinBox = nullptr;
    // The CMYK PDF's press profile: the built-in one, the file last chosen, or Other… (a file chooser).
    QComboBox *CmykProfileComboBox = nullptr;
    QLabel *ThinLineLabel = nullptr;
    QLabel *PreviewLabel = nullptr;
    // Lines too wide for the laurel: the check box shrinks them in the picture (the window's composition is left as it
    // is); the warning names those that are still too wide, and saving stays allowed.
    QCheckBox *FitCheckBox = nullptr;
    QLabel *OverflowLabel = nullptr;
    QPushButton *SaveButton = nullptr;
    QPushButton *CancelButton = nullptr;

private:
    void formatChanged();
    void unitChanged();
    void widthChanged();
    void heightChanged();
    void wreathColorChosen(int index);
    void setCustomColor(const QColor &color);
    void updatePreview();
    // The composition as the picture shows it: with the lines that are too wide shrunk when Fit is checked.
    Composition drawnComposition() const;
    void updateOverflow();
    QGroupBox *makePrintBox();
    void updatePrintChoices();
    // The warnings of thin lines and of the trap, for the options as they stand: worked out on a pool thread, shown
    // when done; a change meanwhile starts the next check once that one is done.
    void updateWarnings();
    void showWarnings();
    // The profile box's items for a chosen file ("" for the built-in profile), that one selected.
    void setCmykProfileChoice(const QString &path);
    void cmykProfileChosen(int index);
    void save();

    Composition m_composition;
    TSizeUnit m_unit = TSizeUnit::Pixels;
    QColor m_customColor;
    bool m_coupling = false;
    int m_lastColorIndex = 0;
    QTimer *m_warningTimer = nullptr;
    QFutureWatcher<QString> *m_warningWatcher = nullptr;
    // From the start of a check until its warnings are shown (the watcher's finished signal comes queued).
    bool m_warningsChecking = false;
    bool m_warningsStale = false;
    QString m_cmykProfile;
};

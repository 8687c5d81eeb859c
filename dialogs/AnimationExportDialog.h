#pragma once

#include "animation/Animation.h"
#include "animation/AnimationExport.h"
#include "composition/Composition.h"
#include "export/PrintExport.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QPushButton;
class QSlider;
class QSpinBox;
class QTimer;

// "Export Animation": the laurel as a clip (grow, fade or shine) of a chosen length, frame rate and easing, at a size
// in pixels over a transparent, white, black or the wreath picture's own background, written as ProRes 4444 (.mov),
// VP9 (.webm), H.264 (.mp4) or a PNG sequence. The preview plays the clip small, or shows the frame at the slider's
// time, drawn by the renderer that draws the file. The file is written on a thread of its own while a progress
// window with Cancel keeps the dialog responsive. Its choices live in a section of their own of the settings file.
class AnimationExportDialog : public QDialog
{
    Q_OBJECT

public:
    explicit AnimationExportDialog(const Composition &composition, QWidget *parent = nullptr);
    ~AnimationExportDialog() override;

    // The folder of the last picture written, as the export dialogs keep it (ends with "/"; empty at first).
    QString LastDir;
    // The open project's folder and name (empty for an untitled laurel).
    QString ProjectDir;
    QString ProjectName;
    // The file (a sequence: its name pattern) the dialog wrote, once it has closed with Save.
    QString SavedFile;

    // What the dialog's choices make: the clip, the picture (in pixels, drawn as PNG frames are) and the output.
    struct Choices
    {
        AnimationOptions animation;
        TPrintExportOptions picture;
        AnimationOutput output = AnimationOutput::ProRes;
        bool lock = true;
    };
    Choices choices() const;
    void setChoices(const Choices &choices);

    // The section of the settings file that remembers the choices.
    static Choices loadSettings();
    static void saveSettings(const Choices &choices);

    // The frame the preview shows (0 is the first).
    int previewFrame() const;

    QComboBox *AnimationComboBox = nullptr;
    QDoubleSpinBox *DurationSpinBox = nullptr;
    QSpinBox *FpsSpinBox = nullptr;
    QComboBox *EasingComboBox = nullptr;
    QSpinBox *WidthSpinBox = nullptr;
    QSpinBox *HeightSpinBox = nullptr;
    QCheckBox *LockCheckBox = nullptr;
    QComboBox *BackgroundComboBox = nullptr;
    QComboBox *FormatComboBox = nullptr;
    QLabel *PreviewLabel = nullptr;
    QPushButton *PlayButton = nullptr;
    QSlider *TimeSlider = nullptr;
    QLabel *TimeLabel = nullptr;
    QPushButton *SaveButton = nullptr;
    QPushButton *CancelButton = nullptr;

private:
    void formatChanged();
    void widthChanged();
    void heightChanged();
    void clipChanged();
    void playClicked();
    void tick();
    void updatePreview();
    void save();
    // Writes the clip on a worker thread while a progress window turns the event loop; the result's message is
    // "Cancelled." when the user stopped it.
    Result<> write(const Choices &chosen, const QString &fileName);

    Composition m_composition;
    QTimer *m_playTimer = nullptr;
    bool m_coupling = false;
};

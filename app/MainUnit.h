#pragma once

#include "composition/Composition.h"
#include "composition/EditorDocument.h"
#include "composition/WreathLooks.h"
#include "model/CorvantaType.h"
#include "model/FileIdentity.h"

#include <QList>
#include <QMainWindow>
#include <QPointer>
#include <QStringList>

#include <memory>
#include <vector>

class QAction;
class QGroupBox;
class QKeyEvent;
class QLabel;
class QMenu;
class QTimer;
class QToolButton;
class QUndoStack;
class TRecoveryStore;
class TCheckBox;
class TColorComboBox;
class TComboBox;
class TDataObject;
class TEdit;
class TFontComboBox;
class TImagePanel;
class TLineSplitter;
class TRadioButton;
class TSpinEdit;
class TTextLabel;

// A name shortened in its middle to at most length characters, for messages that would grow wider than the screen.
QString ElidedName(const QString &name, int length = 60);

// The program's one window: the composition canvas with its line bands, the line edits and the formatting controls.
// Its handlers live in files by concern: MainFrame.cpp (frame, caption), MainLines.cpp (line building and layout),
// MainFormatting.cpp (line selection and formatting), MainFileCommands.cpp (open, save, exit) and
// MainCommands.cpp (export, options, about, help), MainAccess.cpp (tooltips, accessible names, menu keys, notices);
// MainUndo.cpp holds the edit history, New, the recent projects, autosave and recovery.
class TMainForm : public QMainWindow
{
    Q_OBJECT

public:
    explicit TMainForm(QWidget *parent = nullptr);
    ~TMainForm() override;

    // Frame and caption.
    void ShowLeavesStyle(int Style);
    // Shows the name as given: a trailing "*" marks unsaved changes.
    void UpdateCaption(const QString &Name);
    void AppendModifiedMarker();
    // Removes a trailing modified marker.
    static QString StripModifiedMarker(const QString &Name);
    // The open project's folder (with a trailing "/") and its file name without the extension; empty while the
    // document is untitled or its folder is gone.
    QString ProjectFolder() const;
    QString ProjectBaseName() const;

    // Lines and layout.
    void BuildLines();
    void EnableLineEdits();
    void LineCountComboBoxChange(QObject *Sender = nullptr);
    void PreviewActionExecute(QObject *Sender = nullptr);

    // Line selection and formatting.
    void SelectLine(int n);
    void ShowLineProperties();
    void FocusLineEdit(int n);
    void FocusLabelLine(TTextLabel *label);
    void SyncLineSize(TTextLabel *label);
    void ApplyFontName();
    void ApplyFontSize();
    void ApplyFontStyle();
    void ApplyUnderline();
    void ApplyFontColor();
    void SingleFontComboBoxChange(QObject *Sender = nullptr);
    void SingleFontSizeSpinEditChange(QObject *Sender = nullptr);
    void SingleFontStyleComboBoxChange(QObject *Sender = nullptr);
    void SingleUnderlineCheckBoxClick(QObject *Sender = nullptr);
    void SingleColorComboBoxChange(QObject *Sender = nullptr);
    // Letter spacing in thousandths of an em, and the capitals: 0 as typed, 1 all capitals, 2 small capitals.
    void SingleLetterSpacingSpinEditChange(QObject *Sender = nullptr);
    void SingleCapitalsButtonClick(QObject *Sender = nullptr);
    void MasterFontCheckBoxClick(QObject *Sender = nullptr);
    void MasterFontComboBoxChange(QObject *Sender = nullptr);
    void MasterColorCheckBoxClick(QObject *Sender = nullptr);
    void MasterColorComboBoxChange(QObject *Sender = nullptr);
    void LineRadioButton1Click(QObject *Sender);
    void Line1EditEnter(QObject *Sender);
    void Line1EditChange(QObject *Sender);
    void LeaveStyleComboBoxChange(QObject *Sender = nullptr);
    void TextLabelMouseEnter(QObject *Sender);
    void TextLabelMouseLeave(QObject *Sender);
    void TextLabelClick(QObject *Sender);
    void FormMouseWheel(QObject *Sender, Qt::KeyboardModifiers Shift, int WheelDelta, QPoint MousePos, bool &Handled);

    // File commands.
    // Throws ECorvantaError when the file cannot be written; the document name then stays as it was.
    void SaveDocument(const QString &fileName);
    void OpenDocument(const QString &fileName);
    // Returns false when the command that asked must stop: a chosen save failed or was cancelled.
    bool QuerySaveChanges();
    bool SaveActionExecute(QObject *Sender = nullptr);
    bool SaveAsActionExecute(QObject *Sender = nullptr);
    void OpenActionExecute(QObject *Sender = nullptr);
    // File > New from Template: the save question, then the template chosen in a gallery opens as a new untitled
    // document (its file is never written).
    void NewFromTemplateActionExecute(QObject *Sender = nullptr);
    // Opens a project file as a new untitled document, as New from Template does with the template's file.
    bool OpenAsUntitled(const QString &fileName);
    void ExitActionExecute(QObject *Sender = nullptr);
    // A project named on the command line: opened by the first show instead of the last project. Call before show().
    void SetStartupProject(const QString &fileName);
    // A project dropped on the window: the save question, then the file is opened as Open does it.
    void OpenDroppedProject(const QString &fileName);

    // Edit history, New, recent projects, autosave and recovery.
    QUndoStack *UndoStack() const { return m_undo; }
    // The save question, then a fresh three-line composition as at start-up.
    void NewActionExecute(QObject *Sender = nullptr);
    // A missing file is reported and dropped from the list; otherwise the save question, then the file opens.
    void OpenRecentProject(const QString &fileName);
    void ClearRecentProjects();
    QStringList RecentProjects() const;
    // Autosave into the folder (a few seconds after the last change) and recovery of what a run that is no longer
    // alive left there. Off unless enabled; the program enables it before the window is shown.
    void EnableRecovery(const QString &folder, int autosaveDelayMs = 3000);
    // Starts writing the recovery file now (the store's thread writes it; the first failure is said in a message);
    // false when recovery is off or there is nothing to keep.
    bool AutosaveNow();
    // This run's recovery file, or an empty string when recovery is off.
    QString RecoveryFile() const;
    // Offers the unsaved changes of a run that is no longer alive; runs once after the first show.
    void CheckRecovery();

    // Export, options, about and help.
    void ExportActionExecute(QObject *Sender = nullptr);
    void ExportImage();
    // Export for print and web: the composition drawn afresh at any size, as PNG, SVG, PDF or JPEG.
    void PrintExportActionExecute(QObject *Sender = nullptr);
    // Export Animation: the composition as a clip (grow, fade, shine) in a video file or a PNG sequence.
    void AnimationExportActionExecute(QObject *Sender = nullptr);
    // The 800 x 443 picture the export dialog receives (ExportCapture of the shown composition).
    QImage CaptureComposition();
    // The document as the window shows it, and its composition in the canvas's current layout.
    const EditorDocument &Document() const { return m_document; }
    // Shows a document in every control, the canvas's lines rebuilt when its line count differs or rebuild is
    // asked for, and makes it the current one, as opening a project does (no step of the history). The one place the
    // window's controls are set from a document.
    void showDocument(const EditorDocument &document, bool rebuild = false);
    Composition ShownComposition() const;
    void OptionsActionExecute(QObject *Sender = nullptr);
    // Tools > Wreath: the look, its colours and finish chosen in a gallery, applied as one undoable edit.
    void WreathActionExecute(QObject *Sender = nullptr);
    // Lines too wide for the laurel (MainFit.cpp): each overflowing line's edit and radio button are marked with its
    // overshoot; Fit Lines to Wreath shrinks those lines and Balance Lines spaces the lines evenly in the wreath,
    // each as one undoable edit.
    void FitLinesActionExecute(QObject *Sender = nullptr);
    void BalanceLinesActionExecute(QObject *Sender = nullptr);
    // The overshoot of each line in pixels as the marks show it, top first (0: fits).
    QList<int> LineOvershoots() const { return m_overshoots; }
    void AboutActionExecute(QObject *Sender = nullptr);
    void OnlineHelpActionExecute(QObject *Sender = nullptr);

    // A short confirmation beside the menus ("Saved award.cva"), cleared after a few seconds; never a dialog.
    void ShowNotice(const QString &text);
    QString Notice() const;

    // Read access for tests and the headless renderer.
    const std::vector<std::unique_ptr<TDataObject>> &Lines() const { return FLines; }
    TDataObject *CurrentLine() const { return FCurrentLine; }
    TTextLabel *HoverLabel() const { return FHoverLabel; }
    // The document's name as the caption shows it: the file's path ("" when untitled), followed by "*" while
    // there are unsaved changes. The path itself may hold a "*"; the marker is kept apart from it.
    QString DocumentName() const { return FDocumentName + (m_modified ? QStringLiteral("*") : QString()); }
    const QString &DocumentFile() const { return FDocumentName; }
    bool Modified() const { return m_modified; }
    bool Starting() const { return FStarting; }
    const QString &LastExportDir() const { return FLastExportDir; }
    void SetLastExportDir(const QString &dir) { FLastExportDir = dir; }

protected:
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    friend class EditCommand;

    void FormCreate();
    void FormShow();
    void FormActivate();
    void setDocument(const QString &fileName);
    void FormCloseQuery(bool &CanClose);

    void createControls();
    void createActions();
    void setTabOrders();
    // Tooltips and accessible names of the controls and commands (MainAccess.cpp), and of the canvas's lines.
    void describeControls();
    void describeCanvas();
    // Alt with a menu's first letter opens that menu, F10 the first one; true when the key was taken.
    bool menuKeyPress(QKeyEvent *key);
    bool lineBoxKeyPress(QObject *watched, const QKeyEvent *key);
    void showTextFinish(int finishCode);
    TDataObject *lineOfLabel(const TTextLabel *label) const;
    std::pair<int, int> splitterMoveRange(const TDataObject *record) const;
    void splitterMoved(TDataObject *record, int delta);
    // The space above the first band and its handle, as the document's top margin and the layout give them.
    void showTopMargin(int margin);
    void placeTopMarginHandle();
    std::pair<int, int> topMarginMoveRange() const;
    void topMarginMoved(int delta);
    void relayoutBands();
    QString runProjectDialog(bool save, const QString &title);
    // Saves into fileName, unless someone else has written the document's file since this window read or wrote it
    // and the user then chooses another name or cancels; false when nothing was saved.
    bool saveProject(const QString &fileName);
    bool saveProjectChecked(const QString &fileName);
    static bool sameFile(const QString &a, const QString &b);
    bool projectDropEvent(QEvent *event);
    bool loadProject(const QString &fileName);
    // Draws the shown wreath look in the wreath colours onto its picture.
    void refreshWreathPicture(int style);
    // Gives every line's label the text finish and the paper it lies on.
    void refreshTextFinish(int style);
    // A master check box and which of the master and individual pickers can be used.
    void setMasterFontChecked(bool checked);
    void setMasterColorChecked(bool checked);

    // Edit history (MainUndo.cpp).
    // The recent projects' menu and the autosave timer.
    void createHistoryActions();
    void updateOverflowMarks();
    // Shows a document made from the current one by a command and records it as one step named after the command.
    void applyCommandEdit(const EditorDocument &after, const QString &name);
    // Shows a document with another line count, its lines built afresh, and records it as one step (while the window
    // starts up, as the history's start).
    void applyLineCountEdit(const EditorDocument &after);
    // Whether a control's handler makes the next document from the current one (editDocument): the window shows the
    // current document and no code is setting the controls. Otherwise code is showing a document, and the handler
    // at most shows the control's value on the canvas.
    bool editsDocument() const;
    // The next document, made by a handler from the current one and its edit: shown on the canvas and in the
    // controls the edit concerns, and recorded as one step (while the window starts up, the history's start).
    void editDocument(EditorDocument next, const EditStep &step);
    // The same, the step named after what differs (DescribeEditStep).
    void editDocument(const EditorDocument &next);
    // The band heights of a document on the canvas's labels, in the canvas's layout; the fill line takes the rest.
    void showBandHeights(const EditorDocument &document);
    // The layout the canvas shows: the preview while its action is checked.
    Composition::Layout shownLayout() const;
    // The document of a new window: three fresh lines in the pickers' first font and colour.
    EditorDocument freshDocument() const;
    // The Individual Font Options after an edit of the current line, which was before as the current document holds
    // it: the values the edit changed that its own control does not already show (MainFormatting.cpp, beside
    // ShowLineProperties, which shows a line whole).
    void showEditedLine(const CompositionLine &line, const CompositionLine &before);
    // Shows one line of a document in its label, band height aside.
    void showLine(int index, const CompositionLine &line);
    // A line's font that is not installed, given way to its stand-in as the controls show it: in the document and in
    // every document of the history, where that line has the same font. Not an edit: the history keeps no document
    // that would bring the missing name back, and the saved state stays what it was.
    void replaceMissingFont(int index, const QString &missing, const QString &replacement);
    // The 0-based index of the current line, or -1.
    int currentLineIndex() const;
    void resetHistory();
    void historyChanged();
    void documentChanged();
    void discardRecoveryFile();
    void addRecentProject(const QString &fileName);
    void writeRecentProjects(const QStringList &files, bool flush = true);
    void fillRecentMenu();

    // Components, named as in the window layout.
    TImagePanel *ImagePanel = nullptr;
    QLabel *LeavesImage[WreathLookCount] = {};
    QGroupBox *OptionsGroupBox = nullptr;
    TCheckBox *MasterFontCheckBox = nullptr;
    TFontComboBox *MasterFontComboBox = nullptr;
    TCheckBox *MasterColorCheckBox = nullptr;
    TColorComboBox *MasterColorComboBox = nullptr;
    TComboBox *LeaveStyleComboBox = nullptr;
    TComboBox *LineCountComboBox = nullptr;
    TRadioButton *LineRadioButton[10] = {};
    TEdit *LineEdit[10] = {};
    QLabel *TextFinishLabel = nullptr;
    QGroupBox *HeaderGroupBox = nullptr;
    TFontComboBox *SingleFontComboBox = nullptr;
    TSpinEdit *SingleFontSizeSpinEdit = nullptr;
    TColorComboBox *SingleColorComboBox = nullptr;
    TComboBox *SingleFontStyleComboBox = nullptr;
    TCheckBox *SingleUnderlineCheckBox = nullptr;
    TSpinEdit *SingleLetterSpacingSpinEdit = nullptr;
    QToolButton *SingleAllCapsButton = nullptr;
    QToolButton *SingleSmallCapsButton = nullptr;
    // The top margin: an empty band docked above the first line, and the bar at its foot that drags it.
    QWidget *TopMarginSpace = nullptr;
    TLineSplitter *TopMarginSplitter = nullptr;

    QAction *PreviewAction = nullptr;
    QAction *ExportAction = nullptr;
    QAction *PrintExportAction = nullptr;
    QAction *AnimationExportAction = nullptr;
    QAction *SaveAction = nullptr;
    QAction *OpenAction = nullptr;
    QAction *AboutAction = nullptr;
    QAction *ExitAction = nullptr;
    QAction *SaveAsAction = nullptr;
    QAction *OnlineHelpAction = nullptr;
    QAction *OptionsAction = nullptr;
    QAction *WreathAction = nullptr;
    QAction *NewAction = nullptr;
    QAction *NewFromTemplateAction = nullptr;
    QAction *UndoAction = nullptr;
    QAction *RedoAction = nullptr;
    QAction *FitLinesAction = nullptr;
    QAction *BalanceLinesAction = nullptr;
    QMenu *m_recentMenu = nullptr;

    // Window state.
    std::vector<std::unique_ptr<TDataObject>> FLines;
    bool FLinesCreated = false;
    TDataObject *FCurrentLine = nullptr;
    TTextLabel *FHoverLabel = nullptr;
    QString FDocumentName; // the file's path, without any marker
    // What the document's file held when this window last read or wrote it (Unknown while untitled).
    FileIdentity m_fileIdentity;
    bool m_modified = false;
    bool FStarting = false;
    bool FUpdatingControls = false;
    QString FLastExportDir;

    // The initial folders of the two project dialogs, kept from one use to the next.
    QString m_openDialogDir;
    QString m_saveDialogDir;

    QString m_startupProject;
    bool m_shown = false;
    bool m_closeConfirmed = false;
    QLabel *m_notice = nullptr;
    QTimer *m_noticeTimer = nullptr;

    // The document the window shows: after the last recorded step, or as shown by a load or an undo. Every step of
    // the edit history holds the documents before and after it. Loading, undoing and rebuilding block recording
    // (m_historyBlocked).
    EditorDocument m_document;
    QUndoStack *m_undo = nullptr;
    QList<int> m_overshoots;
    int m_historyBlocked = 0;
    std::unique_ptr<TRecoveryStore> m_recovery;
    QTimer *m_autosaveTimer = nullptr;
    bool m_autosaveFailureShown = false;
    bool m_recoveryChecked = false;
};

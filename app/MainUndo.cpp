#include "app/DataObject.h"
#include "app/MainUnit.h"
#include "controls/CheckBox.h"
#include "controls/ColorComboBox.h"
#include "controls/ComboBox.h"
#include "controls/Edit.h"
#include "controls/FontComboBox.h"
#include "controls/TextLabel.h"
#include "model/CorvantaError.h"
#include "model/CorvantaImageUnit.h"
#include "model/CorvantaLib.h"
#include "model/IniFiles.h"
#include "model/RecentProjects.h"
#include "model/RecoveryStore.h"

#include <QAction>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <QScopeGuard>
#include <QTimer>
#include <QUndoStack>

#include <utility>

namespace {

// Wheel steps and size entries closer together than this make one step.
constexpr qint64 SizeBurstMs = 1500;

} // namespace

// One step of the edit history: the composition before and after it. Typing in one line merges into one step, and
// so does a burst of size changes of one line.
class TEditCommand : public QUndoCommand
{
public:
    TEditCommand(TMainForm *form, TEditorState before, TEditorState after, const TEditStep &step)
        : QUndoCommand(step.name)
        , m_form(form)
        , m_before(std::move(before))
        , m_after(std::move(after))
        , m_kind(step.kind)
        , m_line(step.line)
        , m_time(QDateTime::currentMSecsSinceEpoch())
    {
    }

    int id() const override { return m_kind == TEditStep::Typing || m_kind == TEditStep::FontSize ? int(m_kind) : -1; }

    bool mergeWith(const QUndoCommand *other) override
    {
        const auto *next = static_cast<const TEditCommand *>(other);
        if (next->m_line != m_line || (m_kind == TEditStep::FontSize && next->m_time - m_time > SizeBurstMs))
            return false;
        m_after = next->m_after;
        m_time = next->m_time;
        // Typing a letter and deleting it again leaves nothing to undo.
        setObsolete(m_after == m_before);
        return true;
    }

    void undo() override { m_form->applyState(m_before, m_after.currentLine); }

    void redo() override
    {
        // The first run is the edit itself, which has already happened.
        if (m_pushed)
            m_form->applyState(m_after, m_after.currentLine);
        m_pushed = true;
    }

private:
    TMainForm *m_form;
    TEditorState m_before;
    TEditorState m_after;
    TEditStep::Kind m_kind;
    int m_line;
    qint64 m_time;
    bool m_pushed = false;
};

void TMainForm::createHistoryActions()
{
    m_undo = new QUndoStack(this);
    m_undo->setObjectName(QStringLiteral("UndoStack"));
    connect(m_undo, &QUndoStack::indexChanged, this, [this] { historyChanged(); });
    connect(m_undo, &QUndoStack::cleanChanged, this, [this] { historyChanged(); });

    // Captions follow the step: "Undo Font Size", "Redo Typing".
    UndoAction = m_undo->createUndoAction(this);
    UndoAction->setObjectName(QStringLiteral("UndoAction"));
    UndoAction->setIcon(QIcon::fromTheme(QStringLiteral("edit-undo")));
    UndoAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
    RedoAction = m_undo->createRedoAction(this);
    RedoAction->setObjectName(QStringLiteral("RedoAction"));
    RedoAction->setIcon(QIcon::fromTheme(QStringLiteral("edit-redo")));
    RedoAction->setShortcuts({QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y)});
    NewAction = new QAction(QIcon::fromTheme(QStringLiteral("document-new")), QStringLiteral("New"), this);
    NewAction->setObjectName(QStringLiteral("NewAction"));
    NewAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_N));
    for (QAction *action : {UndoAction, RedoAction, NewAction}) {
        action->setShortcutContext(Qt::WindowShortcut);
        addAction(action);
    }
    connect(NewAction, &QAction::triggered, this, [this] { NewActionExecute(NewAction); });
    ExitAction->setShortcuts({QKeySequence(Qt::ALT | Qt::Key_X), QKeySequence(Qt::CTRL | Qt::Key_Q)});

    QMenuBar *bar = menuBar();
    auto *edit = new QMenu(QStringLiteral("Edit"), bar);
    edit->setObjectName(QStringLiteral("Edit1"));
    edit->addAction(UndoAction);
    edit->addAction(RedoAction);
    bar->insertMenu(bar->findChild<QMenu *>(QStringLiteral("View1"))->menuAction(), edit);

    auto *file = bar->findChild<QMenu *>(QStringLiteral("File1"));
    file->addSeparator()->setObjectName(QStringLiteral("N5"));
    file->addAction(NewAction);
    m_recentMenu = file->addMenu(QStringLiteral("Open Recent"));
    m_recentMenu->setObjectName(QStringLiteral("OpenRecent1"));
    connect(m_recentMenu, &QMenu::aboutToShow, this, [this] { fillRecentMenu(); });
    fillRecentMenu();

    m_autosaveTimer = new QTimer(this);
    m_autosaveTimer->setObjectName(QStringLiteral("AutosaveTimer"));
    m_autosaveTimer->setSingleShot(true);
    connect(m_autosaveTimer, &QTimer::timeout, this, [this] { AutosaveNow(); });
}

TEditorState TMainForm::captureState() const
{
    TEditorState state;
    state.lineCount = LineCountComboBox->ItemIndex() + 3;
    state.masterFontOn = MasterFontCheckBox->Checked();
    state.masterFontIndex = MasterFontComboBox->ItemIndex();
    state.masterColorOn = MasterColorCheckBox->Checked();
    const int masterColorIndex = MasterColorComboBox->ItemIndex();
    state.masterColor = masterColorIndex >= 0 && masterColorIndex != MasterColorComboBox->CustomIndex()
        ? MasterColorComboBox->ItemColor(masterColorIndex)
        : m_loadedMasterColor;
    state.loadedMasterColor = m_loadedMasterColor;
    state.wreathStyle = LeaveStyleComboBox->ItemIndex();
    state.wreathColor = m_wreathColor;
    state.paperColor = m_paperColor;
    state.wreathFinish = m_wreathFinish;
    state.textFinish = m_textFinish;
    for (int k = 0; k < 10; ++k)
        state.editTexts[size_t(k)] = LineEdit[k]->Text();
    const bool preview = PreviewAction->isChecked();
    const int count = int(FLines.size());
    state.lines.reserve(FLines.size());
    for (int k = 0; k < count; ++k) {
        const TDataObject *record = FLines[size_t(k)].get();
        if (record == FCurrentLine)
            state.currentLine = k + 1;
        TEditorState::Line line;
        line.caption = record->LabelCaption();
        line.fontName = record->FontName;
        line.fontSize = record->FontSize;
        line.fontColor = record->FontColor;
        line.fontStyle = record->FontStyle;
        line.underline = record->Underline;
        // Preview lays every top band over its hidden bar.
        line.height = record->LabelHeight() - (preview && k < count - 2 ? 3 : 0);
        state.lines.push_back(line);
    }
    return state;
}

void TMainForm::applyState(const TEditorState &state, int currentLine)
{
    ++m_historyBlocked;
    const auto unblock = qScopeGuard([this] { --m_historyBlocked; });
    // Line texts live in the edits; setting them is no typing.
    const auto setEditTexts = [this, &state] {
        for (int k = 0; k < 10; ++k) {
            const QSignalBlocker blocker(LineEdit[k]);
            if (LineEdit[k]->Text() != state.editTexts[size_t(k)])
                LineEdit[k]->SetText(state.editTexts[size_t(k)]);
        }
    };
    setEditTexts();
    if (LineCountComboBox->ItemIndex() != state.lineCount - 3 || FLines.size() != state.lines.size()) {
        LineCountComboBox->SetItemIndex(state.lineCount - 3);
        LineCountComboBoxChange(LineCountComboBox);
    }
    setMasterFontChecked(state.masterFontOn);
    MasterFontComboBox->SetItemIndex(state.masterFontIndex);
    setMasterColorChecked(state.masterColorOn);
    m_loadedMasterColor = state.loadedMasterColor;
    MasterColorComboBox->ShowColor(state.masterColor);
    LeaveStyleComboBox->SetItemIndex(state.wreathStyle);
    m_wreathColor = state.wreathColor;
    m_paperColor = state.paperColor;
    m_wreathFinish = state.wreathFinish;
    m_textFinish = state.textFinish;
    ShowLeavesStyle(state.wreathStyle);

    const bool preview = PreviewAction->isChecked();
    const int count = int(qMin(FLines.size(), state.lines.size()));
    for (int k = 0; k < count; ++k) {
        TDataObject *record = FLines[size_t(k)].get();
        const TEditorState::Line &line = state.lines[size_t(k)];
        record->FontName = line.fontName;
        record->FontSize = line.fontSize;
        record->FontColor = line.fontColor;
        record->FontStyle = line.fontStyle;
        record->Underline = line.underline;
        TTextLabel *label = record->TextLabel;
        label->SetFontName(line.fontName);
        label->SetFontSize(line.fontSize);
        label->SetFontColor(line.fontColor);
        label->SetFontStyle(line.fontStyle);
        label->SetCaption(line.caption);
    }
    // The fill line takes what the others leave.
    for (int k = 0; k < count; ++k) {
        if (k != count - 2)
            FLines[size_t(k)]->SetLabelHeight(state.lines[size_t(k)].height + (preview && k < count - 2 ? 3 : 0));
    }
    SelectLine(qBound(1, currentLine, qMax(1, count)));
    m_lastState = captureState();
    updateOverflowMarks();
}

bool TMainForm::recordEdit()
{
    if (m_historyBlocked > 0 || !m_undo)
        return false;
    updateOverflowMarks();
    TEditorState now = captureState();
    // What happens while the window starts up is where the history begins.
    if (FStarting) {
        m_lastState = std::move(now);
        return false;
    }
    if (now == m_lastState)
        return false;
    const TEditStep step = DescribeEditStep(m_lastState, now);
    TEditorState before = std::exchange(m_lastState, now);
    m_undo->push(new TEditCommand(this, std::move(before), std::move(now), step));
    return true;
}

void TMainForm::applyCommandEdit(const TEditorState &after, const QString &name)
{
    TEditorState before = captureState();
    if (after == before)
        return;
    applyState(after, after.currentLine);
    m_undo->push(new TEditCommand(this, std::move(before), captureState(), {name, TEditStep::Other, 0}));
}

void TMainForm::resetHistory()
{
    m_undo->clear();
    m_lastState = captureState();
    updateOverflowMarks();
    historyChanged();
}

void TMainForm::historyChanged()
{
    if (!m_undo->isClean())
        AppendModifiedMarker();
    else if (m_modified) {
        m_modified = false;
        UpdateCaption(DocumentName());
    }
    documentChanged();
}

void TMainForm::documentChanged()
{
    if (!m_recovery)
        return;
    // A single-shot timer restarted by every change: the autosave waits for a pause.
    if (m_modified)
        m_autosaveTimer->start();
    else
        discardRecoveryFile();
}

void TMainForm::discardRecoveryFile()
{
    if (!m_recovery)
        return;
    m_autosaveTimer->stop();
    m_recovery->Remove();
}

void TMainForm::NewActionExecute(QObject *)
{
    if (!QuerySaveChanges())
        return;
    {
        ++m_historyBlocked;
        const auto unblock = qScopeGuard([this] { --m_historyBlocked; });
        for (TEdit *edit : LineEdit) {
            const QSignalBlocker blocker(edit);
            edit->SetText(QString());
        }
        setMasterFontChecked(true);
        MasterFontComboBox->SetItemIndex(0);
        setMasterColorChecked(true);
        m_loadedMasterColor = 0;
        MasterColorComboBox->SetItemIndex(0);
        LeaveStyleComboBox->SetItemIndex(0);
        m_wreathColor = clNone;
        m_paperColor = clNone;
        m_wreathFinish = 0;
        m_textFinish = 0;
        ShowLeavesStyle(0);
        LineCountComboBox->SetItemIndex(0);
        LineCountComboBoxChange(LineCountComboBox);
        FocusLineEdit(1);
    }
    m_fileIdentity = FileIdentity();
    setDocument(QString());
    resetHistory();
}

QStringList TMainForm::RecentProjects() const
{
    return EnvIniFile ? RecentProjects::Read(*EnvIniFile) : QStringList();
}

void TMainForm::writeRecentProjects(const QStringList &files, bool flush)
{
    if (EnvIniFile) {
        RecentProjects::Write(*EnvIniFile, files);
        // A settings file that cannot be written is reported when the program ends, not at every change of the list.
        if (flush && !EnvIniFile->ReadFailed()) {
            try {
                EnvIniFile->UpdateFile();
            } catch (const ECorvantaError &) {
            }
        }
    }
    fillRecentMenu();
}

void TMainForm::addRecentProject(const QString &fileName)
{
    // Reaches the file with the next flush of the settings: an open writes them at once, and every run at its end.
    writeRecentProjects(RecentProjects::Added(RecentProjects(), fileName), false);
}

void TMainForm::ClearRecentProjects()
{
    writeRecentProjects({});
}

void TMainForm::fillRecentMenu()
{
    m_recentMenu->clear();
    const QStringList files = RecentProjects();
    for (int i = 0; i < files.size(); ++i) {
        const QString file = files.at(i);
        QAction *action
            = m_recentMenu->addAction(QDir::toNativeSeparators(file).replace(QLatin1Char('&'), QStringLiteral("&&")));
        action->setObjectName(QStringLiteral("RecentProject%1").arg(i + 1));
        action->setToolTip(QStringLiteral("Open %1").arg(QDir::toNativeSeparators(file)));
        connect(action, &QAction::triggered, this, [this, file] { OpenRecentProject(file); });
    }
    m_recentMenu->addSeparator();
    QAction *clear = m_recentMenu->addAction(QStringLiteral("Clear List"));
    clear->setObjectName(QStringLiteral("ClearRecentAction"));
    clear->setToolTip(QStringLiteral("Forget the recent projects"));
    clear->setEnabled(!files.isEmpty());
    connect(clear, &QAction::triggered, this, [this] { ClearRecentProjects(); });
}

void TMainForm::OpenRecentProject(const QString &fileName)
{
    if (!QFileInfo(fileName).isFile()) {
        QStringList files = RecentProjects();
        files.removeAll(fileName);
        writeRecentProjects(files);
        ShowError(QStringLiteral("The project \"%1\" could not be found. It has been removed from the list of recent "
                                 "projects.")
                      .arg(QDir::toNativeSeparators(fileName)));
        return;
    }
    if (!QuerySaveChanges())
        return;
    OpenDocument(fileName);
}

void TMainForm::EnableRecovery(const QString &folder, int autosaveDelayMs)
{
    m_recovery = std::make_unique<TRecoveryStore>(folder);
    if (!m_recovery->Valid()) {
        m_recovery.reset();
        return;
    }
    m_autosaveTimer->setInterval(autosaveDelayMs);
    documentChanged();
}

QString TMainForm::RecoveryFile() const
{
    return m_recovery ? m_recovery->FileName() : QString();
}

bool TMainForm::AutosaveNow()
{
    if (!m_recovery || !m_modified)
        return false;
    // Only the text is made here; the disk, with its wait for the data to be safe, is the store's thread's.
    TCorvantaImage image;
    fillProject(image);
    m_recovery->WriteInBackground(
        FDocumentName, image.SaveToData(QByteArray()), this,
        [this](const QString &failure) {
            // Said once: the user keeps working, and a save still works where an autosave does not.
            if (failure.isEmpty() || m_autosaveFailureShown)
                return;
            m_autosaveFailureShown = true;
            ShowError(QStringLiteral("Your changes could not be kept for recovery. %1").arg(failure));
        },
        m_fileIdentity);
    return true;
}

void TMainForm::CheckRecovery()
{
    if (!m_recovery || m_recoveryChecked)
        return;
    m_recoveryChecked = true;
    const std::optional<TRecoveryStore::Orphan> orphan = m_recovery->ClaimOrphan();
    if (!orphan)
        return;
    if (!orphan->failure.isEmpty()) {
        const QString aside = m_recovery->SetAside(*orphan);
        ShowError(QStringLiteral("Unsaved changes from an earlier run could not be read (%1) and were set aside as "
                                 "\"%2\".")
                      .arg(orphan->failure, ElidedName(QDir::toNativeSeparators(aside), 120)));
        return;
    }
    const QString name = orphan->documentPath.isEmpty() ? QStringLiteral("Untitled")
                                                        : ElidedName(QFileInfo(orphan->documentPath).fileName());
    const QString timeFormat = QStringLiteral("yyyy-MM-dd HH:mm");
    QString question = QStringLiteral("Corvanta was not closed properly. Recover the unsaved changes of \"%1\" "
                                      "from %2?")
                           .arg(name, orphan->time.toString(timeFormat));
    // The file itself may have moved on since the changes began; saving them would then replace that.
    if (orphan->originalChanged()) {
        if (orphan->current.state == FileIdentity::State::Missing)
            question += QStringLiteral("\n\nThe project file \"%1\" has been removed since.").arg(name);
        else
            question += QStringLiteral("\n\nThe project file \"%1\" has been changed since (last written %2): saving "
                                       "the recovered changes will ask before replacing it.")
                            .arg(name, orphan->current.modified.toLocalTime().toString(timeFormat));
    }
    if (!AskYesNo(question)) {
        m_recovery->Discard(*orphan);
        return;
    }
    if (!QuerySaveChanges()) {
        m_recovery->Release(*orphan);
        return;
    }
    bool loaded = false;
    {
        ++m_historyBlocked;
        const auto unblock = qScopeGuard([this] { --m_historyBlocked; });
        loaded = loadProject(orphan->fileName);
    }
    if (!loaded) {
        m_recovery->SetAside(*orphan);
        return;
    }
    // The recovered work differs from any saved file: modified, with no saved state in its history to go back to.
    // Its file is taken as it was when the work began, so that a change made to it since is not saved over unasked.
    m_fileIdentity = orphan->base();
    setDocument(orphan->documentPath);
    m_undo->clear();
    m_undo->resetClean();
    m_lastState = captureState();
    m_modified = true;
    UpdateCaption(DocumentName());
    // Kept in this run's own file before the old one goes.
    AutosaveNow();
    m_recovery->Discard(*orphan);
    documentChanged();
}

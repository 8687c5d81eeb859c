#include "app/DataObject.h"
#include "app/MainUnit.h"
#include "controls/CheckBox.h"
#include "controls/ColorComboBox.h"
#include "controls/ComboBox.h"
#include "controls/Edit.h"
#include "controls/FontComboBox.h"
#include "controls/SpinEdit.h"
#include "controls/TextLabel.h"
#include "model/CorvantaError.h"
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

// One step of the edit history: the document before and after it. Typing in one line merges into one step, and so
// does a burst of size changes of one line.
class EditCommand : public QUndoCommand
{
public:
    EditCommand(TMainForm *form, EditorDocument before, EditorDocument after, const EditStep &step)
        : QUndoCommand(step.name)
        , m_form(form)
        , m_before(std::move(before))
        , m_after(std::move(after))
        , m_kind(step.kind)
        , m_line(step.line)
        , m_time(QDateTime::currentMSecsSinceEpoch())
    {
    }

    int id() const override
    {
        return m_kind == EditStep::Typing || m_kind == EditStep::FontSize || m_kind == EditStep::LetterSpacing
            ? int(m_kind)
            : -1;
    }

    bool mergeWith(const QUndoCommand *other) override
    {
        const auto *next = static_cast<const EditCommand *>(other);
        if (next->m_line != m_line || (m_kind != EditStep::Typing && next->m_time - m_time > SizeBurstMs))
            return false;
        m_after = next->m_after;
        m_time = next->m_time;
        // Typing a letter and deleting it again leaves nothing to undo.
        setObsolete(m_after == m_before);
        return true;
    }

    void undo() override
    {
        // The line the Individual Font Options showed after the step stays shown.
        EditorDocument shown = m_before;
        shown.currentLine = m_after.currentLine;
        m_form->showDocument(shown);
    }

    void redo() override
    {
        // The first run is the edit itself, which has already happened.
        if (m_pushed)
            m_form->showDocument(m_after);
        m_pushed = true;
    }

    // Gives line index the replacement font in both documents where it has the missing one.
    void replaceFont(int index, const QString &missing, const QString &replacement)
    {
        for (EditorDocument *document : {&m_before, &m_after}) {
            if (index < document->lineCount() && document->lines.at(index).fontName == missing)
                document->lines[index].fontName = replacement;
        }
    }

private:
    TMainForm *m_form;
    EditorDocument m_before;
    EditorDocument m_after;
    EditStep::Kind m_kind;
    int m_line;
    qint64 m_time;
    bool m_pushed = false;
};

void TMainForm::createHistoryActions()
{
    connect(m_recentMenu, &QMenu::aboutToShow, this, [this] { fillRecentMenu(); });
    fillRecentMenu();

    m_autosaveTimer = new QTimer(this);
    m_autosaveTimer->setObjectName(QStringLiteral("AutosaveTimer"));
    m_autosaveTimer->setSingleShot(true);
    connect(m_autosaveTimer, &QTimer::timeout, this, [this] { AutosaveNow(); });
}

EditorDocument TMainForm::freshDocument() const
{
    EditorDocument fresh;
    fresh.masterFontName = MasterFontComboBox->itemText(0);
    fresh.masterColor = MasterColorComboBox->ItemColor(0);
    fresh.lines = EditorDocument::freshLines(3, fresh.masterFontName, fresh.masterColor);
    return fresh;
}

void TMainForm::showDocument(const EditorDocument &document, bool rebuild)
{
    ++m_historyBlocked;
    const auto unblock = qScopeGuard([this] { --m_historyBlocked; });
    m_document = document;
    // Line texts live in the edits; setting them is no typing.
    for (int k = 0; k < EditorDocument::MaxLines; ++k) {
        const QSignalBlocker blocker(LineEdit[k]);
        if (LineEdit[k]->Text() != document.editTexts[size_t(k)])
            LineEdit[k]->SetText(document.editTexts[size_t(k)]);
    }
    if (rebuild || LineCountComboBox->ItemIndex() != document.lineCount() - 3
        || int(FLines.size()) != document.lineCount()) {
        LineCountComboBox->SetItemIndex(document.lineCount() - 3);
        LineCountComboBoxChange(LineCountComboBox);
    }
    setMasterFontChecked(document.masterFontOn);
    MasterFontComboBox->SetItemIndex(qMax(0, MasterFontComboBox->IndexOfFont(document.masterFontName)));
    setMasterColorChecked(document.masterColorOn);
    MasterColorComboBox->ShowColor(document.masterColor);
    showTopMargin(document.topMargin);
    LeaveStyleComboBox->SetItemIndex(document.wreathStyle);
    ShowLeavesStyle(document.wreathStyle);
    showTextFinish(document.textFinish);

    const int count = int(qMin(FLines.size(), size_t(document.lines.size())));
    for (int k = 0; k < count; ++k)
        showLine(k, document.lines.at(k));
    showBandHeights(document);
    SelectLine(qBound(1, document.currentLine, qMax(1, count)));
    m_document.currentLine = currentLineIndex() + 1;
    // The fill line's height is the layout's.
    m_document.layOutFillLine(shownLayout());
    updateOverflowMarks();
}

void TMainForm::showLine(int index, const CompositionLine &line)
{
    FLines[size_t(index)]->TextLabel->ShowLine(line);
}

void TMainForm::replaceMissingFont(int index, const QString &missing, const QString &replacement)
{
    if (index < m_document.lineCount() && m_document.lines.at(index).fontName == missing)
        m_document.lines[index].fontName = replacement;
    if (!m_undo)
        return;
    // The history's commands are this window's own.
    for (int i = 0; i < m_undo->count(); ++i) {
        if (auto *command = dynamic_cast<const EditCommand *>(m_undo->command(i)))
            const_cast<EditCommand *>(command)->replaceFont(index, missing, replacement);
    }
}

int TMainForm::currentLineIndex() const
{
    for (size_t k = 0; k < FLines.size(); ++k) {
        if (FLines[k].get() == FCurrentLine)
            return int(k);
    }
    return -1;
}

bool TMainForm::editsDocument() const
{
    return m_undo && m_historyBlocked == 0 && !FUpdatingControls && FLinesCreated && currentLineIndex() >= 0
        && m_document.lineCount() == int(FLines.size());
}

void TMainForm::editDocument(EditorDocument next, const EditStep &step)
{
    next.currentLine = currentLineIndex() + 1;
    next.layOutFillLine(shownLayout());
    {
        // Showing the edit sets controls whose handlers must not make another.
        ++m_historyBlocked;
        const auto unblock = qScopeGuard([this] { --m_historyBlocked; });
        if (next.wreathStyle != m_document.wreathStyle)
            ShowLeavesStyle(next.wreathStyle);
        if (next.masterFontOn != m_document.masterFontOn || next.masterColorOn != m_document.masterColorOn) {
            setMasterFontChecked(next.masterFontOn);
            setMasterColorChecked(next.masterColorOn);
        }
        for (int k = 0; k < next.lineCount(); ++k) {
            // The line the edit concerns is shown whatever the current document held for it.
            const bool concerned = k + 1 == step.line || FLines[size_t(k)].get() == FCurrentLine;
            if (!concerned && next.lines.at(k) == m_document.lines.at(k))
                continue;
            showLine(k, next.lines.at(k));
            if (FLines[size_t(k)].get() == FCurrentLine)
                showEditedLine(next.lines.at(k), m_document.lines.at(k));
        }
        if (next.topMargin != m_document.topMargin)
            showTopMargin(next.topMargin);
        showBandHeights(next);
    }
    if (next == m_document) {
        updateOverflowMarks();
        return;
    }
    EditorDocument before = std::exchange(m_document, next);
    updateOverflowMarks();
    // What happens while the window starts up is where the history begins.
    if (!FStarting)
        m_undo->push(new EditCommand(this, std::move(before), std::move(next), step));
}

void TMainForm::editDocument(const EditorDocument &next)
{
    editDocument(next, DescribeEditStep(m_document, next));
}

Composition::Layout TMainForm::shownLayout() const
{
    return PreviewAction->isChecked() ? Composition::Layout::Preview : Composition::Layout::Editing;
}

void TMainForm::showBandHeights(const EditorDocument &document)
{
    const Composition::Layout layout = shownLayout();
    const int count = int(qMin(FLines.size(), size_t(document.lines.size())));
    // The fill line takes what the others leave.
    for (int k = 0; k < count; ++k) {
        const int height = document.lines.at(k).bandHeight + Composition::bandGrowth(layout, k, count);
        if (k != count - 2 && FLines[size_t(k)]->LabelHeight() != height)
            FLines[size_t(k)]->SetLabelHeight(height);
    }
}

void TMainForm::applyCommandEdit(const EditorDocument &after, const QString &name)
{
    if (after == m_document)
        return;
    EditorDocument before = m_document;
    showDocument(after);
    m_undo->push(new EditCommand(this, std::move(before), m_document, {name, EditStep::Other, 0}));
}

void TMainForm::applyLineCountEdit(const EditorDocument &after)
{
    const EditStep step = DescribeEditStep(m_document, after);
    EditorDocument before = m_document;
    showDocument(after, true);
    // What happens while the window starts up is where the history begins.
    if (!FStarting && m_document != before)
        m_undo->push(new EditCommand(this, std::move(before), m_document, step));
}

void TMainForm::resetHistory()
{
    m_undo->clear();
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
    showDocument(freshDocument(), true);
    FocusLineEdit(1);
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
    m_recovery->WriteInBackground(
        FDocumentName, m_document.projectData(), this,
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
    // Measured once the document is in place, as opening a project does (resetHistory).
    updateOverflowMarks();
    m_modified = true;
    UpdateCaption(DocumentName());
    // Kept in this run's own file before the old one goes.
    AutosaveNow();
    m_recovery->Discard(*orphan);
    documentChanged();
}

#include "app/DataObject.h"
#include "app/MainUnit.h"
#include "composition/ProjectLoader.h"
#include "controls/CheckBox.h"
#include "controls/ColorComboBox.h"
#include "controls/ComboBox.h"
#include "controls/Edit.h"
#include "controls/FileDialogs.h"
#include "controls/FontComboBox.h"
#include "controls/TextLabel.h"
#include "dialogs/TemplateGallery.h"
#include "model/CorvantaError.h"
#include "model/CorvantaLib.h"
#include "model/FileIdentity.h"
#include "model/IniFiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QDropEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QScopeGuard>
#include <QTimer>
#include <QUndoStack>
#include <QUrl>

namespace {

ECorvantaError outOfMemoryWriting(const QString &fileName)
{
    return ECorvantaError(QStringLiteral("Unable to write to %1. Out of memory.").arg(fileName));
}

bool isExistingFolder(const QString &path)
{
    return !path.isEmpty() && QFileInfo(path).isDir();
}

// The project file a drag carries: its first local file whose name ends in ".cva".
QString draggedProject(const QMimeData *data)
{
    if (!data || !data->hasUrls())
        return {};
    for (const QUrl &url : data->urls()) {
        const QString fileName = url.toLocalFile();
        if (!fileName.isEmpty() && fileName.endsWith(QLatin1String(".cva"), Qt::CaseInsensitive))
            return fileName;
    }
    return {};
}

} // namespace

QString ElidedName(const QString &name, int length)
{
    if (name.size() <= length)
        return name;
    const int half = (length - 1) / 2;
    QStringView head = QStringView(name).first(half);
    QStringView tail = QStringView(name).last(length - 1 - half);
    // Never half of a surrogate pair on either side of the ellipsis.
    if (!head.isEmpty() && head.back().isHighSurrogate())
        head.chop(1);
    if (!tail.isEmpty() && tail.front().isLowSurrogate())
        tail = tail.sliced(1);
    return head.toString() + QChar(0x2026) + tail.toString();
}

QString TMainForm::runProjectDialog(bool save, const QString &title)
{
    QString &dir = save ? m_saveDialogDir : m_openDialogDir;
    if (isExistingFolder(EnvOptions.DefaultPath))
        dir = EnvOptions.DefaultPath;
    TFileDialogRequest request;
    request.kind = save ? TFileDialogRequest::Save : TFileDialogRequest::Open;
    request.title = title;
    request.filter = save ? QStringLiteral("Corvanta File|*.cva") : QStringLiteral("Corvanta Files|*.cva");
    request.defaultExt = QStringLiteral("cva");
    request.initialDir = dir;
    // Where the rule leaves the folder to the platform, the open project's folder is nearer at hand.
    if (dir.isEmpty())
        request.initialDir = ProjectFolder();
    return FileDialogs::Run(this, request);
}

bool TMainForm::SaveActionExecute(QObject *)
{
    QString fileName = FDocumentName;
    if (fileName.isEmpty()) {
        fileName = runProjectDialog(true, QStringLiteral("Save"));
        if (fileName.isEmpty())
            return false;
    }
    return saveProject(fileName);
}

bool TMainForm::SaveAsActionExecute(QObject *)
{
    const QString fileName = runProjectDialog(true, QStringLiteral("Save As"));
    if (fileName.isEmpty())
        return false;
    return saveProject(fileName);
}

bool TMainForm::saveProjectChecked(const QString &fileName)
{
    QString target = fileName;
    // Someone else (another window, another program) has written the document's file since this window read or
    // wrote it: saving over it would drop their work without a word.
    if (sameFile(target, FDocumentName)) {
        const FileIdentity now = FileIdentity::of(target);
        if (m_fileIdentity.differsFrom(now) && now.state != FileIdentity::State::Missing) {
            const int answer = AskChoice(
                QStringLiteral("The project \"%1\" has been changed by another window or program since you opened or "
                               "saved it here. Save your version under another name, overwrite the other changes, or "
                               "cancel?")
                    .arg(ElidedName(QFileInfo(target).fileName())),
                {QStringLiteral("Save As..."), QStringLiteral("Overwrite"), QStringLiteral("Cancel")});
            if (answer == 0)
                target = runProjectDialog(true, QStringLiteral("Save As"));
            else if (answer != 1)
                target.clear();
            if (target.isEmpty())
                return false;
        }
    }
    return RunGuarded([this, &target] {
        try {
            SaveDocument(target);
        } catch (const std::bad_alloc &) {
            throw outOfMemoryWriting(target);
        }
    });
}

bool TMainForm::saveProject(const QString &fileName)
{
    // Memory can run out anywhere on the way (the file's identity, the document, the text): whatever the step, the
    // message names the file the save was for.
    try {
        return saveProjectChecked(fileName);
    } catch (const std::bad_alloc &) {
        ReportException(outOfMemoryWriting(fileName));
        return false;
    }
}

bool TMainForm::sameFile(const QString &a, const QString &b)
{
    if (a.isEmpty() || b.isEmpty())
        return false;
    const QFileInfo first(a);
    const QFileInfo second(b);
    const QString canonicalFirst = first.canonicalFilePath();
    const QString canonicalSecond = second.canonicalFilePath();
    if (!canonicalFirst.isEmpty() && !canonicalSecond.isEmpty())
        return canonicalFirst == canonicalSecond;
    return first.absoluteFilePath() == second.absoluteFilePath();
}

void TMainForm::SaveDocument(const QString &fileName)
{
    // The file's exact path: the modified marker is kept apart from the name, which may itself hold a "*".
    const bool whole = m_document.saveProject(fileName);
    m_fileIdentity = FileIdentity::of(fileName);
    setDocument(fileName);
    m_undo->setClean();
    addRecentProject(fileName);
    ShowNotice(QStringLiteral("Saved %1").arg(QFileInfo(fileName).fileName()));
    if (!whole)
        ShowError(
            QStringLiteral("\"%1\" was saved without its comments and the lines Corvanta does not read: with them "
                           "it would have been larger than %2 MB, more than a project file may hold.")
                .arg(QDir::toNativeSeparators(fileName))
                .arg(MaxIniFileSize / (1024 * 1024)));
}

void TMainForm::OpenActionExecute(QObject *)
{
    if (!QuerySaveChanges())
        return;
    const QString fileName = runProjectDialog(false, QString());
    if (!fileName.isEmpty())
        OpenDocument(fileName);
}

void TMainForm::OpenDocument(const QString &fileName)
{
    ++m_historyBlocked;
    const auto unblock = qScopeGuard([this] { --m_historyBlocked; });
    // Taken before the file is read: a change made while it loads then shows at the next save.
    const FileIdentity identity = FileIdentity::of(fileName);
    if (!loadProject(fileName))
        return;
    m_fileIdentity = identity;
    setDocument(fileName);
    resetHistory();

    addRecentProject(fileName);
    EnvOptions.LastImage = fileName;
    RunGuarded([] { SaveEnvOptions(); });
}

void TMainForm::NewFromTemplateActionExecute(QObject *)
{
    if (!QuerySaveChanges())
        return;
    QString chosen;
    RunGuarded([this, &chosen] {
        TTemplateGalleryDialog gallery(ProjectTemplates(), this);
        if (gallery.exec() == QDialog::Accepted)
            chosen = gallery.ChosenPath();
    });
    if (!chosen.isEmpty())
        OpenAsUntitled(chosen);
}

bool TMainForm::OpenAsUntitled(const QString &fileName)
{
    ++m_historyBlocked;
    const auto unblock = qScopeGuard([this] { --m_historyBlocked; });
    if (!loadProject(fileName))
        return false;
    // A new document: saving asks for a name, so the file it came from is never written.
    m_fileIdentity = FileIdentity();
    setDocument(QString());
    resetHistory();
    return true;
}

bool TMainForm::loadProject(const QString &fileName)
{
    ProjectLoader project;
    EditorDocument document;
    bool loaded = false;
    try {
        // Lines the file leaves out keep what a new line count would give them.
        loaded = EditorDocument::load(project, fileName, MasterFontComboBox->FontNames(), m_document.masterFontName,
            m_document.masterColor, &document, &m_document);
    } catch (const std::bad_alloc &) {
        project.failure = QStringLiteral("out of memory");
    }
    if (!project.failure.isEmpty()) {
        ShowError(
            QStringLiteral("Cannot open file \"%1\": %2.").arg(QDir::toNativeSeparators(fileName), project.failure));
        return false;
    }
    if (!loaded)
        return false;
    for (const QString &warning : project.shownWarnings())
        ShowError(warning);
    document.currentLine = 1;
    showDocument(document, true);
    FocusLineEdit(1);
    ShowLineProperties();
    return true;
}

void TMainForm::setMasterFontChecked(bool checked)
{
    if (MasterFontCheckBox->Checked() != checked) {
        const QSignalBlocker blocker(MasterFontCheckBox);
        MasterFontCheckBox->SetChecked(checked);
    }
    MasterFontComboBox->setEnabled(checked);
    SingleFontComboBox->setEnabled(!checked);
    SingleFontComboBox->SetBackgroundColor(checked ? clBtnFace : clWindow);
    MasterFontComboBox->SetBackgroundColor(checked ? clWindow : clBtnFace);
}

void TMainForm::setMasterColorChecked(bool checked)
{
    if (MasterColorCheckBox->Checked() != checked) {
        const QSignalBlocker blocker(MasterColorCheckBox);
        MasterColorCheckBox->SetChecked(checked);
    }
    MasterColorComboBox->setEnabled(checked);
    SingleColorComboBox->setEnabled(!checked);
}

bool TMainForm::QuerySaveChanges()
{
    if (!m_modified)
        return true;
    QString name = FDocumentName;
    if (name.isEmpty())
        name = QStringLiteral("Untitled");
    const TAnswer answer = AskYesNoCancel(
        QStringLiteral("The current image (%1) has been modified.  Would you like to save your changes?").arg(name));
    if (answer == TAnswer::Cancel)
        return false;
    if (answer == TAnswer::No) {
        // The changes are given up: their recovery file goes. Should the command still leave them in place (its
        // file dialog cancelled), the next autosave writes them again.
        discardRecoveryFile();
        QTimer::singleShot(0, this, [this] { documentChanged(); });
        return true;
    }
    // A save that fails or is cancelled stops the command that asked, so that nothing is lost.
    if (!FDocumentName.isEmpty())
        return SaveActionExecute(nullptr);
    return SaveAsActionExecute(nullptr);
}

void TMainForm::SetStartupProject(const QString &fileName)
{
    m_startupProject = fileName;
}

void TMainForm::OpenDroppedProject(const QString &fileName)
{
    if (!QuerySaveChanges())
        return;
    OpenDocument(fileName);
}

bool TMainForm::projectDropEvent(QEvent *event)
{
    auto *drag = static_cast<QDropEvent *>(event);
    const QString fileName = draggedProject(drag->mimeData());
    if (fileName.isEmpty()) {
        // Other files are refused everywhere, also by the line edits, which would take their names as text.
        if (!drag->mimeData() || !drag->mimeData()->hasUrls())
            return false;
        drag->ignore();
        return true;
    }
    drag->setDropAction(Qt::CopyAction);
    drag->accept();
    // The question and the open run after the drop has finished, so that the program the file came from is not
    // kept waiting for them.
    if (event->type() == QEvent::Drop)
        QTimer::singleShot(0, this, [this, fileName] { OpenDroppedProject(fileName); });
    return true;
}

void TMainForm::ExitActionExecute(QObject *)
{
    close();
}

void TMainForm::FormCloseQuery(bool &CanClose)
{
    CanClose = QuerySaveChanges();
}

/*
 * Runs the main window's export, options, wreath, about and help commands. The export commands
 * take the composition the window shows, switch that copy to the preview layout and hand it to a
 * modal dialog. They also pass the last export folder and the project's folder and base name,
 * which come from the document name. The folder the dialog ends in is kept for the next export,
 * and a written file is reported by name. The wreath command edits a copy of the document and
 * applies it only when the choice really changed.
 */
#include "app/DataObject.h"
#include "app/ImagePanel.h"
#include "app/MainUnit.h"
#include "composition/CompositionRenderer.h"
#include "composition/TextFit.h"
#include "controls/ComboBox.h"
#include "controls/TextLabel.h"
#include "dialogs/About.h"
#include "dialogs/AnimationExportDialog.h"
#include "dialogs/OnlineHelp.h"
#include "dialogs/OptionsUnit.h"
#include "dialogs/PrintExportDialog.h"
#include "dialogs/SaveImageUnit.h"
#include "dialogs/WreathDialog.h"
#include "model/CorvantaLib.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QLabel>

#include <memory>

namespace {

// Runs an export dialog on the composition in the preview layout, as the Export command captures it, starting in the
// folder of the last export; returns the file it wrote, or nothing.
template <class Dialog>
QString runExportDialog(
    Composition composition, QWidget *parent, QString *lastDir, const QString &projectDir, const QString &projectName)
{
    // The composition arrives by value, so switching this copy's layout leaves the window's own
    // layout untouched.
    composition.layout = Composition::Layout::Preview;
    Dialog dialog(composition, parent);
    dialog.LastDir = *lastDir;
    dialog.ProjectDir = projectDir;
    dialog.ProjectName = projectName;
    // The folder is copied back whatever the dialog's result, so the next export starts where this
    // one ended.
    dialog.exec();
    *lastDir = dialog.LastDir;
    return dialog.SavedFile;
}

} // namespace

void TMainForm::PrintExportActionExecute(QObject *)
{
    const QString saved = runExportDialog<TPrintExportDialog>(
        ShownComposition(), this, &FLastExportDir, ProjectFolder(), ProjectBaseName());
    // An empty SavedFile means nothing was written, so no notice is shown.
    if (!saved.isEmpty())
        ShowNotice(QStringLiteral("Exported %1").arg(QFileInfo(saved).fileName()));
}

void TMainForm::AnimationExportActionExecute(QObject *)
{
    const QString saved = runExportDialog<AnimationExportDialog>(
        ShownComposition(), this, &FLastExportDir, ProjectFolder(), ProjectBaseName());
    if (!saved.isEmpty())
        ShowNotice(QStringLiteral("Exported %1").arg(QFileInfo(saved).fileName()));
}

QString TMainForm::ProjectFolder() const
{
    // An untitled document has no name and so no project folder.
    const QString path = StripModifiedMarker(FDocumentName);
    if (path.isEmpty())
        return {};
    const QFileInfo file(path);
    // The trailing slash is added here: "/home/u/wreath.cva" gives "/home/u/". The result is empty
    // when that folder no longer exists.
    return file.dir().exists() ? file.absolutePath() + QLatin1Char('/') : QString();
}

QString TMainForm::ProjectBaseName() const
{
    const QString path = StripModifiedMarker(FDocumentName);
    // completeBaseName drops only the last suffix: "my.wreath.cva" gives "my.wreath".
    return path.isEmpty() ? QString() : QFileInfo(path).completeBaseName();
}

void TMainForm::ExportActionExecute(QObject *)
{
    RunGuarded([this] { ExportImage(); });
}

void TMainForm::ExportImage()
{
    auto dialog = std::make_unique<TSaveImageForm>(nullptr);
    dialog->LastDir = FLastExportDir;
    dialog->ProjectDir = ProjectFolder();
    dialog->ProjectName = ProjectBaseName();
    // The image is captured once, before the dialog opens.
    dialog->SourceImage = CaptureComposition();
    {
        Composition shown = ShownComposition();
        shown.layout = Composition::Layout::Preview;
        // The overflow warning is measured in the same preview layout as the captured image. The
        // braces end the copy's life before the dialog runs.
        dialog->SetOverflowWarning(OverflowSummary(::LineOvershoots(shown)));
    }
    dialog->exec();
    // The folder is stored before any print export, so that dialog starts in the same place.
    FLastExportDir = dialog->LastDir;
    if (!dialog->SavedFile.isEmpty())
        ShowNotice(QStringLiteral("Exported %1").arg(QFileInfo(dialog->SavedFile).fileName()));
    if (dialog->PrintExportRequested) {
        // The image dialog is destroyed before the print export dialog opens, so the two never
        // exist at the same time.
        dialog.reset();
        PrintExportActionExecute(nullptr);
    }
}

QImage TMainForm::CaptureComposition()
{
    // Drawn by the renderer in the preview layout, whatever the canvas shows: the same pixels as the canvas in
    // preview, and the window's layout is left alone.
    return ExportCapture(ShownComposition());
}

Composition TMainForm::ShownComposition() const
{
    // The composition is built from the window's current layout, the panel's vertical DPI and its
    // palette.
    return m_document.composition(shownLayout(), ImagePanel->logicalDpiY(), ImagePanel->palette());
}

void TMainForm::OptionsActionExecute(QObject *)
{
    RunGuarded([this] { ShowOptionsDialog(this); });
}

void TMainForm::WreathActionExecute(QObject *)
{
    // The dialog edits this copy in place and starts from the document's current wreath.
    WreathChoice choice = m_document.wreath();
    bool chosen = false;
    RunGuarded([&] { chosen = ShowWreathDialog(this, ShownComposition(), choice); });
    // A cancelled dialog, or one that returns the same wreath, adds no edit to the history.
    if (!chosen || choice == m_document.wreath())
        return;
    EditorDocument after = m_document;
    after.setWreath(choice);
    applyCommandEdit(after, QStringLiteral("Wreath"));
}

void TMainForm::AboutActionExecute(QObject *)
{
    RunGuarded([this] { ShowAboutBox(this); });
}

void TMainForm::OnlineHelpActionExecute(QObject *)
{
    OpenOnlineHelp();
}

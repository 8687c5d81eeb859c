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

void TMainForm::PrintExportActionExecute(QObject *)
{
    // Drawn in the preview layout, as the Export command captures it.
    Composition composition = ShownComposition();
    composition.layout = Composition::Layout::Preview;
    TPrintExportDialog dialog(composition, this);
    dialog.LastDir = FLastExportDir;
    dialog.ProjectDir = ProjectFolder();
    dialog.ProjectName = ProjectBaseName();
    dialog.exec();
    FLastExportDir = dialog.LastDir;
    if (!dialog.SavedFile.isEmpty())
        ShowNotice(QStringLiteral("Exported %1").arg(QFileInfo(dialog.SavedFile).fileName()));
}

void TMainForm::AnimationExportActionExecute(QObject *)
{
    Composition composition = ShownComposition();
    composition.layout = Composition::Layout::Preview;
    AnimationExportDialog dialog(composition, this);
    dialog.LastDir = FLastExportDir;
    dialog.ProjectDir = ProjectFolder();
    dialog.ProjectName = ProjectBaseName();
    dialog.exec();
    FLastExportDir = dialog.LastDir;
    if (!dialog.SavedFile.isEmpty())
        ShowNotice(QStringLiteral("Exported %1").arg(QFileInfo(dialog.SavedFile).fileName()));
}

QString TMainForm::ProjectFolder() const
{
    const QString path = StripModifiedMarker(FDocumentName);
    if (path.isEmpty())
        return {};
    const QFileInfo file(path);
    return file.dir().exists() ? file.absolutePath() + QLatin1Char('/') : QString();
}

QString TMainForm::ProjectBaseName() const
{
    const QString path = StripModifiedMarker(FDocumentName);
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
    dialog->SourceImage = CaptureComposition();
    {
        Composition shown = ShownComposition();
        shown.layout = Composition::Layout::Preview;
        dialog->SetOverflowWarning(OverflowSummary(::LineOvershoots(shown)));
    }
    dialog->exec();
    FLastExportDir = dialog->LastDir;
    if (!dialog->SavedFile.isEmpty())
        ShowNotice(QStringLiteral("Exported %1").arg(QFileInfo(dialog->SavedFile).fileName()));
    if (dialog->PrintExportRequested) {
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
    return readDocument().composition(
        PreviewAction->isChecked() ? Composition::Layout::Preview : Composition::Layout::Editing,
        ImagePanel->logicalDpiY(), ImagePanel->palette());
}

void TMainForm::OptionsActionExecute(QObject *)
{
    RunGuarded([this] { ShowOptionsDialog(this); });
}

void TMainForm::WreathActionExecute(QObject *)
{
    EditorDocument after = readDocument();
    WreathChoice choice {
        after.wreathStyle, after.wreathColor, after.paperColor, after.wreathFinish, after.textFinish, after.wreathFoot};
    const WreathChoice before = choice;
    bool chosen = false;
    RunGuarded([&] { chosen = ShowWreathDialog(this, ShownComposition(), choice); });
    if (!chosen || choice == before)
        return;
    after.wreathStyle = choice.style;
    after.wreathColor = choice.wreathColor;
    after.paperColor = choice.paperColor;
    after.wreathFinish = choice.finish;
    after.textFinish = choice.textFinish;
    after.wreathFoot = choice.foot;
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

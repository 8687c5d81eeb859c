#include "controls/FileDialogs.h"

#include "controls/Choosers.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QRegularExpression>

namespace {

// Refuses a file name whose folder does not exist, as it already asks before overwriting: the dialog stays open.
class TCheckedFileDialog : public QFileDialog
{
public:
    TCheckedFileDialog(QWidget *parent, const QString &caption)
        : QFileDialog(parent, caption)
    {
    }

    void accept() override
    {
        const QStringList files = selectedFiles();
        if (acceptMode() == AcceptSave && !files.isEmpty()) {
            const QFileInfo chosen(files.constFirst());
            if (!chosen.isDir() && !QFileInfo(chosen.absolutePath()).isDir()) {
                QMessageBox::warning(this, windowTitle(),
                    QStringLiteral("%1\nPath does not exist.\nCheck the path and try again.")
                        .arg(QDir::toNativeSeparators(chosen.absoluteFilePath())));
                return;
            }
        }
        QFileDialog::accept();
    }
};

} // namespace

namespace FileDialogs {

QStringList QtFilters(const QString &filter)
{
    QStringList result;
    const QStringList parts = filter.split(QLatin1Char('|'));
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QStringList patterns;
        const QStringList raw = parts[i + 1].split(QRegularExpression(QStringLiteral("[;,\\s]+")), Qt::SkipEmptyParts);
        for (const QString &pattern : raw) {
            if (!patterns.contains(pattern.toLower()))
                patterns << pattern.toLower();
            if (!patterns.contains(pattern.toUpper()))
                patterns << pattern.toUpper();
        }
        result << QStringLiteral("%1 (%2)").arg(parts[i].trimmed(), patterns.join(QLatin1Char(' ')));
    }
    return result;
}

std::unique_ptr<QFileDialog> Create(QWidget *parent, const TFileDialogRequest &request)
{
    auto dialog = std::make_unique<TCheckedFileDialog>(parent, request.title);
    // Qt's own dialog on every desktop: the platform's native ones cannot be told to refuse a missing folder, nor
    // to hide the path box and the new-folder button of the folder browser.
    dialog->setOption(QFileDialog::DontUseNativeDialog, true);
    if (request.kind == TFileDialogRequest::Folder) {
        dialog->setFileMode(QFileDialog::Directory);
        dialog->setOption(QFileDialog::ShowDirsOnly, true);
        // Read-only: no button for making a new folder.
        dialog->setOption(QFileDialog::ReadOnly, true);
        for (const char *name : {"fileNameEdit", "fileNameLabel"}) {
            if (auto *widget = dialog->findChild<QWidget *>(QLatin1String(name)))
                widget->hide();
        }
        // No folder preselected: the browser starts at the top of the file system, not where a dialog was last.
        dialog->setDirectory(QString());
        return dialog;
    }
    dialog->setNameFilters(QtFilters(request.filter));
    dialog->setDefaultSuffix(request.defaultExt);
    if (!request.initialDir.isEmpty())
        dialog->setDirectory(request.initialDir);
    if (request.kind == TFileDialogRequest::Save) {
        dialog->setAcceptMode(QFileDialog::AcceptSave);
        dialog->setFileMode(QFileDialog::AnyFile);
        if (!request.initialName.isEmpty())
            dialog->selectFile(request.initialName);
    } else {
        dialog->setAcceptMode(QFileDialog::AcceptOpen);
        dialog->setFileMode(QFileDialog::ExistingFile);
    }
    return dialog;
}

QString ExportFolder(const QString &defaultFolder, const QString &lastFolder, const QString &projectFolder)
{
    const auto exists = [](const QString &path) { return !path.isEmpty() && QFileInfo(path).isDir(); };
    if (exists(defaultFolder))
        return defaultFolder;
    if (exists(lastFolder))
        return lastFolder;
    return projectFolder;
}

QString Run(QWidget *parent, const TFileDialogRequest &request)
{
    return ChooseFile(parent, request);
}

} // namespace FileDialogs

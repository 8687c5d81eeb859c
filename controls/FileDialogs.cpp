#include "controls/FileDialogs.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QQueue>
#include <QRegularExpression>

namespace {

QQueue<QString> &answers()
{
    static QQueue<QString> queue;
    return queue;
}

QList<TFileDialogRequest> &requests()
{
    static QList<TFileDialogRequest> list;
    return list;
}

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

QString Run(QWidget *parent, const TFileDialogRequest &request)
{
    requests().append(request);
    if (!answers().isEmpty())
        return answers().dequeue();

    if (request.kind == TFileDialogRequest::Folder) {
        QFileDialog dialog(parent, request.title);
        dialog.setFileMode(QFileDialog::Directory);
        dialog.setOption(QFileDialog::ShowDirsOnly, true);
        if (!request.initialDir.isEmpty())
            dialog.setDirectory(request.initialDir);
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return QString();
        return QFileInfo(dialog.selectedFiles().constFirst()).absoluteFilePath();
    }

    QFileDialog dialog(parent, request.title);
    dialog.setNameFilters(QtFilters(request.filter));
    dialog.setDefaultSuffix(request.defaultExt);
    if (!request.initialDir.isEmpty())
        dialog.setDirectory(request.initialDir);
    if (request.kind == TFileDialogRequest::Save) {
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
    } else {
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(QFileDialog::ExistingFile);
    }
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return QFileInfo(dialog.selectedFiles().constFirst()).absoluteFilePath();
}

void SetNextAnswer(const QString &answer)
{
    answers().enqueue(answer);
}

void ClearAnswers()
{
    answers().clear();
    requests().clear();
}

QList<TFileDialogRequest> Requests()
{
    return requests();
}

} // namespace FileDialogs

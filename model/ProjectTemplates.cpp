/*
 * Finds the templates installed with the program. It scans each template folder in order for
 * readable .cva files and keeps the first file of each name, case ignored. It reads each file's
 * sample lines through TIniFile and works out a display title. The list is rebuilt from disk on
 * every call.
 */
#include "model/ProjectTemplates.h"

#include "model/IniFiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace {

QString titleOf(const QString &name)
{
    // SkipEmptyParts keeps every word non-empty, so word[0] exists; "official-selection" gives
    // "Official Selection".
    QStringList words = name.split(QLatin1Char('-'), Qt::SkipEmptyParts);
    for (QString &word : words)
        word[0] = word.at(0).toUpper();
    return words.join(QLatin1Char(' '));
}

QStringList textsOf(const QString &path)
{
    const TIniFile project(path);
    // Three lines when the file gives no count; the loop reads at most ten, Line0 to Line9, and
    // none for a zero or negative count.
    const int count = project.ReadInteger(QStringLiteral("General"), QStringLiteral("NumberOfLines"), 3);
    QStringList texts;
    for (int k = 0; k < count && k < 10; ++k)
        texts.append(project.ReadString(QStringLiteral("Line%1").arg(k), QStringLiteral("Text"), QString()));
    return texts;
}

} // namespace

QStringList ProjectTemplateFolders()
{
    QStringList folders;
    // applicationDirPath needs an application object, so without one only the two compiled-in
    // folders are searched.
    if (QCoreApplication::instance()) {
        folders.append(
            QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/../share/corvanta/templates")));
    }
    folders.append(QStringLiteral(CORVANTA_INSTALLED_TEMPLATES));
    folders.append(QStringLiteral(CORVANTA_SOURCE_TEMPLATES));
    folders.removeDuplicates();
    return folders;
}

QList<ProjectTemplate> ProjectTemplates()
{
    QList<ProjectTemplate> templates;
    QStringList seen;
    for (const QString &folder : ProjectTemplateFolders()) {
        const QFileInfoList files
            = QDir(folder).entryInfoList({QStringLiteral("*.cva")}, QDir::Files | QDir::Readable, QDir::Name);
        for (const QFileInfo &file : files) {
            const QString name = file.completeBaseName();
            // Folders come in search order, so the first folder that holds a name supplies its
            // template.
            if (seen.contains(name, Qt::CaseInsensitive))
                continue;
            seen.append(name);
            const QStringList texts = textsOf(file.absoluteFilePath());
            // The sample's first line spells a title the file name cannot hold ("Semi-Finalist").
            QString title = titleOf(name);
            const QString first = texts.value(0);
            // For "semi-finalist", titleOf gives "Semi Finalist", but a first line "Semi-Finalist"
            // matches the name with case ignored and becomes the title.
            if (first.compare(name, Qt::CaseInsensitive) == 0 || first.compare(title, Qt::CaseInsensitive) == 0)
                title = first;
            templates.append({name, title, file.absoluteFilePath(), texts});
        }
    }
    std::sort(templates.begin(), templates.end(),
        [](const ProjectTemplate &a, const ProjectTemplate &b) { return a.name < b.name; });
    return templates;
}

ProjectTemplate FindProjectTemplate(const QString &name)
{
    for (const ProjectTemplate &found : ProjectTemplates()) {
        if (found.name.compare(name, Qt::CaseInsensitive) == 0)
            return found;
    }
    // A default template, whose empty path tells the caller that no name matched.
    return {};
}

/*
 * Keeps the recent-project list in one section of the settings document, under the keys File1 to
 * File8, and builds the new list when a file is opened or saved.
 */
#include "model/RecentProjects.h"

#include "model/IniFiles.h"

namespace {

const QString kSection = QStringLiteral("RecentProjects");

QString keyOf(int index)
{
    return QStringLiteral("File%1").arg(index + 1);
}

} // namespace

namespace RecentProjects {

QStringList Read(const TMemIniFile &ini)
{
    QStringList files;
    for (int i = 0; i < MaxCount; ++i) {
        const QString file = ini.ReadString(kSection, keyOf(i), QString());
        if (!file.isEmpty() && !files.contains(file))
            files.append(file);
    }
    return files;
}

void Write(TMemIniFile &ini, const QStringList &files)
{
    for (int i = 0; i < MaxCount; ++i)
        ini.WriteString(kSection, keyOf(i), files.value(i));
}

QStringList Added(const QStringList &files, const QString &file)
{
    QStringList result {file};
    for (const QString &other : files) {
        if (result.size() == MaxCount)
            break;
        if (!other.isEmpty() && !result.contains(other))
            result.append(other);
    }
    return result;
}

} // namespace RecentProjects

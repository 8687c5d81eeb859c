#pragma once

#include <QString>
#include <QStringList>

class TMemIniFile;

// The projects opened or saved last, newest first, kept in a section of their own in the settings document.
namespace RecentProjects {

constexpr int MaxCount = 8;

// The list as the document holds it: empty entries and repeats dropped, at most MaxCount.
QStringList Read(const TMemIniFile &ini);
// Writes the list into the document (keys File1 ... File8; unused ones empty). The caller flushes the document.
void Write(TMemIniFile &ini, const QStringList &files);
// The list with the file at its front, an earlier entry of the same file removed, cut to MaxCount.
QStringList Added(const QStringList &files, const QString &file);

} // namespace RecentProjects

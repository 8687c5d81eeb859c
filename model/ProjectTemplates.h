#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// A starting point installed with the program: an ordinary project file in a templates folder.
struct ProjectTemplate
{
    QString name; // the file's name without ".cva", as --template takes it ("official-selection")
    QString title; // the name in words ("Official Selection")
    QString path;
    QStringList texts; // the sample text of its lines, top first
};

// The folders searched for templates, the first found for a name wins: beside the program's installed data
// (<prefix>/share/corvanta/templates, found from the program's own folder), the data folder of the configured
// prefix, and the source tree's templates folder for a program run from its build tree.
QStringList ProjectTemplateFolders();

// Every template of those folders, sorted by name.
QList<ProjectTemplate> ProjectTemplates();

// The template of that name (case ignored), or one with an empty path.
ProjectTemplate FindProjectTemplate(const QString &name);

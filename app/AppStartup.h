#pragma once

#include <QString>
#include <QStringList>

// What the program takes from its command line and environment before the toolkit starts. The window is laid out
// and exported pixel for pixel, so the toolkit gets neither the command line (-reverse, -style, -platform ...) nor
// the environment's scaling; the one thing the program itself takes from the command line is a project to open.
class AppStartup
{
public:
    // Reads the command line and switches scaling off for this process; make it before the QApplication.
    AppStartup(int argc, char **argv);
    AppStartup(const AppStartup &) = delete;
    AppStartup &operator=(const AppStartup &) = delete;

    // The command line for the QApplication: the program's name alone. Valid as long as this object.
    int &qtArgc() { return m_qtArgc; }
    char **qtArgv() { return m_qtArgv; }

    // The absolute path of the project named on the command line, or an empty string.
    const QString &projectFile() const { return m_projectFile; }

    // The first argument after the program's name that names a project: a name ending in ".cva" in any case that
    // is not an option (after "--" every argument is a name), a file: URL as its local file. Relative names are
    // taken from the current folder. Everything else is ignored.
    static QString projectFileArgument(const QStringList &arguments);

    // One device pixel per pixel, whatever the scaling variables of the environment say.
    static void clearScalingEnvironment();

private:
    int m_qtArgc = 1;
    char *m_qtArgv[2] = {};
    QString m_projectFile;
};

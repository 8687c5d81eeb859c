#include "model/CorvantaType.h"
#include "model/CorvantaError.h"
#include "model/IniFiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <cstdio>

TEnvOptions EnvOptions;
TMemIniFile *EnvIniFile = nullptr;

QString SettingsPathFor(const QString &executablePath)
{
    const qsizetype slash = executablePath.lastIndexOf(u'/');
    const qsizetype dot = executablePath.lastIndexOf(u'.');
    // A dot in a folder name, or the leading dot of a hidden file, does not start an extension.
    const bool hasExtension = dot > slash + 1;
    return (hasExtension ? executablePath.first(dot) : executablePath) + QStringLiteral(".ini");
}

QString SettingsFilePath()
{
    return SettingsFilePathFor(
        QCoreApplication::applicationFilePath(), QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation));
}

namespace {

// A program started from the folder it was built in (CMake leaves its cache at the top of a build tree).
bool inBuildTree(const QString &folder)
{
    QDir dir(folder);
    for (int level = 0; level < 3; ++level) {
        if (QFileInfo::exists(dir.filePath(QStringLiteral("CMakeCache.txt"))))
            return true;
        if (!dir.cdUp())
            break;
    }
    return false;
}

} // namespace

QString SettingsFilePathFor(const QString &executablePath, const QString &configFolder)
{
    const QString beside = SettingsPathFor(executablePath);
    // A portable copy keeps the settings file it carries, and a build runs with its own; an installed program
    // never writes into its folder, whoever runs it (root can write /usr/bin).
    if (configFolder.isEmpty() || QFileInfo::exists(beside) || inBuildTree(QFileInfo(beside).absolutePath()))
        return beside;
    // The settings are written through a temporary file beside them, so their folder must exist; a folder that
    // cannot be made shows later as the usual failure to save.
    QDir().mkpath(configFolder);
    return QDir(configFolder).filePath(QFileInfo(beside).fileName());
}

void InitializeSettingsStore(const QString &settingsPath)
{
    delete EnvIniFile;
    EnvIniFile = nullptr;
    EnvIniFile = new TMemIniFile(settingsPath);
    EnvOptions = TEnvOptions();
}

void FinalizeSettingsStore()
{
    EnvOptions = TEnvOptions();
    if (!EnvIniFile)
        return;
    try {
        EnvIniFile->UpdateFile();
    } catch (const ECorvantaError &error) {
        std::fprintf(stderr, "Corvanta: the settings were not saved. %s\n", qPrintable(error.message()));
    }
    delete EnvIniFile;
    EnvIniFile = nullptr;
}

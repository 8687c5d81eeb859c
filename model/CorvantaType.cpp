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

QString SettingsFilePathFor(const QString &executablePath, const QString &configFolder)
{
    const QString beside = SettingsPathFor(executablePath);
    const QFileInfo folder(QFileInfo(beside).absolutePath());
    if ((folder.isDir() && folder.isWritable()) || configFolder.isEmpty())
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

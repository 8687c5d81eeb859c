/*
 * Copies the three General settings between the record EnvOptions and the document EnvIniFile.
 * Both functions do nothing while EnvIniFile is null, as it is before InitializeSettingsStore and
 * after FinalizeSettingsStore.
 */
#include "model/CorvantaLib.h"
#include "model/CorvantaType.h"
#include "model/IniFiles.h"

namespace {
const QString kSettingsGeneral = QStringLiteral("General");
const QString kOpenLastImage = QStringLiteral("OpenLastImage");
const QString kLastImage = QStringLiteral("LastImage");
const QString kDefaultPath = QStringLiteral("DefaultPath");
} // namespace

void LoadEnvOptions()
{
    if (!EnvIniFile)
        return;
    // Missing keys give false and empty strings, the values TEnvOptions starts with.
    EnvOptions.OpenLastImage = EnvIniFile->ReadBool(kSettingsGeneral, kOpenLastImage, false);
    EnvOptions.LastImage = EnvIniFile->ReadString(kSettingsGeneral, kLastImage, QString());
    EnvOptions.DefaultPath = EnvIniFile->ReadString(kSettingsGeneral, kDefaultPath, QString());
}

void SaveEnvOptions()
{
    if (!EnvIniFile)
        return;
    // Only what differs from what the document gives is written: another window's value of a setting this run
    // left alone stays in the file.
    if (EnvOptions.OpenLastImage != EnvIniFile->ReadBool(kSettingsGeneral, kOpenLastImage, false))
        EnvIniFile->WriteBool(kSettingsGeneral, kOpenLastImage, EnvOptions.OpenLastImage);
    if (EnvOptions.LastImage != EnvIniFile->ReadString(kSettingsGeneral, kLastImage, QString()))
        EnvIniFile->WriteString(kSettingsGeneral, kLastImage, EnvOptions.LastImage);
    if (EnvOptions.DefaultPath != EnvIniFile->ReadString(kSettingsGeneral, kDefaultPath, QString()))
        EnvIniFile->WriteString(kSettingsGeneral, kDefaultPath, EnvOptions.DefaultPath);
    // Called even when no key was written; any ECorvantaError it throws is not caught here.
    EnvIniFile->UpdateFile();
}

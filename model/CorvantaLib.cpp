#include "model/CorvantaLib.h"
#include "model/CorvantaType.h"
#include "model/IniFiles.h"

namespace {
const QString kGeneral = QStringLiteral("General");
const QString kOpenLastImage = QStringLiteral("OpenLastImage");
const QString kLastImage = QStringLiteral("LastImage");
const QString kDefaultPath = QStringLiteral("DefaultPath");
} // namespace

void LoadEnvOptions()
{
    if (!EnvIniFile)
        return;
    EnvOptions.OpenLastImage = EnvIniFile->ReadBool(kGeneral, kOpenLastImage, false);
    EnvOptions.LastImage = EnvIniFile->ReadString(kGeneral, kLastImage, QString());
    EnvOptions.DefaultPath = EnvIniFile->ReadString(kGeneral, kDefaultPath, QString());
}

void SaveEnvOptions()
{
    if (!EnvIniFile)
        return;
    // Only what differs from what the document gives is written: another window's value of a setting this run
    // left alone stays in the file.
    if (EnvOptions.OpenLastImage != EnvIniFile->ReadBool(kGeneral, kOpenLastImage, false))
        EnvIniFile->WriteBool(kGeneral, kOpenLastImage, EnvOptions.OpenLastImage);
    if (EnvOptions.LastImage != EnvIniFile->ReadString(kGeneral, kLastImage, QString()))
        EnvIniFile->WriteString(kGeneral, kLastImage, EnvOptions.LastImage);
    if (EnvOptions.DefaultPath != EnvIniFile->ReadString(kGeneral, kDefaultPath, QString()))
        EnvIniFile->WriteString(kGeneral, kDefaultPath, EnvOptions.DefaultPath);
    EnvIniFile->UpdateFile();
}

#include "ModelTestSupport.h"

#include "model/CorvantaError.h"
#include "model/CorvantaLib.h"
#include "model/CorvantaType.h"
#include "model/IniFiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace {

class SettingsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_path = m_dir.filePath(QStringLiteral("corvanta.ini"));
    }
    void TearDown() override { FinalizeSettingsStore(); }

    QTemporaryDir m_dir;
    QString m_path;
};

TEST_F(SettingsTest, FirstStartThatChangesNothingWritesNoFile)
{
    InitializeSettingsStore(m_path);
    EnvOptions.OpenLastImage = true;
    LoadEnvOptions();
    EXPECT_FALSE(EnvOptions.OpenLastImage);
    EXPECT_TRUE(EnvOptions.LastImage.isEmpty());
    EXPECT_TRUE(EnvOptions.DefaultPath.isEmpty());
    EXPECT_FALSE(QFile::exists(m_path));

    // A field changed without SaveEnvOptions does not reach the file.
    EnvOptions.LastImage = QStringLiteral("/lost.cva");
    FinalizeSettingsStore();
    EXPECT_EQ(EnvIniFile, nullptr);
    EXPECT_FALSE(QFile::exists(m_path));
}

TEST_F(SettingsTest, SavedOptionsRoundTrip)
{
    InitializeSettingsStore(m_path);
    EnvOptions.OpenLastImage = true;
    EnvOptions.LastImage = QStringLiteral("/home/ann/Laurels/Caf\u00e9 award.cva");
    EnvOptions.DefaultPath = QStringLiteral("/home/ann/Laurels");
    SaveEnvOptions();
    EXPECT_EQ(readBytes(m_path),
        QByteArray("[General]\r\n"
                   "OpenLastImage=1\r\n"
                   "LastImage=/home/ann/Laurels/Caf\xc3\xa9 award.cva\r\n"
                   "DefaultPath=/home/ann/Laurels\r\n"));
    FinalizeSettingsStore();

    InitializeSettingsStore(m_path);
    EXPECT_FALSE(EnvOptions.OpenLastImage);
    LoadEnvOptions();
    EXPECT_TRUE(EnvOptions.OpenLastImage);
    EXPECT_EQ(EnvOptions.LastImage, QStringLiteral("/home/ann/Laurels/Caf\u00e9 award.cva"));
    EXPECT_EQ(EnvOptions.DefaultPath, QStringLiteral("/home/ann/Laurels"));
}

struct ForeignFileCase
{
    const char *name;
    QByteArray before;
    QByteArray after;
};

class SettingsForeignFileTest : public SettingsTest, public ::testing::WithParamInterface<ForeignFileCase>
{
};

// Only the keys whose value changed are written; every other line keeps its bytes and its line end.
TEST_P(SettingsForeignFileTest, SaveChangesOnlyTheChangedKeys)
{
    writeBytes(m_path, GetParam().before);
    InitializeSettingsStore(m_path);
    LoadEnvOptions();
    EnvOptions.DefaultPath = QStringLiteral("/srv");
    SaveEnvOptions();
    EXPECT_EQ(readBytes(m_path), GetParam().after);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Files, SettingsForeignFileTest, ::testing::Values(
    ForeignFileCase{"ExtraBefore",
        "; written by hand\r\n[Extra]\r\nKey=Value\r\n\r\n[General]\r\nLastImage = /a.cva \r\n",
        "; written by hand\r\n[Extra]\r\nKey=Value\r\n\r\n[General]\r\nLastImage = /a.cva \r\nDefaultPath=/srv\r\n"},
    ForeignFileCase{"ExtraAfter",
        "[general]\nopenlastimage=2\n; note\n[Extra]\nKey=Value\n",
        "[general]\nopenlastimage=2\nDefaultPath=/srv\n; note\n[Extra]\nKey=Value\n"}
), [](const auto &info) { return std::string(info.param.name); });
// clang-format on

struct FlagCase
{
    const char *text;
    bool value;
};

class SettingsFlagTest : public SettingsTest, public ::testing::WithParamInterface<FlagCase>
{
};

TEST_P(SettingsFlagTest, OpenLastImageReadsAsInteger)
{
    writeBytes(m_path, QByteArray("[General]\r\nOpenLastImage") + GetParam().text + "\r\n");
    InitializeSettingsStore(m_path);
    LoadEnvOptions();
    EXPECT_EQ(EnvOptions.OpenLastImage, GetParam().value);
}

INSTANTIATE_TEST_SUITE_P(Values, SettingsFlagTest,
    ::testing::Values(FlagCase {"=1", true}, FlagCase {"=2", true}, FlagCase {"=0x1", true}, FlagCase {"=-1", true},
        FlagCase {"  =  1  ", true}, FlagCase {"=0", false}, FlagCase {"=yes", false}, FlagCase {"=true", false},
        FlagCase {"=", false}));

TEST_F(SettingsTest, FailedSaveReportsTheFileAndKeepsTheDocument)
{
    const QString path = m_dir.filePath(QStringLiteral("gone/corvanta.ini"));
    InitializeSettingsStore(path);
    EnvOptions.LastImage = QStringLiteral("/new.cva");
    try {
        SaveEnvOptions();
        FAIL() << "no error";
    } catch (const ECorvantaError &error) {
        EXPECT_TRUE(error.message().startsWith(QStringLiteral("Cannot create file \"%1\". ").arg(path)))
            << error.what();
    }
    EXPECT_EQ(EnvIniFile->ReadString(QStringLiteral("General"), QStringLiteral("LastImage"), QString()),
        QStringLiteral("/new.cva"));
    // The last flush fails the same way, and only says so.
    testing::internal::CaptureStderr();
    FinalizeSettingsStore();
    EXPECT_NE(testing::internal::GetCapturedStderr().find(path.toStdString()), std::string::npos);
    EXPECT_EQ(EnvIniFile, nullptr);
}

// A settings file that is there but cannot be read is never replaced by what little the program knows.
TEST_F(SettingsTest, UnreadableFileIsLeftAsItIs)
{
    struct Case
    {
        const char *name;
        bool permissions; // mode 0200: needs a user whom permission bits stop
    };
    for (const Case c : {Case {"too large", false}, Case {"write-only", true}}) {
        const QByteArray content = c.permissions
            ? QByteArray("[General]\r\nLastImage=/mine.cva\r\n[Other]\r\nKey=1\r\n")
            : "[General]\r\nLastImage=/mine.cva\r\n;" + QByteArray(MaxIniFileSize, 'x') + "\r\n";
        writeBytes(m_path, content);
        if (c.permissions) {
            if (geteuid() == 0)
                continue; // permission bits do not stop root from reading
            ASSERT_TRUE(QFile::setPermissions(m_path, QFileDevice::WriteOwner));
        }
        InitializeSettingsStore(m_path);
        LoadEnvOptions();
        EXPECT_TRUE(EnvOptions.LastImage.isEmpty()) << c.name;
        EnvOptions.LastImage = QStringLiteral("/other.cva");
        EXPECT_THROW(SaveEnvOptions(), ECorvantaError) << c.name;
        testing::internal::CaptureStderr();
        FinalizeSettingsStore();
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_NE(said.find("could not be read"), std::string::npos) << c.name << ": " << said;
        EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
        QFile::setPermissions(m_path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        EXPECT_EQ(readBytes(m_path), content) << c.name;
    }
}

// Two windows share the settings file: each writes only what it changed, into the file as it is then.
TEST_F(SettingsTest, TwoWindowsKeepEachOthersChanges)
{
    writeBytes(m_path, "; mine\r[General]\rOpenLastImage=1\r\r[Other]\rKey=1\r");
    InitializeSettingsStore(m_path);
    LoadEnvOptions();
    // The second window opens a project; the first, which changed nothing, closes after it.
    TMemIniFile second(m_path);
    second.WriteString(QStringLiteral("General"), QStringLiteral("LastImage"), QStringLiteral("/award.cva"));
    second.UpdateFile();
    const QByteArray afterSecond = readBytes(m_path);
    EXPECT_EQ(afterSecond, QByteArray("; mine\r[General]\rOpenLastImage=1\rLastImage=/award.cva\r\r[Other]\rKey=1\r"));
    const auto inode = [&] {
        struct stat info
        {
        };
        return ::stat(QFile::encodeName(m_path).constData(), &info) == 0 ? info.st_ino : 0;
    };
    const auto before = inode();
    EnvIniFile->UpdateFile();
    EXPECT_EQ(inode(), before) << "a store that changed nothing rewrote the file";
    EXPECT_EQ(readBytes(m_path), afterSecond);

    // The first window's options dialog saves a folder, the second turns reopening off; both survive, and the
    // first window's empty LastImage, which it never changed, does not replace the second's.
    EnvOptions.DefaultPath = QStringLiteral("/first");
    SaveEnvOptions();
    second.WriteBool(QStringLiteral("General"), QStringLiteral("OpenLastImage"), false);
    second.UpdateFile();
    FinalizeSettingsStore();
    const TMemIniFile result(m_path);
    EXPECT_EQ(result.ReadString(QStringLiteral("General"), QStringLiteral("LastImage"), QString()),
        QStringLiteral("/award.cva"));
    EXPECT_EQ(result.ReadString(QStringLiteral("General"), QStringLiteral("DefaultPath"), QString()),
        QStringLiteral("/first"));
    EXPECT_FALSE(result.ReadBool(QStringLiteral("General"), QStringLiteral("OpenLastImage"), true));
    EXPECT_EQ(result.ReadString(QStringLiteral("Other"), QStringLiteral("Key"), QString()), QStringLiteral("1"));
    EXPECT_TRUE(readBytes(m_path).startsWith("; mine\r[General]\r"));
    EXPECT_FALSE(QFile::exists(m_path + QStringLiteral(".lock")));
}

// A settings file near the size limit with CR-only lines, blank lines and comments is read, saved and read again.
TEST_F(SettingsTest, WorstCaseFileUnderTheLimitSavesAndOpensAgain)
{
    for (const char *filler : {"\r", ";\r", "[a]\rk=v\r"}) {
        QByteArray content = "[General]\rLastImage=/a.cva\r";
        while (content.size() + qsizetype(std::strlen(filler)) <= MaxIniFileSize)
            content += filler;
        writeBytes(m_path, content);
        for (const char *folder : {"/one", "/two"}) {
            InitializeSettingsStore(m_path);
            LoadEnvOptions();
            EXPECT_EQ(EnvOptions.LastImage, QStringLiteral("/a.cva"));
            EnvOptions.DefaultPath = QString::fromLatin1(folder);
            SaveEnvOptions();
            FinalizeSettingsStore();
            EXPECT_LE(QFileInfo(m_path).size(), MaxIniFileSize);
        }
        InitializeSettingsStore(m_path);
        LoadEnvOptions();
        EXPECT_EQ(EnvOptions.DefaultPath, QStringLiteral("/two"));
        FinalizeSettingsStore();
    }
}

TEST_F(SettingsTest, StoreWithoutFileNeverWrites)
{
    InitializeSettingsStore(QString());
    EnvOptions.OpenLastImage = true;
    SaveEnvOptions();
    FinalizeSettingsStore();
    EXPECT_TRUE(QDir(m_dir.path()).isEmpty());
}

struct PathCase
{
    const char *executable;
    const char *settings;
};

class SettingsPathTest : public ::testing::TestWithParam<PathCase>
{
};

TEST_P(SettingsPathTest, ReplacesOrAppendsExtension)
{
    EXPECT_EQ(SettingsPathFor(QString::fromUtf8(GetParam().executable)), QString::fromUtf8(GetParam().settings));
}

INSTANTIATE_TEST_SUITE_P(Paths, SettingsPathTest,
    ::testing::Values(PathCase {"/opt/corvanta/corvanta", "/opt/corvanta/corvanta.ini"},
        PathCase {"/opt/corvanta/Corvanta.exe", "/opt/corvanta/Corvanta.ini"},
        PathCase {"/opt/corvanta/corvanta.bin.x86", "/opt/corvanta/corvanta.bin.ini"},
        PathCase {"/opt/app.d/corvanta", "/opt/app.d/corvanta.ini"},
        PathCase {"/home/ann/.corvanta", "/home/ann/.corvanta.ini"}));

TEST(SettingsFilePathTest, LiesBesideTheExecutable)
{
    int argc = 1;
    char name[] = "test_settings";
    char *argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    EXPECT_EQ(SettingsFilePath(), QCoreApplication::applicationFilePath() + QStringLiteral(".ini"));
}

// An installed program never writes into its own folder, whoever runs it (root can write /usr/bin): its settings
// lie in the user's configuration folder, under the same name. A copy that carries a settings file beside it (a
// portable copy), or a program in its build tree, keeps the file beside itself.
TEST_F(SettingsTest, ConfigFolderUnlessPortableOrBuilt)
{
    const QString config = m_dir.filePath(QStringLiteral("home/.config/Corvanta"));
    const QString installed = m_dir.filePath(QStringLiteral("usr/bin"));
    const QString portable = m_dir.filePath(QStringLiteral("portable"));
    const QString built = m_dir.filePath(QStringLiteral("build/release"));
    for (const QString &folder : {installed, portable, built})
        ASSERT_TRUE(QDir().mkpath(folder));
    writeBytes(portable + QStringLiteral("/corvanta.ini"), "[General]\r\n");
    writeBytes(m_dir.filePath(QStringLiteral("build/CMakeCache.txt")), "# CMake cache\n");

    EXPECT_EQ(SettingsFilePathFor(portable + QStringLiteral("/corvanta"), config),
        portable + QStringLiteral("/corvanta.ini"));
    EXPECT_EQ(
        SettingsFilePathFor(built + QStringLiteral("/corvanta"), config), built + QStringLiteral("/corvanta.ini"));
    EXPECT_FALSE(QFileInfo::exists(config));
    // Without a configuration folder there is only the executable's.
    EXPECT_EQ(SettingsFilePathFor(installed + QStringLiteral("/corvanta"), QString()),
        installed + QStringLiteral("/corvanta.ini"));

    // The installed program's folder can be written here (as by root), and still the settings go to the user's.
    ASSERT_TRUE(QFileInfo(installed).isWritable());
    const QString chosen = SettingsFilePathFor(installed + QStringLiteral("/corvanta"), config);
    EXPECT_EQ(chosen, config + QStringLiteral("/corvanta.ini"));
    EXPECT_TRUE(QFileInfo(config).isDir());
    InitializeSettingsStore(chosen);
    EnvOptions.DefaultPath = QStringLiteral("/pictures");
    SaveEnvOptions();
    FinalizeSettingsStore();
    EXPECT_EQ(readBytes(chosen), QByteArray("[General]\r\nDefaultPath=/pictures\r\n"));
    EXPECT_TRUE(QDir(installed).isEmpty());
}

} // namespace

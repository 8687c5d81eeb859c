// Feeds arbitrary bytes to the settings document, the project file reader and, through a save over the same file and
// a save as a new file, the project file writer. Beyond not crashing, two properties must hold: flushing a settings
// document and reading the result back gives the same text, and whatever a project file loads can be saved (over
// it, or as a new file) and loaded again unchanged.
#include "model/CorvantaError.h"
#include "model/CorvantaImageUnit.h"
#include "model/IniFiles.h"
#include "tests/PlainLine.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

constexpr int kLineCount = 10;

void check(bool condition, const char *what)
{
    if (!condition) {
        std::fprintf(stderr, "property violated: %s\n", what);
        std::abort();
    }
}

struct Lines
{
    Lines()
    {
        for (int i = 0; i < kLineCount; ++i) {
            owned.push_back(std::make_unique<PlainLine>());
            owned.back()->height = i;
            owned.back()->FontStyle = fsUnderline;
            list.append(owned.back().get());
        }
    }
    std::vector<std::unique_ptr<PlainLine>> owned;
    QList<TLineRecord *> list;
};

const QString &scratchFile()
{
    // Saving syncs the file to disk; on a RAM-backed folder that costs nothing, elsewhere it dominates each run.
    const QString base
        = QFileInfo(QStringLiteral("/dev/shm")).isWritable() ? QStringLiteral("/dev/shm") : QDir::tempPath();
    static QTemporaryDir dir(base + QStringLiteral("/corvanta-fuzz-XXXXXX"));
    static const QString path = dir.filePath(QStringLiteral("input.cva"));
    return path;
}

void checkSettingsDocument(const QByteArray &bytes)
{
    TMemIniFile document {QString()};
    document.SetText(bytes);
    const QByteArray flushed = document.GetText();
    TMemIniFile again {QString()};
    again.SetText(flushed);
    check(again.GetText() == flushed, "settings flush is stable");
}

void checkProjectFile(const QByteArray &bytes)
{
    const QString &path = scratchFile();
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
            std::abort();
    }

    const TIniFile raw(path);
    raw.ReadString(QStringLiteral("General"), QStringLiteral("MasterFontName"), QString());
    raw.SectionExists(QStringLiteral("Line0"));

    TCorvantaImage loaded;
    const int count = loaded.ReadLineCount(path);
    Lines lines;
    loaded.LoadFromFile(path, lines.list);
    check(loaded.NumberOfLines == count, "line count read twice alike");

    loaded.Lines = lines.list;
    try {
        loaded.SaveToFile(path);
    } catch (const ECorvantaError &) {
        std::abort();
    }

    const auto checkReload = [&](const QString &file) {
        TCorvantaImage reloaded;
        Lines again;
        check(reloaded.ReadFile(file).isEmpty(), "saved file reads");
        check(reloaded.ReadLineCount(file) == count, "line count");
        reloaded.LoadFromFile(file, again.list);
        check(reloaded.NumberOfLines == loaded.NumberOfLines, "NumberOfLines");
        check(reloaded.UseMasterFont == loaded.UseMasterFont, "UseMasterFont");
        check(reloaded.MasterFontName == loaded.MasterFontName, "MasterFontName");
        check(reloaded.UseMasterColor == loaded.UseMasterColor, "UseMasterColor");
        check(reloaded.MasterColor == loaded.MasterColor, "MasterColor");
        check(reloaded.LaurelLeavesStyle == loaded.LaurelLeavesStyle, "LaurelLeavesStyle");
        for (int i = 0; i < kLineCount; ++i) {
            const PlainLine &a = *lines.owned[size_t(i)];
            const PlainLine &b = *again.owned[size_t(i)];
            check(a.height == b.height, "Height");
            check(a.caption == b.caption, "Text");
            check(a.FontName == b.FontName, "FontName");
            check(a.FontSize == b.FontSize, "FontSize");
            check(a.FontColor == b.FontColor, "FontColor");
            check((a.FontStyle & ~TFontStyles(fsUnderline)) == b.FontStyle, "FontStyle");
            check(a.Underline == b.Underline, "Underline");
        }
    };
    checkReload(path);

    const QString fresh = path + QStringLiteral(".new.cva");
    QFile::remove(fresh);
    try {
        loaded.SaveToFile(fresh);
    } catch (const ECorvantaError &) {
        std::abort();
    }
    checkReload(fresh);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    checkSettingsDocument(bytes);
    checkProjectFile(bytes);
    return 0;
}

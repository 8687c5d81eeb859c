// Feeds arbitrary bytes, in memory, to the INI document and the project file's reader and writer. Beyond not
// crashing: an unchanged document writes back the bytes it read (less leading BOMs), and whatever a project file
// loads is saved (over the same bytes, and as a new file) as text that loads again to the same composition.
#include "FuzzCheck.h"
#include "model/CorvantaImageUnit.h"
#include "model/IniFiles.h"
#include "tests/PlainLine.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace {

constexpr int kLineCount = 10;
const QString kName = QStringLiteral("award.cva");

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

void checkDocument(const QByteArray &bytes)
{
    TMemIniFile document {QString()};
    document.SetText(bytes);
    QByteArray unmarked = bytes;
    while (unmarked.startsWith("\xEF\xBB\xBF"))
        unmarked.remove(0, 3);
    check(document.GetText() == unmarked, "an unchanged document writes back what it read");
    for (const QString &section : document.ReadSections()) {
        for (const QString &key : document.ReadSection(section))
            document.ReadString(section, key, QString());
    }
}

void checkProject(const QByteArray &bytes)
{
    TCorvantaImage loaded;
    loaded.ReadData(kName, bytes);
    const int count = loaded.ReadLineCount(kName);
    Lines lines;
    loaded.LoadFromFile(kName, lines.list);
    check(loaded.NumberOfLines == count, "line count read twice alike");
    // The window saves as many lines as it shows: 3 to 10.
    loaded.Lines = lines.list.mid(0, qBound(3, count, kLineCount));

    const auto checkReload = [&](const QByteArray &saved) {
        check(saved.size() <= MaxIniFileSize, "a saved project stays within the size limit");
        TCorvantaImage reloaded;
        Lines again;
        reloaded.ReadData(kName, saved);
        check(reloaded.ReadLineCount(kName) == count, "line count");
        reloaded.LoadFromFile(kName, again.list);
        check(reloaded.NumberOfLines == loaded.NumberOfLines, "NumberOfLines");
        check(reloaded.UseMasterFont == loaded.UseMasterFont, "UseMasterFont");
        check(reloaded.MasterFontName == loaded.MasterFontName, "MasterFontName");
        check(reloaded.UseMasterColor == loaded.UseMasterColor, "UseMasterColor");
        check(reloaded.MasterColor == loaded.MasterColor, "MasterColor");
        check(reloaded.LaurelLeavesStyle == loaded.LaurelLeavesStyle, "LaurelLeavesStyle");
        for (int i = 0; i < loaded.Lines.size(); ++i) {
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
    checkReload(loaded.SaveToData(bytes));
    checkReload(loaded.SaveToData(QByteArray()));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    checkDocument(bytes);
    checkProject(bytes);
    return 0;
}

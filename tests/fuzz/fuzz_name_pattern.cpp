// The batch's output-name pattern: any pattern that is accepted expands, for any row, to a name in the pattern's
// folder, and every cell becomes one safe name part.
#include "FuzzCheck.h"
#include "render/RenderNamePattern.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // The first NUL ends the pattern and the rest, NULs and all, is the cells, split again at NULs
    // below; "out/x\0a\0b" gives the pattern "out/x" and the cells "a" and "b".
    const QList<QByteArray> parts = splitInput(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)), 2);
    const QString pattern = QString::fromUtf8(parts[0]);
    QStringList cells;
    for (const QByteArray &cell : parts[1].split('\0'))
        cells.append(QString::fromUtf8(cell));

    // Each cell is checked as a name part on its own, whether or not the pattern is accepted.
    for (const QString &cell : cells) {
        const QString part = RenderNamePattern::safeNamePart(cell);
        check(!part.isEmpty() && part.size() <= RenderNamePattern::MaxPartLength, "part length");
        check(!part.contains(u'/') && !part.contains(u'\\'), "no separator in a part");
        check(part != QLatin1String(".") && part != QLatin1String(".."), "no dot folder");
        check(!part.front().isSpace() && !part.back().isSpace() && part.front() != u'.' && part.back() != u'.',
            "no blank or dot at the ends");
        // A part may not end in a lone high surrogate, the first half of a character.
        check(!part.back().isHighSurrogate(), "no half character");
    }

    const Result<RenderNamePattern> parsed = RenderNamePattern::parse(pattern);
    if (!parsed.ok()) {
        check(!parsed.message().isEmpty(), "a refusal says why");
        return 0;
    }
    const RenderNamePattern &names = parsed.value();
    // The folder is everything up to and including the last slash, so "out/a/b" gives "out/a/";
    // with no slash, lastIndexOf gives -1 and left(0) is empty, which any name starts with.
    const qsizetype slash = pattern.lastIndexOf(u'/');
    const QString folder = pattern.left(slash + 1);
    // A small and a large row number, so the row's digits vary in length.
    for (const int row : {1, 2, 999999}) {
        const QString name = names.expand(row, cells);
        check(name.startsWith(folder), "the name lies in the pattern's folder");
        check(!name.mid(folder.size()).contains(u'/'), "no folder from a placeholder");
        // Without placeholders, every row must give back the pattern itself.
        if (!names.hasPlaceholders())
            check(name == pattern, "a plain name stays as it is");
    }
    return 0;
}

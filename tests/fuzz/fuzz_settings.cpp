// The settings store in memory: a document read from one text writes a few keys, and those are merged into another
// text, as a flush does with the file another window may have changed. The written keys read back from the merged
// text, every other key keeps the value it had there, and merging nothing gives that text unchanged.
#include "FuzzCheck.h"
#include "model/IniFiles.h"

#include <cstdint>

namespace {

// Values as the store writes them: one line, no blanks at the ends (a path, a flag).
QString writableValue(const QByteArray &bytes)
{
    QString value = QString::fromUtf8(bytes);
    value.replace(u'\r', u'_').replace(u'\n', u'_');
    return iniTrimmed(value).toString();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QList<QByteArray> parts = splitInput(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)), 5);
    const QByteArray &ours = parts[0];
    const QByteArray &disk = parts[1];

    TMemIniFile store {QString()};
    store.SetText(ours);
    QByteArray unmarked = disk;
    while (unmarked.startsWith("\xEF\xBB\xBF"))
        unmarked.remove(0, 3);
    check(store.MergeInto(disk) == unmarked, "merging nothing keeps the text (less leading BOMs)");

    const QString section = parts[2].isEmpty() ? QStringLiteral("General") : writableValue(parts[2]);
    const QStringList keys {
        QStringLiteral("OpenLastImage"), QStringLiteral("LastImage"), QStringLiteral("DefaultPath")};
    QStringList values;
    for (const QByteArray &value : parts[3].split('|'))
        values.append(writableValue(value));
    QStringList written;
    for (int i = 0; i < keys.size() && i < values.size(); ++i) {
        // A section name must survive as "[name]": no brackets at its ends, nothing that ends the line.
        if (section.isEmpty() || section.contains(u'[') || section.contains(u']'))
            break;
        // Writing the value a key already has changes nothing, so nothing of it is merged.
        const bool change
            = !store.ValueExists(section, keys[i]) || store.ReadString(section, keys[i], QString()) != values[i];
        store.WriteString(section, keys[i], values[i]);
        if (change)
            written.append(keys[i]);
    }
    // written skips the keys whose value stayed, so each one's value is found by its key.
    for (const QString &key : written)
        check(store.ReadString(section, key, QStringLiteral("<none>")) == values[keys.indexOf(key)],
            "the store reads its write");

    const QByteArray merged = store.MergeInto(disk);
    TMemIniFile before {QString()};
    before.SetText(disk);
    TMemIniFile after {QString()};
    after.SetText(merged);
    if (merged.size() > MaxIniFileSize)
        return 0;
    for (int i = 0; i < written.size(); ++i)
        check(after.ReadString(section, written[i], QStringLiteral("<none>")) == values[keys.indexOf(written[i])],
            "a merged key reads back");
    for (const QString &name : before.ReadSections()) {
        for (const QString &key : before.ReadSection(name)) {
            const bool ours
                = name.compare(section, Qt::CaseInsensitive) == 0 && written.contains(key, Qt::CaseInsensitive);
            if (!ours && iniTrimmed(key) == key && !key.isEmpty())
                check(after.ReadString(name, key, QStringLiteral("<none>"))
                        == before.ReadString(name, key, QStringLiteral("<none>")),
                    "another key keeps its value");
        }
    }
    return 0;
}

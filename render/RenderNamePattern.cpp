#include "render/RenderNamePattern.h"

#include <unicode/utrans.h>

#include <algorithm>

#include <mutex>

namespace {

bool isSeparator(QChar c)
{
    return c == QLatin1Char('/') || c == QLatin1Char('\\');
}

// Characters that a file name must not carry on any of the systems the program runs on.
bool isUnsafe(QChar c)
{
    if (isSeparator(c) || QStringView(u":*?\"<>|").contains(c))
        return true;
    const QChar::Category category = c.category();
    return category == QChar::Other_Control || category == QChar::Other_Format || category == QChar::Separator_Line
        || category == QChar::Separator_Paragraph;
}

bool isStrippedAtEnds(QChar c)
{
    return c == QLatin1Char('.') || c.isSpace();
}

void stripEnds(QString &text, bool (*stripped)(QChar))
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && stripped(text.at(begin)))
        ++begin;
    while (end > begin && stripped(text.at(end - 1)))
        --end;
    text = text.mid(begin, end - begin);
}

// Cuts a text longer than the limit after its last whole word that fits, or at the limit when the first word alone is
// longer; never between the halves of a character.
void cutAtWord(QString &text, int limit, bool (*isBreak)(QChar))
{
    if (text.size() <= limit)
        return;
    int length = limit;
    if (text.at(length - 1).isHighSurrogate())
        --length;
    if (!isBreak(text.at(limit))) {
        int end = length;
        while (end > 0 && !isBreak(text.at(end - 1)))
            --end;
        if (end > 0)
            length = end;
    }
    text.truncate(length);
}

bool isWordBreak(QChar c)
{
    return c.isSpace() || c == QLatin1Char('_') || c == QLatin1Char('-');
}

// ICU's transliteration to ASCII: "Any-Latin" writes other scripts in Latin letters, "Latin-ASCII" takes their marks
// off. The transliterator is made once and used under a lock; it is not safe on two threads at once.
QString toAscii(const QString &text)
{
    static std::mutex mutex;
    static UTransliterator *transliterator = [] {
        const QString id = QStringLiteral("Any-Latin; Latin-ASCII");
        UErrorCode status = U_ZERO_ERROR;
        UTransliterator *made = utrans_openU(reinterpret_cast<const UChar *>(id.utf16()), int32_t(id.size()),
            UTRANS_FORWARD, nullptr, 0, nullptr, &status);
        return U_SUCCESS(status) ? made : nullptr;
    }();
    if (!transliterator)
        return text;
    const std::lock_guard<std::mutex> lock(mutex);
    // A character may become several ("ß" to "ss", a Han character to a syllable): room for that, and more when
    // ICU asks for it.
    for (qsizetype room = text.size() * 4 + 16;; room *= 2) {
        QString buffer = text;
        buffer.resize(room);
        int32_t length = int32_t(text.size());
        int32_t limit = length;
        UErrorCode status = U_ZERO_ERROR;
        utrans_transUChars(
            transliterator, reinterpret_cast<UChar *>(buffer.data()), &length, int32_t(room), 0, &limit, &status);
        if (status == U_BUFFER_OVERFLOW_ERROR && room < qsizetype(1) << 24)
            continue;
        if (U_FAILURE(status))
            return text;
        buffer.truncate(length);
        return buffer;
    }
}

} // namespace

Result<RenderNamePattern> RenderNamePattern::parse(const QString &pattern)
{
    using Parsed = Result<RenderNamePattern>;
    RenderNamePattern names;

    int nameStart = 0;
    for (int i = 0; i < pattern.size(); ++i) {
        if (isSeparator(pattern.at(i)))
            nameStart = i + 1;
    }
    names.m_folder = pattern.left(nameStart);
    if (names.m_folder.contains(QLatin1Char('{'))) {
        return Parsed::failure(
            QStringLiteral("placeholders belong in the file name, not in its folder: %1").arg(pattern));
    }

    Piece literal;
    for (int i = nameStart; i < pattern.size(); ++i) {
        const QChar c = pattern.at(i);
        if (c != QLatin1Char('{')) {
            literal.literal.append(c);
            continue;
        }
        const int close = int(pattern.indexOf(QLatin1Char('}'), i));
        if (close < 0) {
            return Parsed::failure(QStringLiteral("unclosed \"{\" in %1").arg(pattern));
        }
        const QString name = pattern.mid(i + 1, close - i - 1);
        if (name == QLatin1String("frame") || name.startsWith(QLatin1String("frame:"))) {
            // An animation's frame number, filled in by the animation writer for each frame.
            literal.literal += pattern.mid(i, close - i + 1);
            i = close;
            continue;
        }
        Piece placeholder;
        bool number = false;
        const int column = name.toInt(&number);
        if (name == QLatin1String("row")) {
            placeholder.column = 0;
        } else if (name.startsWith(QLatin1String("row:"))) {
            // {row:N}: the row number padded with zeros to N digits, so that the files sort in row order.
            bool digits = false;
            const int width = name.mid(4).toInt(&digits);
            if (!digits || width < 1 || width > MaxRowWidth || !name.at(4).isDigit()) {
                return Parsed::failure(QStringLiteral("bad placeholder {%1} in %2 (use {row:N} with N from 1 to %3)")
                                           .arg(name, pattern)
                                           .arg(MaxRowWidth));
            }
            placeholder.column = 0;
            placeholder.width = width;
        } else if (number && column >= 1 && !name.startsWith(QLatin1Char('+'))) {
            placeholder.column = column;
        } else {
            return Parsed::failure(
                QStringLiteral("unknown placeholder {%1} in %2 (use {row}, {row:N} or a column number from {1})")
                    .arg(name, pattern));
        }
        if (!literal.literal.isEmpty())
            names.m_pieces.append(literal);
        literal = Piece();
        names.m_pieces.append(placeholder);
        ++names.m_placeholders;
        i = close;
    }
    if (!literal.literal.isEmpty())
        names.m_pieces.append(literal);
    return Parsed::success(std::move(names));
}

QString RenderNamePattern::expand(int row, const QStringList &cells) const
{
    QString name;
    for (const Piece &piece : m_pieces) {
        if (piece.column < 0)
            name += piece.literal;
        else if (piece.column == 0)
            name += QStringLiteral("%1").arg(row, piece.width, 10, QLatin1Char('0'));
        else {
            const QString cell = piece.column <= cells.size() ? cells.at(piece.column - 1) : QString();
            name += m_webSafe ? webSafeNamePart(cell) : safeNamePart(cell);
        }
    }
    return m_folder + name;
}

QList<int> RenderNamePattern::columns() const
{
    QList<int> result;
    for (const Piece &piece : m_pieces) {
        if (piece.column > 0 && !result.contains(piece.column))
            result.append(piece.column);
    }
    std::sort(result.begin(), result.end());
    return result;
}

QString RenderNamePattern::webSafeNamePart(const QString &text)
{
    const QString ascii = toAscii(text);
    QString part;
    bool gap = false;
    bool hyphen = false; // the gap holds a hyphen: "Jean-Luc" keeps it
    for (const QChar c : ascii) {
        // Apostrophes and quotes join their word: "Director's" becomes "Directors".
        if (QStringView(u"'\"`\u2018\u2019\u201C\u201D").contains(c))
            continue;
        if (c.unicode() >= 128 || !c.isLetterOrNumber()) {
            gap = true;
            hyphen = hyphen || c == QLatin1Char('-');
            continue;
        }
        if (gap && !part.isEmpty())
            part += hyphen ? QLatin1Char('-') : QLatin1Char('_');
        gap = false;
        hyphen = false;
        part += c;
    }
    cutAtWord(part, MaxPartLength, isWordBreak);
    stripEnds(part, [](QChar c) { return c == QLatin1Char('_') || c == QLatin1Char('-'); });
    return part.isEmpty() ? QStringLiteral("_") : part;
}

QString RenderNamePattern::safeNamePart(const QString &text)
{
    QString part = text;
    for (QChar &c : part) {
        if (isUnsafe(c))
            c = QLatin1Char('_');
    }
    stripEnds(part, isStrippedAtEnds);
    if (part.size() > MaxPartLength) {
        cutAtWord(part, MaxPartLength, isWordBreak);
        stripEnds(part, isStrippedAtEnds);
    }
    return part.isEmpty() ? QStringLiteral("_") : part;
}

#include "render/RenderNamePattern.h"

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

} // namespace

bool RenderNamePattern::setPattern(const QString &pattern)
{
    m_folder.clear();
    m_pieces.clear();
    m_placeholders = 0;
    m_errorString.clear();

    int nameStart = 0;
    for (int i = 0; i < pattern.size(); ++i) {
        if (isSeparator(pattern.at(i)))
            nameStart = i + 1;
    }
    m_folder = pattern.left(nameStart);
    if (m_folder.contains(QLatin1Char('{'))) {
        m_errorString = QStringLiteral("placeholders belong in the file name, not in its folder: %1").arg(pattern);
        return false;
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
            m_errorString = QStringLiteral("unclosed \"{\" in %1").arg(pattern);
            return false;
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
                m_errorString = QStringLiteral("bad placeholder {%1} in %2 (use {row:N} with N from 1 to %3)")
                                    .arg(name, pattern)
                                    .arg(MaxRowWidth);
                return false;
            }
            placeholder.column = 0;
            placeholder.width = width;
        } else if (number && column >= 1 && !name.startsWith(QLatin1Char('+'))) {
            placeholder.column = column;
        } else {
            m_errorString
                = QStringLiteral("unknown placeholder {%1} in %2 (use {row}, {row:N} or a column number from {1})")
                      .arg(name, pattern);
            return false;
        }
        if (!literal.literal.isEmpty())
            m_pieces.append(literal);
        literal = Piece();
        m_pieces.append(placeholder);
        ++m_placeholders;
        i = close;
    }
    if (!literal.literal.isEmpty())
        m_pieces.append(literal);
    return true;
}

QString RenderNamePattern::expand(int row, const QStringList &cells) const
{
    QString name;
    for (const Piece &piece : m_pieces) {
        if (piece.column < 0)
            name += piece.literal;
        else if (piece.column == 0)
            name += QStringLiteral("%1").arg(row, piece.width, 10, QLatin1Char('0'));
        else
            name += safeNamePart(piece.column <= cells.size() ? cells.at(piece.column - 1) : QString());
    }
    return m_folder + name;
}

QString RenderNamePattern::safeNamePart(const QString &text)
{
    QString part = text;
    for (QChar &c : part) {
        if (isUnsafe(c))
            c = QLatin1Char('_');
    }
    const auto stripEnds = [](QString &s) {
        int begin = 0;
        int end = int(s.size());
        while (begin < end && isStrippedAtEnds(s.at(begin)))
            ++begin;
        while (end > begin && isStrippedAtEnds(s.at(end - 1)))
            --end;
        s = s.mid(begin, end - begin);
    };
    stripEnds(part);
    if (part.size() > MaxPartLength) {
        int length = MaxPartLength;
        if (part.at(length - 1).isHighSurrogate())
            --length;
        part.truncate(length);
        stripEnds(part);
    }
    return part.isEmpty() ? QStringLiteral("_") : part;
}

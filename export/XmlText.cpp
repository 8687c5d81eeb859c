/*
 * Filters text character by character down to what XML 1.0 allows, then escapes it for element and
 * attribute text.
 */
#include "export/XmlText.h"

QString XmlAllowedText(const QString &text)
{
    QString allowed;
    allowed.reserve(text.size());
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t c = text.at(i).unicode();
        // A high surrogate is kept only together with the low surrogate right after it, and both
        // are consumed. Otherwise it is dropped.
        if (QChar::isHighSurrogate(c)) {
            if (i + 1 < size && text.at(i + 1).isLowSurrogate()) {
                allowed.append(text.at(i));
                allowed.append(text.at(++i));
            }
            continue;
        }
        if (QChar::isLowSurrogate(c))
            continue;
        // Below U+0020 only tab, line feed and carriage return pass. From there on, everything
        // passes except U+FFFE and U+FFFF.
        if (c < 0x20 ? c == 0x09 || c == 0x0A || c == 0x0D : c != 0xFFFE && c != 0xFFFF)
            allowed.append(text.at(i));
    }
    return allowed;
}

QByteArray XmlEscaped(const QString &text)
{
    return XmlAllowedText(text).toHtmlEscaped().toUtf8();
}

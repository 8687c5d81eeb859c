#pragma once

#include <QByteArray>
#include <QString>

// Text for XML documents (the SVG drawing, the PDF's XMP metadata). XML 1.0 allows tab, line feed, carriage return
// and the characters from U+0020 on, less the surrogates and U+FFFE and U+FFFF: a file holding any other (NUL, ESC,
// a lone surrogate half) is not XML at all, and readers refuse it whole.

// The text without the characters XML forbids; a surrogate pair stays whole.
QString XmlAllowedText(const QString &text);
// The same, with &, < and > escaped, and " for attribute values, in UTF-8.
QByteArray XmlEscaped(const QString &text);

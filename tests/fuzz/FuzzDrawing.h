#pragma once

// What the drawing targets share: a QGuiApplication on the offscreen platform (fonts need one), and checks of the
// markup the writers make.
#include "FuzzCheck.h"

#include <QByteArray>
#include <QGuiApplication>
#include <QXmlStreamReader>

#include <cstdlib>

// Called from LLVMFuzzerInitialize.
inline void startGuiApplication(int *argc, char ***argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Qt's warnings about odd fonts and sizes are noise here; failures are the checks' business.
    qputenv("QT_LOGGING_RULES", "*.warning=false");
    static QGuiApplication *application = new QGuiApplication(*argc, *argv);
    (void)application;
}

// The bytes are one well-formed XML document.
inline bool isXml(const QByteArray &bytes)
{
    QXmlStreamReader reader(bytes);
    while (!reader.atEnd())
        reader.readNext();
    return !reader.hasError();
}

// Every XML packet between start and end in the bytes parses, and there is at least one when required.
inline void checkXmlPackets(const QByteArray &bytes, const QByteArray &start, const QByteArray &end, bool required)
{
    int packets = 0;
    for (qsizetype at = bytes.indexOf(start); at >= 0; at = bytes.indexOf(start, at + 1)) {
        const qsizetype stop = bytes.indexOf(end, at);
        check(stop > at, "an XML packet ends");
        check(isXml(bytes.mid(at, stop + end.size() - at)), "an XML packet parses");
        ++packets;
    }
    check(!required || packets > 0, "the XML packet is there");
}

// What a reader needs first of a PDF file: the header, the end marker, and a startxref that points at the
// cross-reference table or stream.
inline void checkPdfStructure(const QByteArray &pdf)
{
    check(pdf.startsWith("%PDF-1."), "PDF header");
    const QByteArray tail = pdf.right(64);
    check(tail.contains("%%EOF"), "PDF end marker");
    const qsizetype at = pdf.lastIndexOf("startxref");
    check(at > 0, "startxref");
    bool ok = false;
    const qsizetype offset = pdf.mid(at + 9).trimmed().split('\n').value(0).trimmed().toLongLong(&ok);
    check(ok && offset > 0 && offset < at, "startxref offset within the file");
    const QByteArray target = pdf.mid(offset, 32);
    check(target.startsWith("xref") || target.contains(" obj"), "startxref points at the cross-references");
}

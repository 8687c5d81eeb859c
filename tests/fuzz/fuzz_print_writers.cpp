// The SVG writer and both PDF writers (RGB through Qt, CMYK PDF/X-4 of our own) with hostile line texts and
// formatting, in memory. Beyond not crashing: the SVG and every XMP packet parse as XML, and a PDF has the header,
// end marker and cross-reference pointer a reader starts from.
#include "FuzzDrawing.h"
#include "export/PrintExport.h"

#include <QBuffer>

#include <cstdint>

namespace {

// The first bytes choose the writer and the formatting; the rest, cut at NUL bytes, are the line texts (UTF-8, or
// UTF-16 when asked, which can hold lone surrogate halves).
constexpr int kSettings = 8;

QString lineText(const QByteArray &bytes, bool utf16)
{
    QString text = utf16 ? QString(reinterpret_cast<const QChar *>(bytes.constData()), bytes.size() / 2)
                         : QString::fromUtf8(bytes);
    // The batch tool takes no longer line, as a line edit holds no more.
    text.truncate(32767);
    return text;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    startGuiApplication(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < kSettings)
        return 0;
    const auto setting = [data](int i) { return data[i]; };
    const QList<QByteArray> texts
        = splitInput(QByteArray(reinterpret_cast<const char *>(data) + kSettings, qsizetype(size - kSettings)), 10);

    Composition composition;
    composition.wreathStyle = int(int8_t(setting(1))) % 40;
    composition.setWreathColors(
        setting(4) & 1 ? TColor(0x37AFD4) : clNone, setting(4) & 2 ? TColor(0) : clNone, int(int8_t(setting(5))));
    composition.setTextFinish(int(int8_t(setting(6))));
    const int count = 3 + setting(2) % 8;
    for (int i = 0; i < count; ++i) {
        CompositionLine line;
        line.text = lineText(texts.value(i), setting(7) & 1);
        line.fontName = setting(7) & 2 ? QStringLiteral("No Such Font") : QStringLiteral("DejaVu Sans");
        line.fontSize = (setting(3) & 0x80 ? -1 : 1) * (setting(3) & 0x7F) * (i + 1);
        line.color = TColor(0x102030 * (i + 1));
        line.style = TFontStyles::fromInt(setting(7) >> 2 & 7);
        line.bandHeight = (setting(3) * (i + 7)) % 300 - 20;
        composition.lines.append(line);
    }

    TPrintExportOptions options;
    options.size = TPrintSize {160, 89, TSizeUnit::Pixels, 300};
    options.background = setting(7) & 0x20 ? TPrintBackground::White : TPrintBackground::Transparent;
    QByteArray out;
    QBuffer device(&out);
    device.open(QIODevice::WriteOnly);
    Result<> result = Result<>::success();
    switch (setting(0) % 3) {
    case 0:
        options.format = FileFormat::Svg;
        result = WriteSvgDrawing(composition, options, device, {});
        check(result.ok() || !result.message().isEmpty(), "a failure says why");
        if (result.ok())
            check(isXml(out), "the SVG parses as XML");
        break;
    case 1:
    case 2:
        options.format = FileFormat::Pdf;
        options.color = setting(0) % 3 == 2 ? TPrintColor::Cmyk : TPrintColor::Rgb;
        result = WritePdfDocument(composition, options, device, {});
        check(result.ok() || !result.message().isEmpty(), "a failure says why");
        if (result.ok()) {
            checkPdfStructure(out);
            // Our own PDF/X carries its metadata uncompressed; Qt's may compress it.
            checkXmlPackets(out, "<x:xmpmeta", "</x:xmpmeta>", options.color == TPrintColor::Cmyk);
        }
        break;
    }
    return 0;
}

/*
 * Builds a PDF/X document in memory from recorded fills. Each sheet becomes a page whose content
 * stream fills outline areas in DeviceCMYK, converted through the chosen CMYK profile, with
 * optional rich black, a foil separation with a trapped knockout, and printer's marks around the
 * bleed. Document collects numbered object bodies; it reserves numbers for objects that must be
 * referred to before their body exists (the catalog, the page tree and each page), and finish()
 * lays everything out with a cross-reference table and trailer. Content builds one page's
 * operators and interns its colours, graphics states and shadings. WritePdfXPages drives it all
 * and adds the output intent, the embedded profile, the XMP metadata and the info dictionary.
 */
#include "export/PdfXWriter.h"
#include "export/XmlText.h"

#include "export/ColorProfiles.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QFont>
#include <QHash>
#include <QPainterPath>
#include <QTransform>
#include <QUuid>

#include <cmath>
#include <map>
#include <vector>

#include <zlib.h>

namespace {

// Formats with three decimals, then strips trailing zeros and a bare point, so 1.500 becomes "1.5"
// and 2.000 becomes "2". Any magnitude under 0.0005 gives "0", which also avoids "-0" for tiny
// negative values.
QByteArray number(double value)
{
    if (std::abs(value) < 0.0005)
        return "0";
    QByteArray text = QByteArray::number(value, 'f', 3);
    while (text.endsWith('0'))
        text.chop(1);
    if (text.endsWith('.'))
        text.chop(1);
    return text;
}

// Compresses the whole buffer in one zlib call at the best level, into room sized by
// compressBound, then trims to the real length. On a zlib error it returns an empty array.
QByteArray deflated(const QByteArray &data)
{
    uLongf size = compressBound(uLong(data.size()));
    QByteArray out(qsizetype(size), '\0');
    if (compress2(reinterpret_cast<Bytef *>(out.data()), &size, reinterpret_cast<const Bytef *>(data.constData()),
            uLong(data.size()), Z_BEST_COMPRESSION)
        != Z_OK)
        return QByteArray();
    out.truncate(qsizetype(size));
    return out;
}

// A text string of the document's information: UTF-16BE with its byte order mark, in hex.
QByteArray textString(const QString &text)
{
    // Each QChar is one UTF-16 code unit, so a character outside the basic plane arrives as its
    // surrogate pair and is written as such. The hex form means parentheses and backslashes in the
    // text need no escaping.
    QByteArray utf16("\xFE\xFF", 2);
    for (const QChar c : text) {
        utf16 += char(c.unicode() >> 8);
        utf16 += char(c.unicode() & 0xFF);
    }
    return '<' + utf16.toHex().toUpper() + '>';
}

// A PDF name of the text's UTF-8 bytes, those outside the printable ASCII and the delimiters as #xx.
QByteArray pdfName(const QString &text)
{
    QByteArray name = "/";
    for (const char c : text.toUtf8()) {
        const auto byte = uchar(c);
        // For example, "Gold Foil" gives "/Gold#20Foil", because the space (0x20) is outside the
        // kept range. '#' itself is escaped, so every #xx in the result stands for one byte.
        if (byte > 0x20 && byte < 0x7F && !QByteArray("#()<>[]{}/%").contains(c))
            name += c;
        else
            name += '#' + QByteArray::number(byte, 16).rightJustified(2, '0').toUpper();
    }
    return name;
}

QByteArray xmlEscaped(const QString &text)
{
    return XmlEscaped(text);
}

// Object numbers are 1-based positions in m_bodies: reserve() appends an empty body and returns
// the new count, so the first reserve gives 1, and set() indexes with object - 1. An object that
// is reserved but never set is written with an empty body.
class Document
{
public:
    // Reserves an object number; its body is given later.
    int reserve()
    {
        m_bodies.emplace_back();
        return int(m_bodies.size());
    }
    void set(int object, const QByteArray &body) { m_bodies[size_t(object - 1)] = body; }
    int add(const QByteArray &body)
    {
        const int object = reserve();
        set(object, body);
        return object;
    }
    // /Length is the size after compression, because a reader takes exactly that many bytes after
    // "stream". Callers pass the dictionary's entries with a leading space, or nothing at all.
    int addStream(QByteArray dictionary, const QByteArray &data, bool compress)
    {
        const QByteArray packed = compress ? deflated(data) : data;
        dictionary += " /Length " + QByteArray::number(packed.size());
        if (compress)
            dictionary += " /Filter /FlateDecode";
        return add("<<" + dictionary + " >>\nstream\n" + packed + "\nendstream");
    }

    QByteArray finish(int catalog, int info) const
    {
        QByteArray pdf = "%PDF-1.6\n%\xE2\xE3\xCF\xD3\n";
        std::vector<qsizetype> offsets;
        // Each object's byte offset is recorded before its text is appended. The cross-reference
        // table below lists these exact offsets, so the bytes before the xref must not change
        // after this loop.
        for (size_t i = 0; i < m_bodies.size(); ++i) {
            offsets.push_back(pdf.size());
            pdf += QByteArray::number(qulonglong(i + 1)) + " 0 obj\n" + m_bodies[i] + "\nendobj\n";
        }
        const qsizetype xref = pdf.size();
        // Each entry is a ten-digit offset, a five-digit generation and a type, ending in a space
        // and a newline. Entry 0 heads the free list with generation 65535.
        pdf += "xref\n0 " + QByteArray::number(qulonglong(m_bodies.size() + 1)) + "\n0000000000 65535 f \n";
        for (const qsizetype offset : offsets)
            pdf += QByteArray::number(qlonglong(offset)).rightJustified(10, '0') + " 00000 n \n";
        // The identifier is the MD5 of the file's own bytes up to the xref table, and both /ID
        // entries get that same value.
        const QByteArray id = QCryptographicHash::hash(pdf, QCryptographicHash::Md5).toHex().toUpper();
        pdf += "trailer\n<< /Size " + QByteArray::number(qulonglong(m_bodies.size() + 1)) + " /Root "
            + QByteArray::number(catalog) + " 0 R /Info " + QByteArray::number(info) + " 0 R /ID [<" + id + "> <" + id
            + ">] >>\nstartxref\n" + QByteArray::number(qlonglong(xref)) + "\n%%EOF\n";
        return pdf;
    }

private:
    std::vector<QByteArray> m_bodies;
};

// The page's content: paths in the fills' pixel coordinates, colours and shadings as resources.
class Content
{
public:
    Content(Document &document, const TCmykConverter &cmyk)
        : m_document(document)
        , m_cmyk(cmyk)
    {
    }

    // The content stream's operators. fill() and path() append to it, and WritePdfXPages also
    // appends to it directly.
    QByteArray data;

    // The rich black for large solids: 60 % cyan, 40 % magenta and yellow under full black.
    static QByteArray richBlackOperands() { return "0.6 0.4 0.4 1"; }

    // Fills covering at least this rectangle are large solids.
    QRectF page;
    // Set for each page; only when it is true does solidOperands substitute rich black.
    bool richBlack = false;

    // A solid becomes rich black only when it is opaque, dark (every channel at most 40), nearly
    // neutral (red within 8 of green and of blue) and its bounds contain the page rectangle. For
    // example, RGB(20,22,18) filling the page gives "0.6 0.4 0.4 1", while the same colour in a
    // smaller area goes through the profile.
    QByteArray solidOperands(const QColor &color, const QPainterPath &area)
    {
        if (richBlack && color.alpha() == 255 && std::max({color.red(), color.green(), color.blue()}) <= 40
            && std::abs(color.red() - color.blue()) <= 8 && std::abs(color.red() - color.green()) <= 8
            && area.boundingRect().contains(page))
            return richBlackOperands();
        return cmykOperands(color);
    }

    QByteArray cmykOperands(const QColor &color)
    {
        // The cache is keyed by rgb(), which drops alpha, so colours differing only in opacity
        // share one conversion; each RGB value is converted once per Content.
        const QRgb key = color.rgb();
        auto found = m_colors.find(key);
        if (found == m_colors.end()) {
            const std::array<double, 4> ink = m_cmyk.convert(color);
            found = m_colors.insert(
                key, number(ink[0]) + ' ' + number(ink[1]) + ' ' + number(ink[2]) + ' ' + number(ink[3]));
        }
        return *found;
    }

    // Only move, line and curve elements are written. A curve element is followed by two data
    // elements (the second control point and the end point), which this loop consumes by advancing
    // i by 2. Subpaths get no explicit close; the fill operators close them implicitly.
    void path(const QPainterPath &area)
    {
        for (int i = 0; i < area.elementCount(); ++i) {
            const QPainterPath::Element e = area.elementAt(i);
            if (e.isMoveTo()) {
                data += number(e.x) + ' ' + number(e.y) + " m\n";
            } else if (e.isLineTo()) {
                data += number(e.x) + ' ' + number(e.y) + " l\n";
            } else if (e.isCurveTo() && i + 2 < area.elementCount()) {
                const QPainterPath::Element c2 = area.elementAt(i + 1), to = area.elementAt(i + 2);
                data += number(e.x) + ' ' + number(e.y) + ' ' + number(c2.x) + ' ' + number(c2.y) + ' ' + number(to.x)
                    + ' ' + number(to.y) + " c\n";
                i += 2;
            }
        }
    }

    // Qt's odd-even rule maps to f*, and its winding rule to the non-zero f.
    QByteArray fillOperator(const QPainterPath &area) const
    {
        return area.fillRule() == Qt::OddEvenFill ? "f*\n" : "f\n";
    }

    // An extended graphics state by its settings, named /GSn in the page's resources.
    QByteArray graphicsState(const QByteArray &settings)
    {
        auto found = m_states.find(settings);
        if (found == m_states.end())
            found = m_states.insert(settings, "/GS" + QByteArray::number(m_states.size()));
        return *found;
    }

    // A linear gradient is drawn by clipping to the area, applying the brush's transform and
    // painting the shading, which fills the whole clip. Any other brush, radial included, uses the
    // Fill's solid colour, and gradient fills ignore the colour's alpha. Everything sits inside
    // q…Q, so the clip, the matrix and the opacity do not reach the next fill.
    void fill(const OutlineRecorder::Fill &fill)
    {
        const QLinearGradient *linear = fill.gradient.style() == Qt::LinearGradientPattern
            ? static_cast<const QLinearGradient *>(fill.gradient.gradient())
            : nullptr;
        const double alpha = linear ? 1.0 : fill.color.alphaF();
        data += "q\n";
        if (alpha < 1)
            data += graphicsState("/ca " + number(alpha)) + " gs\n";
        if (linear) {
            path(fill.area);
            data += fill.area.fillRule() == Qt::OddEvenFill ? "W* n\n" : "W n\n";
            const QTransform t = fill.gradient.transform();
            data += number(t.m11()) + ' ' + number(t.m12()) + ' ' + number(t.m21()) + ' ' + number(t.m22()) + ' '
                + number(t.dx()) + ' ' + number(t.dy()) + " cm\n";
            data += shading(*linear) + " sh\n";
        } else {
            data += solidOperands(fill.color, fill.area) + " k\n";
            path(fill.area);
            data += fillOperator(fill.area);
        }
        data += "Q\n";
    }

    // Lists every interned graphics state with its settings inline, each shading by object
    // reference as /Sh0, /Sh1 and so on, and any colour spaces the caller adds. With none of these
    // the dictionary is "<< >>".
    QByteArray resources(const QByteArray &extraColorSpaces) const
    {
        QByteArray text = "<<";
        if (!m_states.isEmpty()) {
            text += " /ExtGState <<";
            for (auto it = m_states.cbegin(); it != m_states.cend(); ++it)
                text += ' ' + it.value() + " << /Type /ExtGState " + it.key() + " >>";
            text += " >>";
        }
        if (!m_shadings.empty()) {
            text += " /Shading <<";
            for (size_t i = 0; i < m_shadings.size(); ++i)
                text += " /Sh" + QByteArray::number(qulonglong(i)) + ' ' + QByteArray::number(m_shadings[i]) + " 0 R";
            text += " >>";
        }
        if (!extraColorSpaces.isEmpty())
            text += " /ColorSpace << " + extraColorSpaces + " >>";
        return text + " >>";
    }

private:
    // An axial shading of the gradient's stops in CMYK, padded at both ends as Qt pads a gradient.
    QByteArray shading(const QLinearGradient &gradient)
    {
        const QGradientStops stops = gradient.stops();
        QByteArrayList functions;
        QByteArrayList bounds;
        QByteArray encode;
        // Makes one type 2 function with N 1 (a straight blend) for each pair of adjacent stops,
        // and takes the inner stop positions as bounds. For example, stops at 0, 0.3 and 1 give
        // two functions, Bounds [0.3] and Encode [0 1 0 1].
        for (qsizetype i = 0; i + 1 < stops.size(); ++i) {
            functions += "<< /FunctionType 2 /Domain [0 1] /C0 [" + cmykOperands(stops[i].second) + "] /C1 ["
                + cmykOperands(stops[i + 1].second) + "] /N 1 >>";
            if (i > 0)
                bounds += number(stops[i].first);
            encode += "0 1 ";
        }
        QByteArray function;
        // A single stop yields a constant function, and two stops at exactly 0 and 1 use their one
        // function directly. Otherwise a type 3 stitching function joins the pieces.
        if (functions.isEmpty()) {
            function = "<< /FunctionType 2 /Domain [0 1] /C0 [" + cmykOperands(stops.value(0).second) + "] /C1 ["
                + cmykOperands(stops.value(0).second) + "] /N 1 >>";
        } else if (functions.size() == 1 && stops.first().first == 0 && stops.last().first == 1) {
            function = functions.first();
        } else {
            function = "<< /FunctionType 3 /Domain [" + number(stops.first().first) + ' ' + number(stops.last().first)
                + "] /Functions [" + functions.join(' ') + "] /Bounds [" + bounds.join(' ') + "] /Encode ["
                + encode.trimmed() + "] >>";
        }
        // Outside the first and last stops the end colours go on.
        const double first = stops.first().first, last = stops.last().first;
        // The axis runs between the points of the first and last stops rather than the gradient's
        // ends. For example, stops at 0.25 and 0.75 on a line from x 0 to x 100 give coordinates
        // 25 and 75, and Extend continues the end colours beyond them.
        const QPointF a = gradient.start() + (gradient.finalStop() - gradient.start()) * first;
        const QPointF b = gradient.start() + (gradient.finalStop() - gradient.start()) * last;
        const int object
            = m_document.add("<< /ShadingType 2 /ColorSpace /DeviceCMYK /Coords [" + number(a.x()) + ' ' + number(a.y())
                + ' ' + number(b.x()) + ' ' + number(b.y()) + "] /Function " + function + " /Extend [true true] >>");
        m_shadings.push_back(object);
        return "/Sh" + QByteArray::number(qulonglong(m_shadings.size() - 1));
    }

    Document &m_document;
    const TCmykConverter &m_cmyk;
    QHash<QRgb, QByteArray> m_colors;
    // A QMap keeps the states sorted by their settings, so resources() lists them in a stable
    // order.
    QMap<QByteArray, QByteArray> m_states;
    // Object numbers of the shadings, in the order their /Sh names were handed out.
    std::vector<int> m_shadings;
};

// The XMP packet mirrors the info dictionary: the title, the creating tool, the dates and the
// producer. It adds document and instance IDs, both the same fresh UUID, and the PDF/X version
// key. Only the title is escaped, because the date and the ID come from Qt's own formatting.
QByteArray xmp(const QString &title, const QString &date, const QString &documentId)
{
    QByteArray text
        = "<?xpacket begin=\"\xEF\xBB\xBF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>\n"
          "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\">\n"
          "<rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">\n"
          "<rdf:Description rdf:about=\"\" xmlns:dc=\"http://purl.org/dc/elements/1.1/\"\n"
          " xmlns:xmp=\"http://ns.adobe.com/xap/1.0/\" xmlns:pdf=\"http://ns.adobe.com/pdf/1.3/\"\n"
          " xmlns:xmpMM=\"http://ns.adobe.com/xap/1.0/mm/\" xmlns:pdfxid=\"http://www.npes.org/pdfx/ns/id/\">\n"
          "<dc:format>application/pdf</dc:format>\n";
    text += "<dc:title><rdf:Alt><rdf:li xml:lang=\"x-default\">" + xmlEscaped(title)
        + "</rdf:li></rdf:Alt></dc:title>\n";
    const QByteArray when = date.toUtf8();
    text += "<xmp:CreatorTool>Corvanta</xmp:CreatorTool>\n<xmp:CreateDate>" + when
        + "</xmp:CreateDate>\n<xmp:ModifyDate>" + when + "</xmp:ModifyDate>\n<xmp:MetadataDate>" + when
        + "</xmp:MetadataDate>\n";
    text += "<pdf:Producer>Corvanta</pdf:Producer>\n<pdf:Trapped>False</pdf:Trapped>\n";
    text += "<xmpMM:DocumentID>uuid:" + documentId.toUtf8() + "</xmpMM:DocumentID>\n<xmpMM:InstanceID>uuid:"
        + documentId.toUtf8() + "</xmpMM:InstanceID>\n<xmpMM:VersionID>1</xmpMM:VersionID>\n"
        + "<xmpMM:RenditionClass>default</xmpMM:RenditionClass>\n";
    text += "<pdfxid:GTS_PDFXVersion>PDF/X-4</pdfxid:GTS_PDFXVersion>\n"
            "</rdf:Description>\n</rdf:RDF>\n</x:xmpmeta>\n<?xpacket end=\"w\"?>";
    return text;
}

} // namespace

namespace {

constexpr double kMarkPointsPerInch = 72;

// The marks around a page: crop marks at the trim's corners, starting outside the bleed; registration targets
// centred on each side; the slug line naming the job under the bottom marks. All in the registration colour
// (/All: every plate) but the slug, on black. In points, the page's origin at the media box's corner.
constexpr double kMarkGap = 6; // from the bleed's edge (or the trim's, at least 3 mm) to a crop mark
constexpr double kMarkLength = 14;
// Height of the band under the bottom crop marks that holds the slug text.
constexpr double kSlugHeight = 10;

// How far the media box reaches beyond the bleed box: any stand-off still needed to reach 3 mm,
// plus the gap, the mark and the slug band. With a 3 mm bleed (about 8.5 pt) that is 0 + 6 + 14 +
// 10 = 30 pt; with no bleed it is 8.5 + 30 = 38.5 pt.
double markMargin(double bleed)
{
    return std::max(bleed, 3 * kMarkPointsPerInch / 25.4) - bleed + kMarkGap + kMarkLength + kSlugHeight;
}

// Works in unscaled media-box points: left and bottom are the trim's edges, outer plus bleed in
// from the corner.
QByteArray marksContent(const TPdfXPage &page, double outer)
{
    const double bleed = page.bleedPoints;
    const double left = outer + bleed, bottom = outer + bleed;
    const double right = left + page.trimPoints.width(), top = bottom + page.trimPoints.height();
    // Crop marks stand off the trim by at least 3 mm and never reach into the bleed.
    const double off = std::max(bleed, 3 * kMarkPointsPerInch / 25.4) + kMarkGap - 3;
    // Marks are stroked in 0.25 pt lines in the /Reg separation at full tint. The /Reg space
    // enters the page's resources only when marks are drawn.
    QByteArray data = "q\n/Reg cs 1 scn /Reg CS 1 SCN 0.25 w\n";
    const auto line = [&data](double x1, double y1, double x2, double y2) {
        data += number(x1) + ' ' + number(y1) + " m " + number(x2) + ' ' + number(y2) + " l S\n";
    };
    for (const double x : {left, right}) {
        for (const double y : {bottom, top}) {
            // sx and sy point away from the trim, so each corner gets one vertical and one
            // horizontal mark, both outside the corner. With a 3 mm bleed, off is 8.5 + 6 - 3 =
            // 11.5 pt, so a mark runs from 11.5 to 25.5 pt off the trim.
            const double sx = x == left ? -1 : 1, sy = y == bottom ? -1 : 1;
            line(x, y + sy * off, x, y + sy * (off + kMarkLength));
            line(x + sx * off, y, x + sx * (off + kMarkLength), y);
        }
    }
    // Registration targets: a circle with a cross, halfway along each side, in the marks' band.
    const double radius = 4.5;
    // The targets sit halfway along the crop marks' length, so their centres lie off plus half a
    // mark out from the trim.
    const double band = off + kMarkLength / 2;
    const QPointF centres[] = {{(left + right) / 2, bottom - band}, {(left + right) / 2, top + band},
        {left - band, (bottom + top) / 2}, {right + band, (bottom + top) / 2}};
    for (const QPointF &c : centres) {
        constexpr double k = 0.5523; // a circle's Bezier handle
        const double r = radius;
        // Four Bezier quarter arcs, starting at the rightmost point and running counter-clockwise,
        // make the circle. The cross lines then overhang it by 0.6 of the radius on each side.
        data += number(c.x() + r) + ' ' + number(c.y()) + " m\n";
        data += number(c.x() + r) + ' ' + number(c.y() + k * r) + ' ' + number(c.x() + k * r) + ' ' + number(c.y() + r)
            + ' ' + number(c.x()) + ' ' + number(c.y() + r) + " c\n";
        data += number(c.x() - k * r) + ' ' + number(c.y() + r) + ' ' + number(c.x() - r) + ' ' + number(c.y() + k * r)
            + ' ' + number(c.x() - r) + ' ' + number(c.y()) + " c\n";
        data += number(c.x() - r) + ' ' + number(c.y() - k * r) + ' ' + number(c.x() - k * r) + ' ' + number(c.y() - r)
            + ' ' + number(c.x()) + ' ' + number(c.y() - r) + " c\n";
        data += number(c.x() + k * r) + ' ' + number(c.y() - r) + ' ' + number(c.x() + r) + ' ' + number(c.y() - k * r)
            + ' ' + number(c.x() + r) + ' ' + number(c.y()) + " c\nS\n";
        line(c.x() - 1.6 * r, c.y(), c.x() + 1.6 * r, c.y());
        line(c.x(), c.y() - 1.6 * r, c.x(), c.y() + 1.6 * r);
    }
    data += "Q\n";
    return data;
}

} // namespace

// Makes a one-page document by passing a single sheet to WritePdfXPages.
Result<QByteArray> WritePdfX(const TPdfXPage &page, const QList<OutlineRecorder::Fill> &fills, const TPdfXFoil &foil)
{
    return WritePdfXPages({TPdfXSheet {page, fills, foil}});
}

Result<QByteArray> WritePdfXPages(const QList<TPdfXSheet> &sheets)
{
    if (sheets.isEmpty())
        return Result<QByteArray>::failure(QStringLiteral("There is no page."));
    // The profile is read from the first sheet only. Every page is converted with it, and it
    // becomes the document's one output intent.
    const QString chosenProfile = sheets.first().page.cmykProfile;
    const Result<TCmykProfile> read = CmykProfile(chosenProfile);
    const TCmykProfile &profile = read.value();
    if (!read) {
        return Result<QByteArray>::failure(QStringLiteral("The CMYK profile %1 cannot be used: %2.")
                                               .arg(CmykProfilePath(chosenProfile), read.message()));
    }
    // Every page is checked before any object is built, so one empty page fails the whole
    // document; a non-empty pixel size also keeps the scale below from dividing by zero.
    for (const TPdfXSheet &sheet : sheets) {
        if (sheet.page.pixels.isEmpty())
            return Result<QByteArray>::failure(QStringLiteral("The page is empty."));
    }
    const TCmykConverter converter(profile);
    Document document;
    // The catalog and the page tree are reserved first, so they take object numbers 1 and 2. Each
    // page reserves its own number before its content, so the tree can list it in Kids.
    const int catalog = document.reserve();
    const int pages = document.reserve();
    QByteArray kids;
    for (const TPdfXSheet &sheet : sheets) {
        const TPdfXPage &page = sheet.page;
        const QList<OutlineRecorder::Fill> &fills = sheet.fills;
        const TPdfXFoil &foil = sheet.foil;
        const int pageObject = document.reserve();
        kids += (kids.isEmpty() ? "" : " ") + QByteArray::number(pageObject) + " 0 R";
        const double bleed = page.bleedPoints;
        const QSizeF media(page.trimPoints.width() + 2 * bleed, page.trimPoints.height() + 2 * bleed);
        // With marks the media box grows around the bleed box by the marks' margin; the drawing moves with it.
        const double outer = page.marks ? markMargin(bleed) : 0;
        // Points per recorded pixel. For example, a 595 pt trim drawn 2480 pixels wide gives about
        // 0.24. The content matrix flips y, so pixel (0,0) lands at the trim's top left corner.
        const double sx = page.trimPoints.width() / page.pixels.width();
        const double sy = page.trimPoints.height() / page.pixels.height();

        Content content(document, converter);
        // The rectangle for the rich-black test is inset by a pixel, so a fill whose bounds fall
        // up to a pixel short of each edge still counts as covering the page.
        const QRectF whole = QRectF(QPointF(0, 0), QSizeF(page.pixels)).adjusted(1, 1, -1, -1);
        content.page = whole;
        QPainterPath wholePage;
        wholePage.addRect(QRectF(QPointF(0, 0), QSizeF(page.pixels)));
        content.richBlack = page.richBlack;
        // With marks, the page's drawing sits inside a q…Q shifted by outer. The matching Q is
        // written just before the marks, which use media-box coordinates.
        if (outer > 0)
            content.data += "q\n1 0 0 1 " + number(outer) + ' ' + number(outer) + " cm\n";
        // The background fills the whole bleed box in points, before the pixel matrix is set, so
        // it reaches into the bleed even where the drawing stops at the trim. Passing wholePage
        // lets a dark background qualify as rich black.
        if (page.background.isValid()) {
            content.data += content.solidOperands(page.background, wholePage) + " k\n0 0 " + number(media.width()) + ' '
                + number(media.height()) + " re\nf\n";
        }
        // Pixels from the trim box's top left corner, downwards.
        content.data += number(sx) + " 0 0 " + number(-sy) + ' ' + number(bleed) + ' '
            + number(bleed + page.trimPoints.height()) + " cm\n";
        // With a foil the foiled elements' own colours never print: the page holds what surrounds them.
        for (const OutlineRecorder::Fill &fill : foil.fills.isEmpty() ? fills : foil.surround)
            content.fill(fill);

        // Colour-space names the page adds to its resources: /Foil for the foil separation and
        // /Reg for the marks. It stays empty when there is neither.
        QByteArray colorSpaces;
        if (!foil.fills.isEmpty()) {
            // The process inks are knocked out under the foil, short of its edge by the trap: there the ink around the
            // foil (the page was painted without the foiled elements) goes on under the foil's edge, so that no paper
            // shows where the two are a little out of register. The knockout is paper painted through a soft mask, the
            // union of every foil area less a stroke of its outline as wide as twice the trap: each area and its stroke
            // in a group of their own, the groups joined by the lighter of the two. Strokes and blending cost no more
            // than the outline's length, where subtracting areas with QPainterPath grows with the square of their
            // crossings.
            const double trapPixels = foil.trapPoints / std::min(sx, sy);
            // The bleed expressed in pixels, so the mask's bounding box and the knockout rectangle
            // cover the bleed in the pixel coordinates now in effect.
            const double bleedX = bleed / sx, bleedY = bleed / sy;
            const QByteArray bbox = '[' + number(-bleedX) + ' ' + number(-bleedY) + ' '
                + number(page.pixels.width() + bleedX) + ' ' + number(page.pixels.height() + bleedY) + ']';
            if (trapPixels > 0) {
                QByteArray areas;
                QByteArray maskData = "/Lighter gs\n";
                // Each area form paints the area white, then strokes its outline black at twice
                // the trap with round caps and joins. Half of that stroke lies inside the area, so
                // the white that is left is the area shrunk by the trap. For example, a 0.25 pt
                // trap at 0.24 pt per pixel is about 1.04 pixels, giving a 2.08-pixel stroke. The
                // isolated group keeps one area's stroke from darkening another area.
                for (qsizetype i = 0; i < foil.fills.size(); ++i) {
                    const QPainterPath &area = foil.fills[i].area;
                    Content shape(document, converter);
                    shape.data = "1 g\n";
                    shape.path(area);
                    shape.data += shape.fillOperator(area);
                    shape.data += "0 G\n" + number(2 * trapPixels) + " w\n1 J\n1 j\n";
                    shape.path(area);
                    shape.data += "S\n";
                    const int group = document.addStream(" /Type /XObject /Subtype /Form /BBox " + bbox
                            + " /Group << /S /Transparency /I true >> /Resources << >>",
                        shape.data, true);
                    const QByteArray name = "/A" + QByteArray::number(i);
                    areas += ' ' + name + ' ' + QByteArray::number(group) + " 0 R";
                    maskData += name + " Do\n";
                }
                // The mask form draws every area group with the Lighten blend mode, so where areas
                // overlap, the white of either one wins and a stroke does not cut into a
                // neighbouring area.
                const int mask = document.addStream(" /Type /XObject /Subtype /Form /BBox " + bbox
                        + " /Group << /S /Transparency /CS /DeviceGray >> /Resources << /ExtGState << /Lighter << "
                          "/Type /ExtGState /BM /Lighten >> >> /XObject <<"
                        + areas + " >> >>",
                    maskData, true);
                // Under the luminosity mask, white lets the no-ink rectangle through, so the
                // process inks are cleared only inside the shrunken foil areas, across the page
                // and its bleed.
                const QByteArray masked = content.graphicsState(
                    "/SMask << /Type /Mask /S /Luminosity /G " + QByteArray::number(mask) + " 0 R >>");
                content.data += "q\n" + masked + " gs\n0 0 0 0 k\n" + number(-bleedX) + ' ' + number(-bleedY) + ' '
                    + number(page.pixels.width() + 2 * bleedX) + ' ' + number(page.pixels.height() + 2 * bleedY)
                    + " re\nf\nQ\n";
            } else {
                // Without a trap, each foil area is simply filled with no ink, knocking out
                // exactly up to the foil's edge.
                content.data += "0 0 0 0 k\n";
                for (const OutlineRecorder::Fill &fill : foil.fills) {
                    content.path(fill.area);
                    content.data += content.fillOperator(fill.area);
                }
            }
            // The foil is painted with overprint on, so painting the separation leaves the process
            // plates beneath it untouched, including the ink the trap left under its edge.
            const QByteArray overprint = content.graphicsState("/OP true /op true /OPM 1");
            content.data += "q\n" + overprint + " gs\n/Foil cs\n1 scn\n";
            for (const OutlineRecorder::Fill &fill : foil.fills) {
                content.path(fill.area);
                content.data += content.fillOperator(fill.area);
            }
            content.data += "Q\n";
            // The separation's alternate colour maps full tint to the preview colour converted
            // through the profile, and zero tint to no ink, so a viewer without the foil plate
            // shows the preview colour.
            const std::array<double, 4> ink = converter.convert(foil.preview);
            const int tint = document.add("<< /FunctionType 2 /Domain [0 1] /C0 [0 0 0 0] /C1 [" + number(ink[0]) + ' '
                + number(ink[1]) + ' ' + number(ink[2]) + ' ' + number(ink[3]) + "] /N 1 >>");
            // The separation takes foil.name, escaped by pdfName, as the name of its plate.
            const int space = document.add(
                "[/Separation " + pdfName(foil.name) + " /DeviceCMYK " + QByteArray::number(tint) + " 0 R]");
            colorSpaces = "/Foil " + QByteArray::number(space) + " 0 R";
        }
        if (outer > 0) {
            // The Q closes the shift begun for the marks' margin, so the marks are drawn in plain
            // media-box coordinates.
            content.data += "Q\n" + marksContent(page, outer);
            // The slug: the job's name, the page and its trimmed size, outlined, on black under the bottom marks.
            const QString slug = QStringLiteral("%1 — %2 × %3 mm — Corvanta")
                                     .arg(page.slug.isEmpty() ? page.title : page.slug)
                                     .arg(page.trimPoints.width() * 25.4 / kMarkPointsPerInch, 0, 'f', 1)
                                     .arg(page.trimPoints.height() * 25.4 / kMarkPointsPerInch, 0, 'f', 1);
            // The slug is turned into outlines, so no font is embedded; when the named family is
            // missing, QFont substitutes another.
            QFont font(QStringLiteral("DejaVu Sans"));
            font.setPixelSize(6);
            QPainterPath text;
            text.addText(QPointF(0, 0), font, slug);
            // Text paths come y-down with the baseline at 0. Flipping y and moving the path puts
            // the baseline 10 - 7.5 = 2.5 pt above the media's bottom edge, aligned with the
            // trim's left edge.
            text = QTransform(1, 0, 0, -1, outer + bleed, kSlugHeight - 7.5).map(text);
            content.data += "q\n0 0 0 1 k\n";
            content.path(text);
            content.data += content.fillOperator(text) + "Q\n";
            // /All is the separation name that prints on every plate, and its alternate maps full
            // tint to full CMYK.
            const int tint = document.add("<< /FunctionType 2 /Domain [0 1] /C0 [0 0 0 0] /C1 [1 1 1 1] /N 1 >>");
            colorSpaces += " /Reg "
                + QByteArray::number(
                    document.add("[/Separation /All /DeviceCMYK " + QByteArray::number(tint) + " 0 R]"))
                + " 0 R";
        }
        const int contents = document.addStream(QByteArray(), content.data, true);

        // The boxes nest: the media box is the bleed box plus outer on every side, and the trim
        // lies outer plus bleed in from the media's corner. For example, a 595.3 pt wide trim with
        // a 3 mm bleed and marks gives a bleed box 612.3 pt wide and a media box 672.3 pt wide.
        const QByteArray mediaBox
            = "[0 0 " + number(media.width() + 2 * outer) + ' ' + number(media.height() + 2 * outer) + ']';
        const QByteArray box = '[' + number(outer) + ' ' + number(outer) + ' ' + number(outer + media.width()) + ' '
            + number(outer + media.height()) + ']';
        const QByteArray trim = '[' + number(outer + bleed) + ' ' + number(outer + bleed) + ' '
            + number(outer + bleed + page.trimPoints.width()) + ' ' + number(outer + bleed + page.trimPoints.height())
            + ']';
        document.set(pageObject,
            "<< /Type /Page /Parent " + QByteArray::number(pages) + " 0 R /MediaBox " + mediaBox + " /BleedBox " + box
                + " /TrimBox " + trim + " /Resources " + content.resources(colorSpaces) + " /Contents "
                + QByteArray::number(contents) + " 0 R >>");
    }
    // Kids lists the pages in the sheets' order, and /Count is the number of sheets.
    document.set(
        pages, "<< /Type /Pages /Kids [" + kids + "] /Count " + QByteArray::number(qsizetype(sheets.size())) + " >>");
    // The document's title comes from the first sheet's page.
    const TPdfXPage &page = sheets.first().page;

    // The ICC profile is embedded once, with /N 4 for its four CMYK channels, and the output
    // intent refers to it.
    const int iccObject = document.addStream(" /N 4", profile.data, true);
    // A registered printing condition names its registry; any other is described by the profile alone.
    const TOutputCondition condition = OutputConditionOf(profile.description);
    const QString description = profile.description.isEmpty() ? QStringLiteral("CMYK") : profile.description;
    const QString identifier = condition.identifier.isEmpty() ? description : condition.identifier;
    // /RegistryName is added only when the printing condition is a registered one.
    const int intent = document.add("<< /Type /OutputIntent /S /GTS_PDFX /OutputConditionIdentifier "
        + textString(identifier) + " /OutputCondition " + textString(description) + " /Info " + textString(description)
        + (condition.registered ? " /RegistryName (http://www.color.org)" : "") + " /DestOutputProfile "
        + QByteArray::number(iccObject) + " 0 R >>");

    // One UTC timestamp serves both the XMP dates and the info dictionary's dates, so they agree;
    // the D: form ends in Z to mark UTC.
    const QDateTime now = QDateTime::currentDateTimeUtc();
    const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    // The metadata stream is left uncompressed.
    const int metadata
        = document.addStream(" /Type /Metadata /Subtype /XML", xmp(page.title, now.toString(Qt::ISODate), id), false);
    document.set(catalog,
        "<< /Type /Catalog /Pages " + QByteArray::number(pages) + " 0 R /Metadata " + QByteArray::number(metadata)
            + " 0 R /OutputIntents [" + QByteArray::number(intent) + " 0 R] >>");
    const QByteArray date = "(D:" + now.toString(QStringLiteral("yyyyMMddHHmmss")).toLatin1() + "Z)";
    const int info = document.add("<< /Title " + textString(page.title) + " /Creator "
        + textString(QStringLiteral("Corvanta")) + " /Producer " + textString(QStringLiteral("Corvanta"))
        + " /CreationDate " + date + " /ModDate " + date + " /Trapped /False /GTS_PDFXVersion (PDF/X-4) >>");
    return Result<QByteArray>::success(document.finish(catalog, info));
}

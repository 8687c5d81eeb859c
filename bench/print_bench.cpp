// The sharp PNG export's writer side at large sizes, and the SVG that rsvg-convert renders as the anchor to compare
// with. The picture is a laurel-like drawing made of paths only (two branches of leaves, stems, blocks where the
// captions go), painted strip by strip at the target size as the export paints the composition, and written through
// the PNG writer into a file committed by QSaveFile. One export per process, so that the peak resident size belongs
// to that export alone.
// Usage: print_bench svg OUT.svg WIDTH HEIGHT
//        print_bench png|png-rgb OUT.png WIDTH HEIGHT
//        print_bench jpg OUT.jpg WIDTH HEIGHT        (quality 100, white background)
// Strips are painted ahead on a worker thread; PAINT_AHEAD=0 paints them on the writer's thread.
#include "export/AtomicFile.h"
#include "export/ImageLibrary.h"
#include "export/PngWriter.h"
#include "export/PrintSize.h"
#include "export/StripRowSource.h"
#include "model/CorvantaError.h"

#include <QFile>
#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QTextStream>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <sys/resource.h>
#include <vector>

namespace {

// One leaf or caption block in the 800 x 443 space of the composition.
struct Shape
{
    enum Kind { Leaf, Block } kind;
    double x, y, w, h, angle;
};

const QColor Gold(212, 175, 55);

std::vector<Shape> shapes()
{
    std::vector<Shape> list;
    for (int side = -1; side <= 1; side += 2) {
        for (int i = 0; i < 16; ++i) {
            const double t = 0.15 + i * 0.055; // up each branch, from the bottom centre
            const double a = M_PI * (0.5 + 0.85 * t);
            const double x = 400 + side * 330 * std::cos(a - M_PI) * -1;
            const double y = 230 + 190 * std::sin(a);
            const double angle = side * (180 - (a * 180 / M_PI)) + (i % 2 ? 35 : -35);
            list.push_back({Shape::Leaf, x, y, 22, 56, angle});
        }
    }
    // Caption lines: rows of glyph-sized blocks.
    const double lines[][3] = {{130, 26, 16}, {215, 20, 12}, {290, 16, 8}};
    for (const auto &line : lines) {
        const int count = int(line[2]);
        const double width = count * line[1] * 0.8;
        for (int i = 0; i < count; ++i)
            list.push_back({Shape::Block, 400 - width / 2 + i * line[1] * 0.8, line[0], line[1] * 0.6, line[1], 0});
    }
    return list;
}

QPainterPath stem(int side)
{
    QPainterPath path(QPointF(400 + side * 20, 420));
    path.cubicTo(QPointF(400 + side * 300, 400), QPointF(400 + side * 380, 200), QPointF(400 + side * 250, 40));
    return path;
}

void paint(QPainter &painter)
{
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Gold, 5, Qt::SolidLine, Qt::RoundCap));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(stem(-1));
    painter.drawPath(stem(1));
    painter.setPen(Qt::NoPen);
    painter.setBrush(Gold);
    for (const Shape &s : shapes()) {
        painter.save();
        painter.translate(s.x, s.y);
        painter.rotate(s.angle);
        if (s.kind == Shape::Leaf)
            painter.drawEllipse(QRectF(-s.w / 2, -s.h / 2, s.w, s.h));
        else
            painter.drawRoundedRect(QRectF(0, -s.h, s.w, s.h), 3, 3);
        painter.restore();
    }
}

bool writeSvg(const QString &fileName, int width, int height)
{
    QFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QTextStream out(&file);
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        << "<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\" width=\"" << width << "\" height=\"" << height
        << "\" viewBox=\"0 0 800 443\" preserveAspectRatio=\"none\">\n";
    for (int side : {-1, 1}) {
        const QPainterPath path = stem(side);
        out << "<path d=\"M" << path.elementAt(0).x << ' ' << path.elementAt(0).y << " C";
        for (int i = 1; i < path.elementCount(); ++i)
            out << ' ' << path.elementAt(i).x << ' ' << path.elementAt(i).y;
        out << "\" fill=\"none\" stroke=\"" << Gold.name() << "\" stroke-width=\"5\" stroke-linecap=\"round\"/>\n";
    }
    for (const Shape &s : shapes()) {
        out << "<g transform=\"translate(" << s.x << ' ' << s.y << ") rotate(" << s.angle << ")\">";
        if (s.kind == Shape::Leaf)
            out << "<ellipse cx=\"0\" cy=\"0\" rx=\"" << s.w / 2 << "\" ry=\"" << s.h / 2 << "\"";
        else
            out << "<rect x=\"0\" y=\"" << -s.h << "\" width=\"" << s.w << "\" height=\"" << s.h
                << "\" rx=\"3\" ry=\"3\"";
        out << " fill=\"" << Gold.name() << "\"/></g>\n";
    }
    out << "</svg>\n";
    return out.status() == QTextStream::Ok && file.flush();
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 5) {
        std::fprintf(stderr, "usage: %s svg|png|png-rgb|jpg OUT WIDTH HEIGHT\n", argv[0]);
        return 2;
    }
    QGuiApplication app(argc, argv); // fonts and painting need it, as in the batch tool
    const QByteArray kind(argv[1]);
    const QString out = QString::fromLocal8Bit(argv[2]);
    const int width = std::atoi(argv[3]);
    const int height = std::atoi(argv[4]);
    if (kind == "svg")
        return writeSvg(out, width, height) ? 0 : 1;

    const auto start = std::chrono::steady_clock::now();
    const bool alpha = kind == "png";
    const auto painter = [width, height, alpha](QImage &strip, int top) {
        QPainter painter(&strip);
        if (!alpha)
            painter.fillRect(strip.rect(), Qt::white);
        painter.translate(0, -top);
        painter.scale(width / 800.0, height / 443.0);
        paint(painter);
    };
    // Painted ahead on a second thread unless PAINT_AHEAD=0.
    const bool ahead = qEnvironmentVariable("PAINT_AHEAD") != QLatin1String("0");
    TStripRows strips(width, height, alpha ? TStripRows::Rgba : TStripRows::Rgb, painter, 0, ahead);
    const TWriteResult result = WriteFileAtomically(out, [&](QIODevice &device) {
        if (alpha) {
            TStripRgbaRowSource rgba(strips);
            return WritePng(rgba, PrintDefaultDpi, device);
        }
        TStripRgbRowSource rgb(strips);
        if (kind == "jpg") {
            try {
                PictureToJPEG(100, rgb, device, PrintDefaultDpi);
            } catch (const ECorvantaError &error) {
                return TWriteResult::failure(error.message());
            }
            return TWriteResult::success();
        }
        return WritePng(rgb, PrintDefaultDpi, device);
    });
    if (!result.ok()) {
        std::fprintf(stderr, "%s\n", qPrintable(result.message()));
        return 1;
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("ours-%s %dx%d wall=%.3f s peak=%ld KB strips=%d\n", argv[1], width, height, seconds, usage.ru_maxrss,
        strips.paintedStrips());
    return 0;
}

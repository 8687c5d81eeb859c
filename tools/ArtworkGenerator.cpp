// corvanta-artwork: draws the program's pictures (wreaths, About banner, program and command icons) and
// writes them into a resources folder. Every run gives the same files, so the output is kept in the sources.
//
// Usage: corvanta-artwork <resources-folder> [--sheet <preview.png>]

#include "artwork/IconPainter.h"
#include "composition/WreathArtwork.h"
#include "composition/WreathLooks.h"
#include "model/AtomicFile.h"

#include <QBuffer>
#include <QDir>
#include <QGuiApplication>
#include <QImageWriter>
#include <QPainter>
#include <QTextStream>

#include <cstdio>

namespace {

constexpr int kJpegQuality = 92;

QTextStream &err()
{
    static QTextStream stream(stderr);
    return stream;
}

// Encodes in memory and commits through QSaveFile, so a failed run never leaves a truncated picture behind.
bool writeImage(const QImage &image, const QString &path, const char *format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    if (qstrcmp(format, "jpg") == 0) {
        writer.setQuality(kJpegQuality);
        writer.setOptimizedWrite(true);
    }
    if (!writer.write(image)) {
        err() << "cannot encode " << path << ": " << writer.errorString() << Qt::endl;
        return false;
    }
    const Result<> written = WriteBytesAtomically(path, bytes);
    if (!written) {
        err() << written.message() << Qt::endl;
        return false;
    }
    return true;
}

struct Output
{
    QString file;
    QImage image;
    const char *format;
};

QVector<Output> renderAll()
{
    QVector<Output> out;
    for (const WreathLook &look : WreathLooks) {
        const QImage drawing = WreathArtwork::renderWreath(look.drawing);
        out.append(
            {QString::fromLatin1(look.picture), look.whiteOnBlack ? WreathArtwork::negative(drawing) : drawing, "jpg"});
    }
    out.append({QStringLiteral("about-banner.jpg"), WreathArtwork::renderBanner(), "jpg"});
    out.append({QStringLiteral("corvanta.png"), IconPainter::renderProgramIcon(32), "png"});
    out.append({QStringLiteral("corvanta@2x.png"), IconPainter::renderProgramIcon(64), "png"});
    for (const QString &name : IconPainter::names()) {
        out.append({QStringLiteral("icons/%1.png").arg(name), IconPainter::render(name, 16), "png"});
        out.append({QStringLiteral("icons/%1@2x.png").arg(name), IconPainter::render(name, 32), "png"});
    }
    return out;
}

// One picture with everything laid out on grey, for looking the artwork over; not part of the product.
QImage contactSheet(const QVector<Output> &outputs)
{
    // The wreaths two to a row, then the banner and the icons.
    const int top = (WreathLookCount + 1) / 2 * 460 + 10;
    QImage sheet(1640 + 260, top + 250, QImage::Format_RGB32);
    sheet.fill(QColor(0x80, 0x80, 0x80));
    QPainter p(&sheet);
    for (int i = 0; i < WreathLookCount; ++i)
        p.drawImage(QPoint(10 + i % 2 * 820, 10 + i / 2 * 460), outputs[i].image);
    p.drawImage(QPoint(10, top), outputs[WreathLookCount].image);
    // Icons enlarged without smoothing, then at their own size on light and dark ground.
    int x = 260;
    for (int i = WreathLookCount + 1; i < outputs.size(); ++i) {
        const QImage &icon = outputs[i].image;
        const int cell = icon.width() * (icon.width() <= 16 ? 4 : 2);
        p.fillRect(QRect(x, top, 64, 64), Qt::white);
        p.drawImage(QRect(x + (64 - cell) / 2, top + (64 - cell) / 2, cell, cell), icon);
        p.fillRect(QRect(x, top + 70, 64, 80), Qt::white);
        p.drawImage(QPoint(x + (64 - icon.width()) / 2, top + 74), icon);
        p.fillRect(QRect(x, top + 156, 64, 80), QColor(0x30, 0x30, 0x30));
        p.drawImage(QPoint(x + (64 - icon.width()) / 2, top + 160), icon);
        x += 68;
    }
    p.end();
    return sheet;
}

} // namespace

int main(int argc, char *argv[])
{
    // The banner sets text, which needs a font database but no screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);

    const QStringList args = QCoreApplication::arguments().mid(1);
    if (args.isEmpty() || args.first().startsWith(QLatin1Char('-'))) {
        err() << "usage: corvanta-artwork <resources-folder> [--sheet <preview.png>]" << Qt::endl;
        return 2;
    }
    const QDir folder(args.first());
    QString sheetPath;
    if (args.size() == 3 && args[1] == QLatin1String("--sheet"))
        sheetPath = args[2];

    if (!folder.mkpath(QStringLiteral("icons"))) {
        err() << "cannot create " << folder.filePath(QStringLiteral("icons")) << Qt::endl;
        return 1;
    }
    const QVector<Output> outputs = renderAll();
    for (const Output &o : outputs) {
        if (!writeImage(o.image, folder.filePath(o.file), o.format))
            return 1;
    }
    if (!sheetPath.isEmpty() && !writeImage(contactSheet(outputs), sheetPath, "png"))
        return 1;
    return 0;
}

// corvanta-desktop-icons: draws the program's icon and the project file's icon into a hicolor icon theme tree,
// as PNG at the theme's usual sizes and as SVG, with the same painter the program's own icons come from.
//
// Usage: corvanta-desktop-icons <folder> <program-icon-name> <project-icon-name>
// writes <folder>/hicolor/<N>x<N>/apps/<program-icon-name>.png, .../scalable/apps/<program-icon-name>.svg,
// and the same under mimetypes/ for <project-icon-name>.

#include "artwork/IconPainter.h"
#include "model/AtomicFile.h"

#include <QBuffer>
#include <QDir>
#include <QGuiApplication>
#include <QPainter>
#include <QRegularExpression>
#include <QSvgGenerator>
#include <QTextStream>

namespace {

constexpr int kSizes[] = {16, 32, 48, 64, 128, 256};
constexpr int kGrid = 32; // the painter's drawing square

QTextStream &err()
{
    static QTextStream stream(stderr);
    return stream;
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    if (!QDir().mkpath(QFileInfo(path).absolutePath())) {
        err() << "cannot create the folder of " << path << Qt::endl;
        return false;
    }
    const Result<> written = WriteBytesAtomically(path, bytes);
    if (!written) {
        err() << written.message() << Qt::endl;
        return false;
    }
    return true;
}

QByteArray png(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "png");
    return bytes;
}

QByteArray svg(void (*paint)(QPainter &), const QString &title)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    QSvgGenerator generator;
    generator.setOutputDevice(&buffer);
    generator.setSize(QSize(kGrid, kGrid));
    generator.setViewBox(QRect(0, 0, kGrid, kGrid));
    generator.setTitle(title);
    QPainter painter(&generator);
    painter.setRenderHint(QPainter::Antialiasing, true);
    paint(painter);
    painter.end();
    // The generator gives the size in millimetres at its resolution; an icon is measured in pixels.
    static const QRegularExpression millimetres(QStringLiteral("width=\"[0-9.]+mm\" height=\"[0-9.]+mm\""));
    return QString::fromUtf8(bytes)
        .replace(millimetres, QStringLiteral("width=\"%1\" height=\"%1\"").arg(kGrid))
        .toUtf8();
}

bool writeIcon(const QDir &theme, const QString &context, const QString &name, QImage (*render)(int),
    void (*paint)(QPainter &), const QString &title)
{
    for (int size : kSizes) {
        const QString path = theme.filePath(QStringLiteral("%1x%1/%2/%3.png").arg(size).arg(context, name));
        const QImage image = render(size);
        if (image.isNull() || !writeFile(path, png(image)))
            return false;
    }
    return writeFile(theme.filePath(QStringLiteral("scalable/%1/%2.svg").arg(context, name)), svg(paint, title));
}

// Qt's remarks about the build machine (no runtime folder) are noise in a build log; its errors get through.
void qtMessage(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (type == QtCriticalMsg || type == QtFatalMsg)
        err() << message << Qt::endl;
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qInstallMessageHandler(qtMessage);
    QGuiApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments().mid(1);
    if (args.size() != 3) {
        err() << "usage: corvanta-desktop-icons <folder> <program-icon-name> <project-icon-name>" << Qt::endl;
        return 2;
    }
    const QDir theme(QDir(args[0]).filePath(QStringLiteral("hicolor")));
    if (!writeIcon(theme, QStringLiteral("apps"), args[1], IconPainter::renderProgramIcon,
            IconPainter::paintProgramIcon, QStringLiteral("Corvanta"))
        || !writeIcon(theme, QStringLiteral("mimetypes"), args[2], IconPainter::renderProjectIcon,
            IconPainter::paintProjectIcon, QStringLiteral("Corvanta project")))
        return 1;
    return 0;
}

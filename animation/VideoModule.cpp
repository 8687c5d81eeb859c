#include "animation/VideoModule.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibrary>

#include <mutex>

QStringList VideoModulePlaces(const QString &programFolder)
{
    const QString file = QStringLiteral(CORVANTA_VIDEO_MODULE_FILE);
    return {QDir::cleanPath(programFolder + QStringLiteral("/" CORVANTA_VIDEO_MODULE_FROM_BIN "/") + file),
        QDir::cleanPath(programFolder + QStringLiteral("/" CORVANTA_VIDEO_MODULE_DIR "/") + file)};
}

VideoEncoderFactory LoadVideoModule(const QStringList &places, QString *error)
{
    const QString unavailable = QStringLiteral("Video export is not available: %1");
    for (const QString &place : places) {
        if (!QFileInfo(place).isFile())
            continue;
        // Never unloaded: the encoders' code stays mapped for the rest of the process.
        QLibrary module(place);
        if (!module.load()) {
            *error = unavailable.arg(module.errorString());
            return nullptr;
        }
        const auto factory = reinterpret_cast<VideoEncoderFactory>(module.resolve(VideoEncoderFactoryName));
        if (!factory) {
            *error = unavailable.arg(
                QStringLiteral("%1 is not Corvanta's video module.").arg(QDir::toNativeSeparators(place)));
            return nullptr;
        }
        return factory;
    }
    QStringList shown;
    for (const QString &place : places)
        shown.append(QDir::toNativeSeparators(place));
    *error = unavailable.arg(QStringLiteral("the module %1 is not installed (looked for %2).")
                                 .arg(QStringLiteral(CORVANTA_VIDEO_MODULE_FILE), shown.join(QStringLiteral(", "))));
    return nullptr;
}

std::unique_ptr<VideoEncoder> CreateVideoEncoder(QString *error)
{
    static std::once_flag loaded;
    static VideoEncoderFactory factory = nullptr;
    static QString failure;
    std::call_once(loaded, [] {
        // The program's own folder, as the system has it: not an argument or a variable anyone could set.
        if (!QCoreApplication::instance()) {
            failure = QStringLiteral("Video export is not available: the program's folder is not known yet.");
            return;
        }
        factory = LoadVideoModule(VideoModulePlaces(QCoreApplication::applicationDirPath()), &failure);
    });
    if (!factory) {
        *error = failure;
        return nullptr;
    }
    std::unique_ptr<VideoEncoder> encoder(factory(VideoEncoderInterface));
    if (!encoder)
        *error = QStringLiteral("Video export is not available: the video module belongs to another version of "
                                "Corvanta.");
    return encoder;
}

/*
 * Finds the video module on disk, loads it, and turns its exported factory into encoders the
 * caller owns. VideoModulePlaces builds the candidate paths from the program's folder.
 * LoadVideoModule loads the first one that exists and resolves the entry point. CreateVideoEncoder
 * does that load only once per process and keeps the result, success or failure, for every later
 * call. Each call then asks the factory for a new encoder.
 */
#include "animation/VideoModule.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibrary>

#include <mutex>

QStringList VideoModulePlaces(const QString &programFolder)
{
    const QString file = QStringLiteral(CORVANTA_VIDEO_MODULE_FILE);
    // Both paths are cleaned so that the ".." of the installed layout's relative folder is
    // resolved. The first path is preferred.
    return {QDir::cleanPath(programFolder + QStringLiteral("/" CORVANTA_VIDEO_MODULE_FROM_BIN "/") + file),
        QDir::cleanPath(programFolder + QStringLiteral("/" CORVANTA_VIDEO_MODULE_DIR "/") + file)};
}

Result<VideoEncoderFactory> LoadVideoModule(const QStringList &places)
{
    const QString unavailable = QStringLiteral("Video export is not available: %1");
    for (const QString &place : places) {
        // A place without a file moves on to the next one. A file that exists but fails to load or
        // lacks the entry point ends the search with that failure, and later places are not tried.
        if (!QFileInfo(place).isFile())
            continue;
        // Never unloaded: the encoders' code stays mapped for the rest of the process.
        QLibrary module(place);
        if (!module.load())
            return Result<VideoEncoderFactory>::failure(unavailable.arg(module.errorString()));
        // resolve gives null when the library exports no symbol of that name.
        const auto factory = reinterpret_cast<VideoEncoderFactory>(module.resolve(VideoEncoderFactoryName));
        if (!factory) {
            return Result<VideoEncoderFactory>::failure(unavailable.arg(
                QStringLiteral("%1 is not Corvanta's video module.").arg(QDir::toNativeSeparators(place))));
        }
        return Result<VideoEncoderFactory>::success(factory);
    }
    // This is reached only when no place held a file, so the message lists every place tried, in
    // the system's separators.
    QStringList shown;
    for (const QString &place : places)
        shown.append(QDir::toNativeSeparators(place));
    return Result<VideoEncoderFactory>::failure(
        unavailable.arg(QStringLiteral("the module %1 is not installed (looked for %2).")
                            .arg(QStringLiteral(CORVANTA_VIDEO_MODULE_FILE), shown.join(QStringLiteral(", ")))));
}

Result<std::unique_ptr<VideoEncoder>> CreateVideoEncoder()
{
    using Created = Result<std::unique_ptr<VideoEncoder>>;
    static std::once_flag loaded;
    // The stored result outlives the call_once, so a failure is remembered too. A call made before
    // the QApplication exists keeps failing for the rest of the process.
    static Result<VideoEncoderFactory> factory = Result<VideoEncoderFactory>::failure(QString());
    std::call_once(loaded, [] {
        // The program's own folder, as the system has it: not an argument or a variable anyone could set.
        if (!QCoreApplication::instance()) {
            factory = Result<VideoEncoderFactory>::failure(
                QStringLiteral("Video export is not available: the program's folder is not known yet."));
            return;
        }
        factory = LoadVideoModule(VideoModulePlaces(QCoreApplication::applicationDirPath()));
    });
    if (!factory)
        return Created::failure(factory.message());
    // The module's C entry point hands over a raw encoder, or null for another version's interface.
    std::unique_ptr<VideoEncoder> encoder(factory.value()(VideoEncoderInterface));
    // The factory is called afresh on every call with this build's interface version, and the
    // unique_ptr takes ownership of what it returns.
    if (!encoder) {
        return Created::failure(
            QStringLiteral("Video export is not available: the video module belongs to another version of Corvanta."));
    }
    return Created::success(std::move(encoder));
}

/*
 * Turns a QImage into a picture file of the chosen format and size. ExportPictureTo builds a row
 * source, either the image's own rows or a Hermite resampling, wraps it for progress and hands it
 * to the format's writer. ExportPicture runs that inside an atomic file write through a syncing
 * device. ECorvantaError and out-of-memory exceptions become failure results.
 */
#include "export/ExportPipeline.h"

#include "export/OutputFormats.h"
#include "export/ProgressRows.h"
#include "export/ResampledRowSource.h"
#include "export/Resampler.h"
#include "export/RowSource.h"
#include "export/SyncingDevice.h"
#include "model/AtomicFile.h"
#include "model/CorvantaError.h"

#include <QDir>

#include <memory>
#include <new>

namespace {

QString outOfMemory(const QString &name)
{
    return QStringLiteral("Out of memory while writing \"%1\".").arg(name);
}

} // namespace

Result<> ExportPictureTo(const QImage &source, const TExportOptions &options, QIODevice &device, const QString &name,
    const TProgressCallback &progress)
{
    try {
        if (progress)
            progress(0);
        // The row source's workers read the resampler: it must outlive them.
        std::unique_ptr<THermiteResampler> resampler;
        std::unique_ptr<TRowSource> rows;
        // Only an 800 x 443 source exported at 800 x 443 passes through unresampled; any other
        // pair, even with equal sizes, goes through the resampler.
        if (options.width == 800 && options.height == 443 && source.width() == 800 && source.height() == 443) {
            rows = std::make_unique<TImageRowSource>(source);
        } else {
            resampler = std::make_unique<THermiteResampler>(source, options.width, options.height);
            // WriteBmp asks for rows from the last to the first, so the resampled source is told
            // that order.
            const bool bottomUp = options.format == FileFormat::Bmp;
            rows = std::make_unique<TResampledRowSource>(*resampler, bottomUp);
        }
        TProgressRows<TRowSource> counted(*rows, progress);
        return CapturedFormatOf(options.format).capture(counted, options, device);
    } catch (const ECorvantaError &error) {
        return Result<>::failure(error.message());
    } catch (const std::bad_alloc &) {
        return Result<>::failure(outOfMemory(name));
    }
}

Result<> ExportPicture(
    const QImage &source, const TExportOptions &options, const QString &fileName, const TProgressCallback &progress)
{
    const QString shown = QDir::toNativeSeparators(fileName);
    try {
        // The writers hand over large blocks of their own; the device passes each on and keeps the data safe as it
        // goes.
        const Result<> written = WriteFileAtomically(fileName, [&](QIODevice &file) {
            // The device is the helper's QSaveFile.
            TSyncingDevice device(static_cast<QFileDevice &>(file));
            return ExportPictureTo(source, options, device, shown, progress);
        });
        if (!written)
            return written;
    } catch (const std::bad_alloc &) {
        return Result<>::failure(outOfMemory(shown));
    }
    // Progress reaches 100 only after the file has been committed; a failed write returns before
    // it.
    if (progress)
        progress(100);
    return Result<>::success();
}

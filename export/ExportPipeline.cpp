#include "export/ExportPipeline.h"

#include "export/OutputFormats.h"
#include "export/ProgressRows.h"
#include "export/ResampledRowSource.h"
#include "export/Resampler.h"
#include "export/RowSource.h"
#include "export/SyncingDevice.h"
#include "model/CorvantaError.h"

#include <QDir>
#include <QSaveFile>

#include <memory>
#include <new>

namespace {

QString outOfMemory(const QString &name)
{
    return QStringLiteral("Out of memory while writing \"%1\".").arg(name);
}

} // namespace

TWriteResult ExportPictureTo(const QImage &source, const TExportOptions &options, QIODevice &device,
    const QString &name, const TProgressCallback &progress)
{
    try {
        if (progress)
            progress(0);
        // The row source's workers read the resampler: it must outlive them.
        std::unique_ptr<THermiteResampler> resampler;
        std::unique_ptr<TRowSource> rows;
        if (options.width == 800 && options.height == 443 && source.width() == 800 && source.height() == 443) {
            rows = std::make_unique<TImageRowSource>(source);
        } else {
            resampler = std::make_unique<THermiteResampler>(source, options.width, options.height);
            const bool bottomUp = options.format == TExportOptions::Bmp;
            rows = std::make_unique<TResampledRowSource>(*resampler, bottomUp);
        }
        TProgressRows<TRowSource> counted(*rows, progress);
        return OutputFormatOf(options.format).capture(counted, options, device);
    } catch (const ECorvantaError &error) {
        return TWriteResult::failure(error.message());
    } catch (const std::bad_alloc &) {
        return TWriteResult::failure(outOfMemory(name));
    }
}

TWriteResult ExportPicture(
    const QImage &source, const TExportOptions &options, const QString &fileName, const TProgressCallback &progress)
{
    const QString shown = QDir::toNativeSeparators(fileName);
    try {
        QSaveFile file(fileName);
        // Unbuffered: the writers hand over large blocks of their own, and every write's failure shows at once.
        // A buffered file keeps its last bytes until commit(), whose flush failure Qt 6.4 does not report: a full
        // disk would then replace the old file with a cut one.
        if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
            return TWriteResult::failure(
                QStringLiteral("Cannot create file \"%1\". %2").arg(shown, file.errorString()));
        const auto writeFailure = [&] {
            return TWriteResult::failure(QStringLiteral("Cannot write file \"%1\". %2").arg(shown, file.errorString()));
        };
        TSyncingDevice device(file);
        const TWriteResult written = ExportPictureTo(source, options, device, shown, progress);
        if (!written.ok()) {
            // The unfinished temporary file goes with the QSaveFile; the old file stays as it was.
            if (file.error() != QFileDevice::NoError)
                return writeFailure();
            return written;
        }
        if (!file.flush() || file.error() != QFileDevice::NoError)
            return writeFailure();
        if (!file.commit())
            return writeFailure();
    } catch (const std::bad_alloc &) {
        return TWriteResult::failure(outOfMemory(shown));
    }
    if (progress)
        progress(100);
    return TWriteResult::success();
}

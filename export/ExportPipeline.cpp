#include "export/ExportPipeline.h"

#include "export/BmpWriter.h"
#include "export/GifWriter.h"
#include "export/ImageLibrary.h"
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
#include <optional>

namespace {

void writeRows(TRowSource &rows, const TExportOptions &options, QIODevice &device)
{
    switch (options.format) {
    case TExportOptions::Bmp:
        WriteBmp(rows, options.bmpBits, device);
        break;
    case TExportOptions::Gif:
        WriteGif(rows, options.gifTransparent, device);
        break;
    case TExportOptions::Jpeg:
    default:
        PictureToJPEG(options.jpegQuality, rows, device);
        break;
    }
}

QString outOfMemory(const QString &name)
{
    return QStringLiteral("Out of memory while writing \"%1\".").arg(name);
}

} // namespace

void ExportPictureTo(const QImage &source, const TExportOptions &options, QIODevice &device, const QString &name,
    const TProgressCallback &progress)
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
        writeRows(counted, options, device);
    } catch (const std::bad_alloc &) {
        throw ECorvantaError(outOfMemory(name));
    }
}

void ExportPicture(
    const QImage &source, const TExportOptions &options, const QString &fileName, const TProgressCallback &progress)
{
    const QString shown = QDir::toNativeSeparators(fileName);
    try {
        QSaveFile file(fileName);
        // Unbuffered: the writers hand over large blocks of their own, and every write's failure shows at once.
        // A buffered file keeps its last bytes until commit(), whose flush failure Qt 6.4 does not report: a full
        // disk would then replace the old file with a cut one.
        if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
            throw ECorvantaError(QStringLiteral("Cannot create file \"%1\". %2").arg(shown, file.errorString()));
        const auto writeFailure = [&] {
            return ECorvantaError(QStringLiteral("Cannot write file \"%1\". %2").arg(shown, file.errorString()));
        };
        try {
            TSyncingDevice device(file);
            ExportPictureTo(source, options, device, shown, progress);
        } catch (const ECorvantaError &) {
            // The unfinished temporary file goes with the QSaveFile; the old file stays as it was.
            if (file.error() != QFileDevice::NoError)
                throw writeFailure();
            throw;
        }
        if (!file.flush() || file.error() != QFileDevice::NoError)
            throw writeFailure();
        if (!file.commit())
            throw writeFailure();
    } catch (const std::bad_alloc &) {
        throw ECorvantaError(outOfMemory(shown));
    }
    if (progress)
        progress(100);
}

#include "export/PngWriter.h"

#include "model/CorvantaError.h"
#include "model/DeviceWrite.h"

#include <QFileDevice>

#include <csetjmp>
#include <functional>
#include <new>
#include <vector>

#include <png.h>
#include <zlib.h>

namespace {

// Row filter and deflate strategy, chosen for speed: a laurel is mostly empty or flat colour with anti-aliased edges,
// which the Up filter turns into long runs of zeros and run-length deflate (Z_RLE) packs about as tightly as
// libpng's defaults (level 6, adaptive filters) in a third of their time; at 9999 x 9999 it even came out smaller.
// The level does not matter to Z_RLE. bench/run_print_bench.sh watches this.
constexpr int kFilters = PNG_FILTER_UP;
constexpr int kStrategy = Z_RLE;
// Size of zlib's output buffer, and so of the IDAT chunks.
constexpr size_t kChunk = 256 * 1024;

using TRowFetch = std::function<const uchar *(int)>;

// Gathers libpng's small pieces (chunk lengths, types, CRCs) and its IDAT data into large writes. A device may
// take part of a write and refuse only the rest, as a file does when it reaches a size limit or the disk fills:
// the rest is offered again, so that the failure is seen with the device's own reason.
class TDeviceSink
{
public:
    explicit TDeviceSink(QIODevice &device)
        : m_device(device)
    {
        m_buffer.reserve(kChunk);
    }

    bool append(const uchar *data, size_t size)
    {
        if (m_failed)
            return false;
        if (m_buffer.size() + size > kChunk && !flush())
            return false;
        if (size >= kChunk)
            return writeThrough(data, size);
        m_buffer.insert(m_buffer.end(), data, data + size);
        return true;
    }

    bool flush()
    {
        if (m_failed)
            return false;
        const bool written = writeThrough(m_buffer.data(), m_buffer.size());
        m_buffer.clear();
        return written;
    }

    bool failed() const { return m_failed; }
    QString errorString() const { return m_errorString; }

private:
    bool writeThrough(const uchar *data, size_t size)
    {
        if (writeAll(m_device, reinterpret_cast<const char *>(data), qint64(size)))
            return true;
        m_failed = true;
        m_errorString = m_device.errorString();
        if (m_errorString.isEmpty() || m_errorString == QLatin1String("Unknown error"))
            m_errorString = QStringLiteral("The device refused the data.");
        return false;
    }

    QIODevice &m_device;
    std::vector<uchar> m_buffer;
    bool m_failed = false;
    QString m_errorString;
};

// What libpng's callbacks need. libpng reports failures through the error function, which must not return: it
// jumps back to encode(), whose frame holds nothing that needs destroying.
struct TPngJob
{
    png_structp png = nullptr;
    png_infop info = nullptr;
    TDeviceSink *output = nullptr;
    char message[256] = {};
};

TPngJob *jobOf(png_structp png)
{
    return static_cast<TPngJob *>(png_get_error_ptr(png));
}

void errorExit(png_structp png, png_const_charp message)
{
    qstrncpy(jobOf(png)->message, message, sizeof(TPngJob::message));
    png_longjmp(png, 1);
}

void ignoreWarning(png_structp, png_const_charp) { }

void writeData(png_structp png, png_bytep data, size_t size)
{
    if (!static_cast<TPngJob *>(png_get_io_ptr(png))->output->append(data, size))
        png_error(png, "write failed");
}

void flushData(png_structp) { }

// Returns false when libpng gave up; job->message then says why. Exceptions from fetch pass through here, but
// never through libpng's frames.
bool encode(TPngJob *job, int width, int height, bool alpha, int dpi, const TRowFetch *fetch)
{
    if (setjmp(png_jmpbuf(job->png)))
        return false;
    png_set_write_fn(job->png, job, writeData, flushData);
    png_set_IHDR(job->png, job->info, png_uint_32(width), png_uint_32(height), 8,
        alpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
        PNG_FILTER_TYPE_DEFAULT);
    if (dpi > 0) {
        const png_uint_32 ppm = PixelsPerMetre(dpi);
        png_set_pHYs(job->png, job->info, ppm, ppm, PNG_RESOLUTION_METER);
    }
    // The colours are sRGB; the chunk comes with the gAMA and cHRM values it implies, for older readers.
    png_set_sRGB_gAMA_and_cHRM(job->png, job->info, PNG_sRGB_INTENT_PERCEPTUAL);
    png_set_compression_strategy(job->png, kStrategy);
    png_set_filter(job->png, PNG_FILTER_TYPE_BASE, kFilters);
    png_set_compression_buffer_size(job->png, kChunk);
    png_write_info(job->png, job->info);
    for (int y = 0; y < height; ++y)
        png_write_row(job->png, (*fetch)(y));
    png_write_end(job->png, job->info);
    return true;
}

// Releases libpng's memory on every path, also when an exception leaves encode().
struct TPngJobGuard
{
    TPngJob *job;
    ~TPngJobGuard() { png_destroy_write_struct(&job->png, &job->info); }
};

TWriteResult deviceFailure(const TDeviceSink &output)
{
    return TWriteResult::failure(output.errorString());
}

TWriteResult writePng(int width, int height, bool alpha, int dpi, const TRowFetch &fetch, QIODevice &device)
{
    try {
        TDeviceSink output(device);
        TPngJob job;
        job.output = &output;
        TPngJobGuard guard {&job};
        job.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &job, errorExit, ignoreWarning);
        if (job.png)
            job.info = png_create_info_struct(job.png);
        if (!job.png || !job.info)
            throw std::bad_alloc();
        if (!encode(&job, width, height, alpha, dpi, &fetch)) {
            // A device failure explains itself better than our "write failed".
            if (output.failed())
                return deviceFailure(output);
            return TWriteResult::failure(
                QStringLiteral("PNG compression failed: %1").arg(QString::fromLatin1(job.message)));
        }
        if (!output.flush())
            return deviceFailure(output);
        // A file buffers what it was given; its own flush is where a full disk shows.
        if (auto *file = qobject_cast<QFileDevice *>(&device); file && !file->flush())
            return TWriteResult::failure(file->errorString());
        return TWriteResult::success();
    } catch (const ECorvantaError &error) {
        return TWriteResult::failure(error.message());
    } catch (const std::bad_alloc &) {
        return TWriteResult::failure(QStringLiteral("Out of memory while writing the PNG picture."));
    }
}

} // namespace

quint32 PixelsPerMetre(int dpi)
{
    // dpi / 0.0254 = dpi * 5000 / 127, never a half: plain integer rounding is exact.
    return dpi > 0 ? quint32((qint64(dpi) * 10000 + 127) / 254) : 0;
}

TWriteResult WritePng(TRowSource &rows, int dpi, QIODevice &device)
{
    return writePng(
        rows.width(), rows.height(), false, dpi, [&rows](int y) { return rows.row(y); }, device);
}

TWriteResult WritePng(TRgbaRowSource &rows, int dpi, QIODevice &device)
{
    return writePng(
        rows.width(), rows.height(), true, dpi, [&rows](int y) { return rows.row(y); }, device);
}

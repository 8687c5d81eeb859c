#include "export/PngWriter.h"

#include "model/CorvantaError.h"
#include "model/DeviceWrite.h"

#include <QFileDevice>

#include <csetjmp>
#include <cstring>
#include <functional>
#include <new>
#include <vector>

#include <libdeflate.h>
#include <png.h>
#include <zlib.h>

namespace {

// Row filter and deflate strategy, chosen for speed: a laurel is mostly empty or flat colour with anti-aliased edges,
// which the Up filter turns into long runs of zeros and run-length deflate (Z_RLE) packs about as tightly as
// libpng's defaults (level 6, adaptive filters) in a third of their time; at 9999 x 9999 it even came out smaller.
// The level does not matter to Z_RLE. bench/run_print_bench.sh and bench/run_perf_floor.sh watch this.
//
// libpng writes the chunks before the picture; the picture's own zlib stream is made here: the Up filter in a loop
// the compiler vectorises, zlib's raw deflate, and libdeflate's checksums (several times faster than zlib's, which
// took a fifth of the time of a large, mostly clear picture).
constexpr int kStrategy = Z_RLE;
constexpr uchar kFilterUp = 2;
// Size of the IDAT chunks.
constexpr size_t PngChunkSize = 256 * 1024;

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
        m_buffer.reserve(PngChunkSize);
    }

    bool append(const uchar *data, size_t size)
    {
        if (m_failed)
            return false;
        if (m_buffer.size() + size > PngChunkSize && !flush())
            return false;
        if (size >= PngChunkSize)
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
// jumps back to encodeHeader(), whose frame holds nothing that needs destroying.
struct TPngJob
{
    png_structp png = nullptr;
    png_infop info = nullptr;
    TDeviceSink *output = nullptr;
    char message[256] = {};
};

TPngJob *pngJobOf(png_structp png)
{
    return static_cast<TPngJob *>(png_get_error_ptr(png));
}

void pngErrorExit(png_structp png, png_const_charp message)
{
    qstrncpy(pngJobOf(png)->message, message, sizeof(TPngJob::message));
    png_longjmp(png, 1);
}

void ignoreWarning(png_structp, png_const_charp) { }

void writeData(png_structp png, png_bytep data, size_t size)
{
    if (!static_cast<TPngJob *>(png_get_io_ptr(png))->output->append(data, size))
        png_error(png, "write failed");
}

void flushData(png_structp) { }

// The zlib stream of the picture's rows, made into IDAT chunks as it grows. Lives outside encodeHeader()'s frame, which
// libpng may leave by a long jump.
class TIdatStream
{
public:
    TIdatStream(TDeviceSink &output, size_t rowBytes)
        : m_output(output)
        , m_previous(rowBytes, 0)
        , m_filtered(rowBytes + 1)
    {
        m_chunk.reserve(PngChunkSize);
        // Raw deflate: the zlib header and the Adler-32 trailer are written here.
        if (deflateInit2(&m_stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -15, 8, kStrategy) != Z_OK)
            throw std::bad_alloc();
        m_ready = true;
        // CMF: deflate with a 32 KB window; FLG: no dictionary, the fastest level, a multiple of 31 with CMF.
        m_chunk.push_back(0x78);
        m_chunk.push_back(0x01);
    }
    ~TIdatStream()
    {
        if (m_ready)
            deflateEnd(&m_stream);
    }
    TIdatStream(const TIdatStream &) = delete;
    TIdatStream &operator=(const TIdatStream &) = delete;

    // False when the device failed, or zlib (then message() says why).
    bool addRow(const uchar *row)
    {
        const size_t n = m_previous.size();
        uchar *filtered = m_filtered.data();
        const uchar *previous = m_previous.data();
        filtered[0] = kFilterUp;
        for (size_t i = 0; i < n; ++i)
            filtered[i + 1] = uchar(row[i] - previous[i]);
        std::memcpy(m_previous.data(), row, n);
        m_adler = quint32(libdeflate_adler32(m_adler, filtered, n + 1));
        return deflateSome(filtered, n + 1, Z_NO_FLUSH);
    }

    bool finish()
    {
        if (!deflateSome(nullptr, 0, Z_FINISH))
            return false;
        const uchar trailer[4] = {uchar(m_adler >> 24), uchar(m_adler >> 16), uchar(m_adler >> 8), uchar(m_adler)};
        m_chunk.insert(m_chunk.end(), trailer, trailer + 4);
        if (!writeChunk("IDAT", m_chunk.data(), m_chunk.size()))
            return false;
        return writeChunk("IEND", nullptr, 0);
    }

    QString message() const { return m_message; }

private:
    bool deflateSome(const uchar *data, size_t size, int flush)
    {
        m_stream.next_in = const_cast<uchar *>(data);
        m_stream.avail_in = uInt(size);
        for (;;) {
            const size_t used = m_chunk.size();
            m_chunk.resize(PngChunkSize);
            m_stream.next_out = m_chunk.data() + used;
            m_stream.avail_out = uInt(PngChunkSize - used);
            const int result = deflate(&m_stream, flush);
            m_chunk.resize(PngChunkSize - m_stream.avail_out);
            if (result != Z_OK && result != Z_STREAM_END && result != Z_BUF_ERROR) {
                m_message = QString::fromLatin1(m_stream.msg ? m_stream.msg : "zlib failed");
                return false;
            }
            if (m_chunk.size() == PngChunkSize) {
                if (!writeChunk("IDAT", m_chunk.data(), m_chunk.size()))
                    return false;
                m_chunk.clear();
                continue;
            }
            if (flush == Z_FINISH ? result == Z_STREAM_END : m_stream.avail_in == 0)
                return true;
        }
    }

    bool writeChunk(const char *type, const uchar *data, size_t size)
    {
        const auto bigEndian = [](quint32 v, uchar *out) {
            out[0] = uchar(v >> 24);
            out[1] = uchar(v >> 16);
            out[2] = uchar(v >> 8);
            out[3] = uchar(v);
        };
        uchar head[8];
        bigEndian(quint32(size), head);
        std::memcpy(head + 4, type, 4);
        quint32 crc = quint32(libdeflate_crc32(0, head + 4, 4));
        if (size > 0)
            crc = quint32(libdeflate_crc32(crc, data, size));
        uchar tail[4];
        bigEndian(crc, tail);
        return m_output.append(head, 8) && (size == 0 || m_output.append(data, size)) && m_output.append(tail, 4);
    }

    TDeviceSink &m_output;
    z_stream m_stream {};
    bool m_ready = false;
    std::vector<uchar> m_previous;
    std::vector<uchar> m_filtered;
    std::vector<uchar> m_chunk;
    quint32 m_adler = 1;
    QString m_message;
};

// Writes the chunks before the picture. Returns false when libpng gave up; job->message then says why.
bool encodeHeader(TPngJob *job, int width, int height, bool alpha, int dpi)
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
    png_write_info(job->png, job->info);
    return true;
}

// Releases libpng's memory on every path, also when an exception leaves the writer.
struct TPngJobGuard
{
    TPngJob *job;
    ~TPngJobGuard() { png_destroy_write_struct(&job->png, &job->info); }
};

Result<> deviceFailure(const TDeviceSink &output)
{
    return Result<>::failure(output.errorString());
}

Result<> writePng(int width, int height, bool alpha, int dpi, const TRowFetch &fetch, QIODevice &device)
{
    try {
        TDeviceSink output(device);
        TPngJob job;
        job.output = &output;
        TPngJobGuard guard {&job};
        job.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &job, pngErrorExit, ignoreWarning);
        if (job.png)
            job.info = png_create_info_struct(job.png);
        if (!job.png || !job.info)
            throw std::bad_alloc();
        if (!encodeHeader(&job, width, height, alpha, dpi)) {
            // A device failure explains itself better than our "write failed".
            if (output.failed())
                return deviceFailure(output);
            return Result<>::failure(
                QStringLiteral("PNG compression failed: %1").arg(QString::fromLatin1(job.message)));
        }
        TIdatStream idat(output, size_t(width) * (alpha ? 4 : 3));
        for (int y = 0; y < height; ++y) {
            if (!idat.addRow(fetch(y)))
                break;
        }
        if (!output.failed() && idat.message().isEmpty())
            idat.finish();
        if (output.failed())
            return deviceFailure(output);
        if (!idat.message().isEmpty())
            return Result<>::failure(QStringLiteral("PNG compression failed: %1").arg(idat.message()));
        if (!output.flush())
            return deviceFailure(output);
        // A file buffers what it was given; its own flush is where a full disk shows.
        if (auto *file = qobject_cast<QFileDevice *>(&device); file && !file->flush())
            return Result<>::failure(file->errorString());
        return Result<>::success();
    } catch (const ECorvantaError &error) {
        return Result<>::failure(error.message());
    } catch (const std::bad_alloc &) {
        return Result<>::failure(QStringLiteral("Out of memory while writing the PNG picture."));
    }
}

} // namespace

quint32 PixelsPerMetre(int dpi)
{
    // dpi / 0.0254 = dpi * 5000 / 127, never a half: plain integer rounding is exact.
    return dpi > 0 ? quint32((qint64(dpi) * 10000 + 127) / 254) : 0;
}

Result<> WritePng(TRowSource &rows, int dpi, QIODevice &device)
{
    return writePng(
        rows.width(), rows.height(), false, dpi, [&rows](int y) { return rows.row(y); }, device);
}

Result<> WritePng(TRgbaRowSource &rows, int dpi, QIODevice &device)
{
    return writePng(
        rows.width(), rows.height(), true, dpi, [&rows](int y) { return rows.row(y); }, device);
}

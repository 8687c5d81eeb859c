/*
 * Compresses rows to baseline JPEG with libjpeg and sends the output through a TOutputBuffer.
 * PictureToJPEG builds a heap-held TJpegJob that libjpeg's callbacks reach through client_data.
 * The destination callbacks pass each 64 KB chunk to the buffer, and libjpeg errors longjmp back
 * to compress(). TJpegJobGuard releases libjpeg's state however compress() is left.
 */
#include "export/ImageLibrary.h"

#include "export/OutputBuffer.h"
#include "model/CorvantaError.h"

#include <QBuffer>

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include <jerror.h>
#include <jpeglib.h>

namespace {

constexpr size_t kChunk = 64 * 1024;

// Everything libjpeg's callbacks need. libjpeg reports failures through error_exit, which must not return;
// it jumps back to compress(), whose frame holds nothing that needs destroying.
struct TJpegJob
{
    jpeg_compress_struct info;
    jpeg_error_mgr errorManager;
    jpeg_destination_mgr destination;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
    bool created;
    TOutputBuffer *output;
    JOCTET buffer[kChunk];
};

TJpegJob *jobOf(j_common_ptr info)
{
    return static_cast<TJpegJob *>(info->client_data);
}

void errorExit(j_common_ptr info)
{
    TJpegJob *job = jobOf(info);
    (*info->err->format_message)(info, job->message);
    std::longjmp(job->jump, 1);
}

// Warnings are dropped; libjpeg's default would print them to stderr.
void outputMessage(j_common_ptr) { }

void initDestination(j_compress_ptr info)
{
    TJpegJob *job = jobOf(reinterpret_cast<j_common_ptr>(info));
    info->dest->next_output_byte = job->buffer;
    info->dest->free_in_buffer = kChunk;
}

boolean emptyOutputBuffer(j_compress_ptr info)
{
    TJpegJob *job = jobOf(reinterpret_cast<j_common_ptr>(info));
    // libjpeg calls this only when the buffer is full, so the whole chunk is written, whatever
    // free_in_buffer says. A failed append raises a libjpeg write error, which jumps back to
    // compress().
    if (!job->output->append(job->buffer, qsizetype(kChunk)))
        ERREXIT(info, JERR_FILE_WRITE);
    info->dest->next_output_byte = job->buffer;
    info->dest->free_in_buffer = kChunk;
    return TRUE;
}

void termDestination(j_compress_ptr info)
{
    TJpegJob *job = jobOf(reinterpret_cast<j_common_ptr>(info));
    // Writes only the filled part: with 1,000 bytes still free, kChunk - 1,000 bytes are appended.
    if (!job->output->append(job->buffer, qsizetype(kChunk - info->dest->free_in_buffer)))
        ERREXIT(info, JERR_FILE_WRITE);
}

// Returns false when libjpeg gave up; job->message then says why. Exceptions from rows pass through here, but
// never through libjpeg's frames.
bool compress(TJpegJob *job, TRowSource *rows, int quality, int dpi, const TJpegTags &tags)
{
    // Returns 0 on the first pass and 1 when errorExit jumps back. created lives in the heap job,
    // so its value survives the jump.
    if (setjmp(job->jump))
        return false;
    jpeg_create_compress(&job->info);
    job->created = true;
    job->info.client_data = job;
    job->info.dest = &job->destination;
    job->info.image_width = JDIMENSION(rows->width());
    job->info.image_height = JDIMENSION(rows->height());
    job->info.input_components = 3;
    job->info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&job->info);
    // TRUE forces baseline-compatible quantisation tables.
    jpeg_set_quality(&job->info, quality, TRUE);
    if (dpi > 0) {
        job->info.density_unit = 1; // dots per inch
        // The JFIF density fields are 16 bits, so dpi is capped at 65535.
        job->info.X_density = UINT16(qMin(dpi, 65535));
        job->info.Y_density = job->info.X_density;
    }
    // Set after jpeg_set_defaults, which would overwrite these factors, and before
    // jpeg_start_compress.
    if (tags.fullChroma) {
        for (int c = 0; c < job->info.num_components; ++c) {
            job->info.comp_info[c].h_samp_factor = 1;
            job->info.comp_info[c].v_samp_factor = 1;
        }
    }
    jpeg_start_compress(&job->info, TRUE);
    // libjpeg accepts the profile only between jpeg_start_compress and the first scanline.
    if (!tags.iccProfile.isEmpty()) {
        jpeg_write_icc_profile(&job->info, reinterpret_cast<const JOCTET *>(tags.iccProfile.constData()),
            unsigned(tags.iccProfile.size()));
    }
    for (int y = 0; y < rows->height(); ++y) {
        // libjpeg's row type is not const; the row is only read.
        JSAMPROW row = const_cast<JSAMPROW>(rows->row(y));
        jpeg_write_scanlines(&job->info, &row, 1);
    }
    jpeg_finish_compress(&job->info);
    return true;
}

// Releases libjpeg's memory on every path, also when an exception leaves compress().
struct TJpegJobGuard
{
    TJpegJob *job;
    ~TJpegJobGuard()
    {
        if (job->created)
            jpeg_destroy_compress(&job->info);
    }
};

} // namespace

int JpegQuality(int quality)
{
    // Widened before negating so that INT_MIN also becomes positive: -50 gives 50, 0 gives 1, and
    // 250 or INT_MIN gives 100.
    const long long q = quality < 0 ? -static_cast<long long>(quality) : quality;
    return q < 1 ? 1 : (q > 100 ? 100 : int(q));
}

Result<> PictureToJPEG(int quality, TRowSource &rows, QIODevice &device, int dpi)
{
    return PictureToJPEG(quality, rows, device, dpi, TJpegTags());
}

Result<> PictureToJPEG(int quality, TRowSource &rows, QIODevice &device, int dpi, const TJpegTags &tags)
{
    TOutputBuffer output(device);
    // On the heap, because the job holds a 64 KB buffer, and the callbacks need its address to
    // stay fixed.
    auto job = std::make_unique<TJpegJob>();
    job->info.err = jpeg_std_error(&job->errorManager);
    job->errorManager.error_exit = errorExit;
    job->errorManager.output_message = outputMessage;
    job->info.client_data = job.get();
    job->destination.init_destination = initDestination;
    job->destination.empty_output_buffer = emptyOutputBuffer;
    job->destination.term_destination = termDestination;
    job->created = false;
    job->output = &output;
    job->message[0] = '\0';

    TJpegJobGuard guard {job.get()};
    if (!compress(job.get(), &rows, JpegQuality(quality), dpi, tags)) {
        // A device failure explains itself better than libjpeg's "Output file write error".
        if (output.failed())
            return output.result();
        return Result<>::failure(
            QStringLiteral("JPEG compression failed: %1").arg(QString::fromLocal8Bit(job->message)));
    }
    // Writes what the buffer still holds; the result then includes any failure of that last write.
    output.flush();
    return output.result();
}

QByteArray PictureToJPEG(int quality, const QImage &image)
{
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    TImageRowSource rows(image);
    // A failed result, from libjpeg or the buffer, yields an empty array rather than partial data.
    if (!PictureToJPEG(quality, rows, buffer))
        return QByteArray();
    return data;
}

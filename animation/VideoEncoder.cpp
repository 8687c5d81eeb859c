#include "animation/VideoEncoder.h"

#include "model/DeviceWrite.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/dict.h>
#include <libavutil/error.h>
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

#include <QThread>
#include <QtGlobal>

#include <algorithm>
#include <array>
#include <cstring>
#include <mutex>
#include <new>

namespace {

// The encoders Debian's libavcodec carries, with the settings each output is made with.
struct Codec
{
    const char *muxer;
    const char *encoder;
    AVPixelFormat pixels;
    bool evenSides;
    // name=value pairs for the encoder's private options
    const char *const *settings;
};

constexpr const char *kProResSettings[] = {"profile", "4", "vendor", "apl0", nullptr};
// Good quality at the speed of a live encoder: a 1080p clip with alpha encodes several times faster than with the
// library's defaults, at a bit rate fit for an editor's timeline.
constexpr const char *kVp9Settings[] = {"deadline", "realtime", "cpu-used", "8", "row-mt", "1", "crf", "24",
    "auto-alt-ref", "0", "lag-in-frames", "0", nullptr};
constexpr const char *kH264Settings[] = {"preset", "veryfast", "crf", "18", nullptr};

Codec codecOf(AnimationOutput output)
{
    switch (output) {
    case AnimationOutput::ProRes:
        return {"mov", "prores_aw", AV_PIX_FMT_YUVA444P10LE, false, kProResSettings};
    case AnimationOutput::Vp9:
        return {"webm", "libvpx-vp9", AV_PIX_FMT_YUVA420P, false, kVp9Settings};
    case AnimationOutput::H264:
    case AnimationOutput::PngSequence:
        break;
    }
    return {"mp4", "libx264", AV_PIX_FMT_YUV420P, true, kH264Settings};
}

// Premultiplied 8-bit ARGB (QImage's ARGB32_Premultiplied) into the planes of a YUVA 4:4:4 10-bit picture: BT.709
// studio range colour, full range alpha. The colour is unpremultiplied in the 10-bit domain rather than through a
// straight 8-bit picture, so that the edges keep what precision the painting gave them; transparent pixels are black.
void premultipliedToYuva444p10(const QImage &picture, int rows, AVFrame *frame)
{
    // Y = 64 + 876 (Kr R + Kg G + Kb B), Cb and Cr = 512 + 896 (B - Y') / 1.8556 and (R - Y') / 1.5748, R G B in 0..1.
    constexpr float Kr = 0.2126f, Kg = 0.7152f, Kb = 0.0722f;
    constexpr float Ys = 876.0f, Cs = 896.0f / 2;
    constexpr float yr = Ys * Kr, yg = Ys * Kg, yb = Ys * Kb;
    constexpr float ur = -Cs * Kr / (1 - Kb), ug = -Cs * Kg / (1 - Kb), ub = Cs;
    constexpr float vr = Cs, vg = -Cs * Kg / (1 - Kr), vb = -Cs * Kb / (1 - Kr);
    static const auto inverse = [] {
        std::array<float, 256> table {};
        for (int a = 1; a < 256; ++a)
            table[size_t(a)] = 1.0f / float(a);
        return table;
    }();
    const int width = picture.width();
    for (int y = 0; y < rows; ++y) {
        const auto *from = reinterpret_cast<const QRgb *>(picture.constScanLine(std::min(y, picture.height() - 1)));
        auto *Y = reinterpret_cast<uint16_t *>(frame->data[0] + qsizetype(y) * frame->linesize[0]);
        auto *U = reinterpret_cast<uint16_t *>(frame->data[1] + qsizetype(y) * frame->linesize[1]);
        auto *V = reinterpret_cast<uint16_t *>(frame->data[2] + qsizetype(y) * frame->linesize[2]);
        auto *A = reinterpret_cast<uint16_t *>(frame->data[3] + qsizetype(y) * frame->linesize[3]);
        for (int x = 0; x < width; ++x) {
            const QRgb p = from[x];
            if (p == 0) {
                // Most of a laurel's picture is clear: black with no alpha, without the arithmetic.
                Y[x] = 64;
                U[x] = 512;
                V[x] = 512;
                A[x] = 0;
                continue;
            }
            const int a = qAlpha(p);
            const float k = inverse[size_t(a)];
            const float r = float(qRed(p)) * k, g = float(qGreen(p)) * k, b = float(qBlue(p)) * k;
            Y[x] = uint16_t(64.5f + yr * r + yg * g + yb * b);
            U[x] = uint16_t(512.5f + ur * r + ug * g + ub * b);
            V[x] = uint16_t(512.5f + vr * r + vg * g + vb * b);
            A[x] = uint16_t((a * 1023 + 127) / 255);
        }
    }
}

QString errorText(int code)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return QString::fromUtf8(text);
}

#if LIBAVFORMAT_VERSION_MAJOR >= 61
using PacketBytes = const uint8_t *;
#else
using PacketBytes = uint8_t *;
#endif

class FfmpegEncoder final : public VideoEncoder
{
public:
    FfmpegEncoder();
    ~FfmpegEncoder() override;
    FfmpegEncoder(const FfmpegEncoder &) = delete;
    FfmpegEncoder &operator=(const FfmpegEncoder &) = delete;

    Result<> open(QIODevice &device, AnimationOutput output, const QSize &size, int fps, bool alpha) override;
    Result<> addFrame(const QImage &frame) override;
    Result<> finish() override;

private:
    struct State;
    std::unique_ptr<State> m;
};

} // namespace

struct FfmpegEncoder::State
{
    QIODevice *device = nullptr;
    QString deviceError;
    QString failure;
    AVFormatContext *format = nullptr;
    AVIOContext *io = nullptr;
    AVCodecContext *codec = nullptr;
    AVStream *stream = nullptr;
    SwsContext *scaler = nullptr;
    // The pictures handed to the encoder, reused once it has let go of them: a fresh picture each frame would cost
    // more in the kernel's page faults than the encoding.
    std::vector<AVFrame *> frames;
    AVPixelFormat codecPixels = AV_PIX_FMT_NONE;
    AVPacket *packet = nullptr;
    QSize size; // of the frames that arrive
    QSize coded; // of the encoded pictures
    bool alpha = false;
    bool headerWritten = false;
    bool finished = false;
    int64_t next = 0;
    std::vector<uchar> padded; // a frame with odd sides, padded for a 4:2:0 codec

    ~State()
    {
        sws_freeContext(scaler);
        for (AVFrame *&frame : frames)
            av_frame_free(&frame);
        av_packet_free(&packet);
        avcodec_free_context(&codec);
        if (format)
            avformat_free_context(format);
        if (io) {
            av_freep(&io->buffer);
            avio_context_free(&io);
        }
    }

    Result<> fail(const QString &message)
    {
        if (failure.isEmpty())
            failure = !deviceError.isEmpty() ? deviceError : message;
        return Result<>::failure(failure);
    }

    static int writePacket(void *opaque, PacketBytes data, int size)
    {
        auto *state = static_cast<State *>(opaque);
        if (!writeAll(*state->device, reinterpret_cast<const char *>(data), size)) {
            if (state->deviceError.isEmpty())
                state->deviceError = state->device->errorString();
            return AVERROR(EIO);
        }
        return size;
    }

    static int64_t seek(void *opaque, int64_t offset, int whence)
    {
        auto *state = static_cast<State *>(opaque);
        QIODevice &device = *state->device;
        switch (whence & ~AVSEEK_FORCE) {
        case AVSEEK_SIZE:
            return device.size();
        case SEEK_SET:
            break;
        case SEEK_CUR:
            offset += device.pos();
            break;
        case SEEK_END:
            offset += device.size();
            break;
        default:
            return AVERROR(EINVAL);
        }
        if (!device.seek(offset))
            return AVERROR(EIO);
        return offset;
    }

    // A picture of the encoder's that it has let go of, or a new one.
    AVFrame *writableFrame()
    {
        for (AVFrame *candidate : frames) {
            if (av_frame_is_writable(candidate))
                return candidate;
        }
        AVFrame *frame = av_frame_alloc();
        if (!frame)
            throw std::bad_alloc();
        frames.push_back(frame);
        frame->format = codecPixels;
        frame->width = coded.width();
        frame->height = coded.height();
        frame->color_range = codec->color_range;
        frame->colorspace = codec->colorspace;
        frame->color_primaries = codec->color_primaries;
        frame->color_trc = codec->color_trc;
        if (av_frame_get_buffer(frame, 0) < 0)
            throw std::bad_alloc();
        return frame;
    }

    // Hands the encoder's packets to the container; frame null drains it.
    Result<> send(const AVFrame *picture)
    {
        int code = avcodec_send_frame(codec, picture);
        if (code < 0)
            return fail(QStringLiteral("The video encoder refused a frame (%1).").arg(errorText(code)));
        for (;;) {
            code = avcodec_receive_packet(codec, packet);
            if (code == AVERROR(EAGAIN) || code == AVERROR_EOF)
                return Result<>::success();
            if (code < 0)
                return fail(QStringLiteral("The video could not be encoded (%1).").arg(errorText(code)));
            av_packet_rescale_ts(packet, codec->time_base, stream->time_base);
            packet->stream_index = stream->index;
            code = av_interleaved_write_frame(format, packet);
            if (code < 0)
                return fail(QStringLiteral("The video could not be written (%1).").arg(errorText(code)));
        }
    }
};

FfmpegEncoder::FfmpegEncoder()
    : m(std::make_unique<State>())
{
}

FfmpegEncoder::~FfmpegEncoder() = default;

Result<> FfmpegEncoder::open(QIODevice &device, AnimationOutput output, const QSize &size, int fps, bool alpha)
{
    // The libraries' own log goes nowhere: every failure comes back in the result, in words.
    static std::once_flag quiet;
    std::call_once(quiet, [] { av_log_set_level(AV_LOG_QUIET); });
    State &s = *m;
    s.device = &device;
    s.size = size;
    s.alpha = alpha;
    const Codec settings = codecOf(output);
    s.coded = settings.evenSides ? QSize((size.width() + 1) & ~1, (size.height() + 1) & ~1) : size;

    const AVCodec *encoder = avcodec_find_encoder_by_name(settings.encoder);
    if (!encoder)
        return s.fail(QStringLiteral("This system's FFmpeg has no %1 encoder.").arg(QLatin1String(settings.encoder)));
    int code = avformat_alloc_output_context2(&s.format, nullptr, settings.muxer, nullptr);
    if (code < 0 || !s.format)
        return s.fail(QStringLiteral("This system's FFmpeg cannot write %1 files.").arg(QLatin1String(settings.muxer)));
    constexpr int BufferSize = 1 << 16;
    auto *buffer = static_cast<unsigned char *>(av_malloc(BufferSize));
    s.io = buffer ? avio_alloc_context(buffer, BufferSize, 1, &s, nullptr, &State::writePacket, &State::seek) : nullptr;
    if (!s.io) {
        av_free(buffer);
        throw std::bad_alloc();
    }
    s.format->pb = s.io;
    s.format->flags |= AVFMT_FLAG_CUSTOM_IO;

    s.codec = avcodec_alloc_context3(encoder);
    s.packet = av_packet_alloc();
    if (!s.codec || !s.packet)
        throw std::bad_alloc();
    s.codec->width = s.coded.width();
    s.codec->height = s.coded.height();
    s.codec->pix_fmt = settings.pixels;
    s.codec->time_base = AVRational {1, fps};
    s.codec->framerate = AVRational {fps, 1};
    s.codec->sample_aspect_ratio = AVRational {1, 1};
    s.codec->gop_size = std::max(1, fps * 2);
    s.codec->color_range = AVCOL_RANGE_MPEG;
    s.codec->colorspace = AVCOL_SPC_BT709;
    s.codec->color_primaries = AVCOL_PRI_BT709;
    s.codec->color_trc = AVCOL_TRC_BT709;
    s.codec->thread_count = std::clamp(QThread::idealThreadCount(), 1, 16);
    if (s.format->oformat->flags & AVFMT_GLOBALHEADER)
        s.codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    AVDictionary *options = nullptr;
    for (const char *const *pair = settings.settings; *pair; pair += 2)
        av_dict_set(&options, pair[0], pair[1], 0);
    code = avcodec_open2(s.codec, encoder, &options);
    av_dict_free(&options);
    if (code < 0)
        return s.fail(QStringLiteral("The %1 encoder could not be started (%2).")
                          .arg(QLatin1String(settings.encoder), errorText(code)));

    s.stream = avformat_new_stream(s.format, nullptr);
    if (!s.stream)
        throw std::bad_alloc();
    s.stream->time_base = s.codec->time_base;
    s.stream->avg_frame_rate = s.codec->framerate;
    code = avcodec_parameters_from_context(s.stream->codecpar, s.codec);
    if (code < 0)
        return s.fail(QStringLiteral("The video stream could not be set up (%1).").arg(errorText(code)));
    if (settings.pixels == AV_PIX_FMT_YUVA420P)
        av_dict_set(&s.stream->metadata, "alpha_mode", "1", 0);
    code = avformat_write_header(s.format, nullptr);
    if (code < 0)
        return s.fail(QStringLiteral("The video file could not be started (%1).").arg(errorText(code)));
    s.headerWritten = true;

    s.codecPixels = settings.pixels;
    // QImage's RGB32 is one 32-bit word a pixel, 0xffRRGGBB.
#if Q_BYTE_ORDER == Q_LITTLE_ENDIAN
    const AVPixelFormat opaque = AV_PIX_FMT_BGR0;
#else
    const AVPixelFormat opaque = AV_PIX_FMT_0RGB;
#endif
    const AVPixelFormat source = alpha ? AV_PIX_FMT_RGBA : opaque;
    s.scaler = sws_getContext(s.coded.width(), s.coded.height(), source, s.coded.width(), s.coded.height(),
        settings.pixels, SWS_BILINEAR | SWS_ACCURATE_RND, nullptr, nullptr, nullptr);
    if (!s.scaler)
        return s.fail(QStringLiteral("The frames cannot be converted for the video."));
    // Full-range RGB in, BT.709 studio range out, as players expect of HD video.
    const int *bt709 = sws_getCoefficients(SWS_CS_ITU709);
    sws_setColorspaceDetails(s.scaler, sws_getCoefficients(SWS_CS_DEFAULT), 1, bt709, 0, 0, 1 << 16, 1 << 16);
    return Result<>::success();
}

Result<> FfmpegEncoder::addFrame(const QImage &picture)
{
    State &s = *m;
    if (!s.failure.isEmpty())
        return Result<>::failure(s.failure);
    if (!s.headerWritten || s.finished)
        return s.fail(QStringLiteral("The video is not open."));
    if (picture.format() == QImage::Format_ARGB32_Premultiplied && s.codecPixels == AV_PIX_FMT_YUVA444P10LE) {
        AVFrame *frame = s.writableFrame();
        premultipliedToYuva444p10(picture, s.coded.height(), frame);
        frame->pts = s.next++;
        return s.send(frame);
    }
    const int pixelBytes = 4;
    const uchar *source = picture.constBits();
    qsizetype stride = picture.bytesPerLine();
    if (s.coded != s.size) {
        // Odd sides: the last column and row once more.
        const qsizetype row = qsizetype(s.coded.width()) * pixelBytes;
        s.padded.resize(size_t(row) * size_t(s.coded.height()));
        for (int y = 0; y < s.coded.height(); ++y) {
            const uchar *from = picture.constScanLine(std::min(y, s.size.height() - 1));
            uchar *to = s.padded.data() + y * row;
            std::memcpy(to, from, size_t(s.size.width()) * pixelBytes);
            if (s.coded.width() > s.size.width())
                std::memcpy(
                    to + s.size.width() * pixelBytes, to + (s.size.width() - 1) * pixelBytes, size_t(pixelBytes));
        }
        source = s.padded.data();
        stride = row;
    }
    AVFrame *frame = s.writableFrame();
    const uint8_t *planes[1] = {source};
    const int strides[1] = {int(stride)};
    sws_scale(s.scaler, planes, strides, 0, s.coded.height(), frame->data, frame->linesize);
    frame->pts = s.next++;
    return s.send(frame);
}

Result<> FfmpegEncoder::finish()
{
    State &s = *m;
    if (!s.failure.isEmpty())
        return Result<>::failure(s.failure);
    if (!s.headerWritten || s.finished)
        return s.fail(QStringLiteral("The video is not open."));
    s.finished = true;
    const Result<> drained = s.send(nullptr);
    if (!drained.ok())
        return drained;
    const int code = av_write_trailer(s.format);
    avio_flush(s.io);
    if (code < 0 || s.io->error < 0 || !s.deviceError.isEmpty())
        return s.fail(
            QStringLiteral("The video file could not be finished (%1).").arg(errorText(code < 0 ? code : s.io->error)));
    return Result<>::success();
}

extern "C" Q_DECL_EXPORT VideoEncoder *corvanta_create_video_encoder(int interfaceVersion)
{
    if (interfaceVersion != VideoEncoderInterface)
        return nullptr;
    return new (std::nothrow) FfmpegEncoder;
}

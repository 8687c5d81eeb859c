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
#include <vpx/vp8cx.h>
#include <vpx/vpx_encoder.h>

#include <QThread>
#include <QtGlobal>

#include <algorithm>
#include <array>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <functional>
#include <mutex>
#include <new>
#include <thread>

namespace {

// The encoders Debian's libavcodec carries, with the settings each output is made with. VP9 is written through
// libvpx itself (Vp9Stream below), the muxer alone through libavformat.
struct Codec
{
    const char *muxer;
    const char *encoder; // null: VP9
    AVPixelFormat pixels;
    bool evenSides;
    // name=value pairs for the encoder's private options
    const char *const *settings;
    // A fixed quantiser, where the encoder would otherwise search for one slice by slice; 0 for none.
    int quantiser;
};

// prores_ks at a fixed quantiser of 4: about the bit rate of prores_aw's adaptive one on a laurel (21 MB for the 2 s
// 1080p clip), encoded in slices on every core and at three quarters of prores_aw's work, which divides every
// coefficient a second time for each quantiser it tries.
constexpr const char *kProResSettings[] = {"profile", "4", "vendor", "apl0", nullptr};
constexpr const char *kH264Settings[] = {"preset", "veryfast", "crf", "18", nullptr};

Codec codecOf(AnimationOutput output)
{
    switch (output) {
    case AnimationOutput::ProRes:
        return {"mov", "prores_ks", AV_PIX_FMT_YUVA444P10LE, false, kProResSettings, 4};
    case AnimationOutput::Vp9:
        return {"webm", nullptr, AV_PIX_FMT_YUV420P, false, nullptr, 0};
    case AnimationOutput::H264:
    case AnimationOutput::PngSequence:
        break;
    }
    return {"mp4", "libx264", AV_PIX_FMT_YUV420P, true, kH264Settings, 0};
}

// BT.709 studio range from R G B in 0..1: Y = 16 + 219 (Kr R + Kg G + Kb B), Cb and Cr = 128 + 224 (B - Y') / 1.8556
// and (R - Y') / 1.5748, at 8 bits (scale 1) or 10 (scale 4).
struct Bt709
{
    float yr, yg, yb, ur, ug, ub, vr, vg, vb;
    constexpr explicit Bt709(float scale)
        : yr(scale * 219 * Kr)
        , yg(scale * 219 * Kg)
        , yb(scale * 219 * Kb)
        , ur(-scale * 112 * Kr / (1 - Kb))
        , ug(-scale * 112 * Kg / (1 - Kb))
        , ub(scale * 112)
        , vr(scale * 112)
        , vg(-scale * 112 * Kg / (1 - Kr))
        , vb(-scale * 112 * Kb / (1 - Kr))
    {
    }
    static constexpr float Kr = 0.2126f, Kg = 0.7152f, Kb = 0.0722f;
};

// 1 / alpha, for unpremultiplying
const std::array<float, 256> &inverseAlpha()
{
    static const auto inverse = [] {
        std::array<float, 256> table {};
        for (int a = 1; a < 256; ++a)
            table[size_t(a)] = 1.0f / float(a);
        return table;
    }();
    return inverse;
}

// Premultiplied 8-bit ARGB (QImage's ARGB32_Premultiplied) into the planes of a YUVA 4:4:4 10-bit picture: BT.709
// studio range colour, full range alpha. The colour is unpremultiplied in the 10-bit domain rather than through a
// straight 8-bit picture, so that the edges keep what precision the painting gave them; transparent pixels are black.
void premultipliedToYuva444p10(const QImage &picture, int rows, AVFrame *frame)
{
    constexpr Bt709 k(4);
    const std::array<float, 256> &inverse = inverseAlpha();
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
            const float f = inverse[size_t(a)];
            const float r = float(qRed(p)) * f, g = float(qGreen(p)) * f, b = float(qBlue(p)) * f;
            Y[x] = uint16_t(64.5f + k.yr * r + k.yg * g + k.yb * b);
            U[x] = uint16_t(512.5f + k.ur * r + k.ug * g + k.ub * b);
            V[x] = uint16_t(512.5f + k.vr * r + k.vg * g + k.vb * b);
            A[x] = uint16_t((a * 1023 + 127) / 255);
        }
    }
}

// Premultiplied pixels at 8 bits a channel (QImage's ARGB32_Premultiplied) and at 16 (RGBA64_Premultiplied).
struct Pixels8
{
    using Pixel = QRgb;
    static constexpr int Opaque = 255;
    static int red(Pixel p) { return qRed(p); }
    static int green(Pixel p) { return qGreen(p); }
    static int blue(Pixel p) { return qBlue(p); }
    static int alpha(Pixel p) { return qAlpha(p); }
    static uint8_t alpha8(Pixel p) { return uint8_t(qAlpha(p)); }
    static float inverse(int a) { return inverseAlpha()[size_t(a)]; }
};

struct Pixels16
{
    using Pixel = QRgba64;
    static constexpr int Opaque = 65535;
    static int red(Pixel p) { return p.red(); }
    static int green(Pixel p) { return p.green(); }
    static int blue(Pixel p) { return p.blue(); }
    static int alpha(Pixel p) { return p.alpha(); }
    static uint8_t alpha8(Pixel p) { return p.alpha8(); }
    static float inverse(int a) { return a ? 1.0f / float(a) : 0.0f; }
};

// The colour of premultiplied pixels into 8-bit 4:2:0 planes, BT.709 studio range. Each chroma sample is the
// straight colour of its two by two pixels weighed by their alpha, so that a laurel's edge keeps its colour rather
// than turning towards the black of the clear pixels beside it. overBlack reads the pixels as laid over black, for a
// clip without alpha.
template <typename Pixels> void premultipliedToI420(const QImage &picture, bool overBlack, vpx_image_t &image)
{
    using Pixel = typename Pixels::Pixel;
    constexpr Bt709 k(1);
    const int width = int(image.d_w), height = int(image.d_h);
    for (int y = 0; y < height; y += 2) {
        const auto *top = reinterpret_cast<const Pixel *>(picture.constScanLine(y));
        const auto *bottom = y + 1 < height ? reinterpret_cast<const Pixel *>(picture.constScanLine(y + 1)) : nullptr;
        uint8_t *Y0 = image.planes[VPX_PLANE_Y] + qsizetype(y) * image.stride[VPX_PLANE_Y];
        uint8_t *Y1 = bottom ? Y0 + image.stride[VPX_PLANE_Y] : nullptr;
        uint8_t *U = image.planes[VPX_PLANE_U] + qsizetype(y / 2) * image.stride[VPX_PLANE_U];
        uint8_t *V = image.planes[VPX_PLANE_V] + qsizetype(y / 2) * image.stride[VPX_PLANE_V];
        for (int x = 0; x < width; x += 2) {
            const bool right = x + 1 < width;
            const Pixel none {};
            const Pixel block[4] = {
                top[x], right ? top[x + 1] : none, bottom ? bottom[x] : none, right && bottom ? bottom[x + 1] : none};
            uint8_t *luma[4]
                = {Y0 + x, right ? Y0 + x + 1 : nullptr, Y1 ? Y1 + x : nullptr, right && Y1 ? Y1 + x + 1 : nullptr};
            if (std::memcmp(block, std::array<Pixel, 4> {}.data(), sizeof block) == 0) {
                // Clear, as most of a laurel's picture is.
                for (uint8_t *l : luma) {
                    if (l)
                        *l = 16;
                }
                U[x / 2] = 128;
                V[x / 2] = 128;
                continue;
            }
            float sumR = 0, sumG = 0, sumB = 0, sumA = 0;
            for (int i = 0; i < 4; ++i) {
                if (!luma[i])
                    continue;
                const Pixel p = block[i];
                const int a = overBlack ? Pixels::Opaque : Pixels::alpha(p);
                const float r = float(Pixels::red(p)), g = float(Pixels::green(p)), b = float(Pixels::blue(p));
                sumR += r;
                sumG += g;
                sumB += b;
                sumA += float(a);
                const float f = Pixels::inverse(a);
                *luma[i] = uint8_t(16.5f + (k.yr * r + k.yg * g + k.yb * b) * f);
            }
            if (sumA == 0) {
                U[x / 2] = 128;
                V[x / 2] = 128;
                continue;
            }
            const float f = 1.0f / sumA;
            const float r = sumR * f, g = sumG * f, b = sumB * f;
            U[x / 2] = uint8_t(128.5f + k.ur * r + k.ug * g + k.ub * b);
            V[x / 2] = uint8_t(128.5f + k.vr * r + k.vg * g + k.vb * b);
        }
    }
}

// The alpha of premultiplied pixels into the luma plane of image (255 throughout for a clip without alpha).
template <typename Pixels> void alphaToLuma(const QImage &picture, bool opaque, vpx_image_t &image)
{
    for (int y = 0; y < int(image.d_h); ++y) {
        uint8_t *to = image.planes[VPX_PLANE_Y] + qsizetype(y) * image.stride[VPX_PLANE_Y];
        if (opaque) {
            std::memset(to, 255, image.d_w);
            continue;
        }
        const auto *from = reinterpret_cast<const typename Pixels::Pixel *>(picture.constScanLine(y));
        for (int x = 0; x < int(image.d_w); ++x)
            to[x] = Pixels::alpha8(from[x]);
    }
}

QString errorText(int code)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return QString::fromUtf8(text);
}

// One thread beside the caller's that runs a job at a time: the second of a clip's two VP9 streams.
class Helper
{
public:
    Helper()
        : m_thread([this] { work(); })
    {
    }
    ~Helper()
    {
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            m_stopping = true;
        }
        m_changed.notify_all();
        m_thread.join();
    }
    Helper(const Helper &) = delete;
    Helper &operator=(const Helper &) = delete;

    // Starts job; the previous one must have been waited for.
    void start(std::function<void()> job)
    {
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            m_job = std::move(job);
        }
        m_changed.notify_all();
    }
    // Until the job started last is done.
    void wait()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_changed.wait(lock, [this] { return !m_job; });
    }

private:
    void work()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        for (;;) {
            m_changed.wait(lock, [this] { return m_stopping || m_job; });
            if (m_stopping)
                return;
            lock.unlock();
            m_job(); // jobs catch what they throw
            lock.lock();
            m_job = nullptr;
            m_changed.notify_all();
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::function<void()> m_job;
    bool m_stopping = false;
    std::thread m_thread; // last: it starts once the rest is in place
};

struct Vp9Packet
{
    QByteArray data;
    bool key = false;
};

// A VP9 stream written by libvpx itself. A clip with alpha is two streams, its colour and its alpha (as the luma of a
// grey picture), which the WebM holds as a frame and its block addition. libavcodec's libvpx encoder makes the two one
// after the other on one thread and opens them under its global lock; here each has a thread, from its start on.
// The settings are a live encoder's (realtime, speed 8, no look-ahead) at constant quality 24: a 1080p laurel at
// about 3 Mbit/s, several times faster than libvpx's defaults.
class Vp9Stream
{
public:
    Vp9Stream() = default;
    ~Vp9Stream()
    {
        if (m_open)
            vpx_codec_destroy(&m_codec);
        vpx_img_free(m_image);
    }
    Vp9Stream(const Vp9Stream &) = delete;
    Vp9Stream &operator=(const Vp9Stream &) = delete;

    // An empty string, or why the encoder did not start.
    QString open(const QSize &size, int fps, int keyframeSpacing, bool colour)
    {
        vpx_codec_iface_t *vp9 = vpx_codec_vp9_cx();
        vpx_codec_enc_cfg_t config;
        if (vpx_codec_enc_config_default(vp9, &config, 0) != VPX_CODEC_OK)
            return QStringLiteral("libvpx has no VP9 settings.");
        config.g_w = unsigned(size.width());
        config.g_h = unsigned(size.height());
        config.g_timebase = vpx_rational {1, fps};
        config.g_threads = 1;
        config.g_lag_in_frames = 0;
        config.g_pass = VPX_RC_ONE_PASS;
        config.rc_end_usage = VPX_Q;
        config.kf_mode = VPX_KF_AUTO;
        config.kf_max_dist = unsigned(keyframeSpacing);
        if (vpx_codec_enc_init(&m_codec, vp9, &config, 0) != VPX_CODEC_OK)
            return QStringLiteral("libvpx's VP9 encoder could not be started (%1).")
                .arg(QString::fromUtf8(vpx_codec_error(&m_codec)));
        m_open = true;
        const bool set = vpx_codec_control(&m_codec, VP8E_SET_CPUUSED, 8) == VPX_CODEC_OK
            && vpx_codec_control(&m_codec, VP8E_SET_CQ_LEVEL, 24) == VPX_CODEC_OK
            && vpx_codec_control(&m_codec, VP8E_SET_ENABLEAUTOALTREF, 0) == VPX_CODEC_OK
            && (!colour || vpx_codec_control(&m_codec, VP9E_SET_COLOR_SPACE, VPX_CS_BT_709) == VPX_CODEC_OK)
            && vpx_codec_control(&m_codec, VP9E_SET_COLOR_RANGE, VPX_CR_STUDIO_RANGE) == VPX_CODEC_OK;
        if (!set)
            return QStringLiteral("libvpx's VP9 encoder refused a setting (%1).")
                .arg(QString::fromUtf8(vpx_codec_error(&m_codec)));
        m_image = vpx_img_alloc(nullptr, VPX_IMG_FMT_I420, config.g_w, config.g_h, 32);
        if (!m_image)
            throw std::bad_alloc();
        if (!colour) {
            // The alpha is the luma of a grey picture.
            for (int plane : {VPX_PLANE_U, VPX_PLANE_V})
                std::memset(m_image->planes[plane], 128, size_t(m_image->stride[plane]) * ((m_image->d_h + 1) / 2));
        }
        return QString();
    }

    vpx_image_t &picture() { return *m_image; }

    // Encodes the picture as frame number pts (or drains the encoder, with drain), appending its packets.
    QString encode(int64_t pts, bool key, bool drain)
    {
        if (vpx_codec_encode(&m_codec, drain ? nullptr : m_image, pts, 1, key ? VPX_EFLAG_FORCE_KF : 0, VPX_DL_REALTIME)
            != VPX_CODEC_OK)
            return QStringLiteral("The video could not be encoded (%1).")
                .arg(QString::fromUtf8(vpx_codec_error(&m_codec)));
        vpx_codec_iter_t iterator = nullptr;
        while (const vpx_codec_cx_pkt_t *packet = vpx_codec_get_cx_data(&m_codec, &iterator)) {
            if (packet->kind != VPX_CODEC_CX_FRAME_PKT)
                continue;
            packets.push_back(Vp9Packet {
                QByteArray(static_cast<const char *>(packet->data.frame.buf), qsizetype(packet->data.frame.sz)),
                (packet->data.frame.flags & VPX_FRAME_IS_KEY) != 0});
        }
        return QString();
    }

    std::deque<Vp9Packet> packets; // encoded, not yet written

private:
    vpx_codec_ctx_t m_codec {};
    bool m_open = false;
    vpx_image_t *m_image = nullptr;
};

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
    // VP9: the colour and the alpha, each encoded on a thread of its own, and the helper that runs the alpha's
    std::unique_ptr<Vp9Stream> vp9;
    std::unique_ptr<Vp9Stream> vp9Alpha;
    std::unique_ptr<Helper> helper;
    AVRational frameTime {1, 25};
    int keyframeSpacing = 50;
    int64_t written = 0;
    bool headerWritten = false;
    bool finished = false;
    int64_t next = 0;
    std::vector<uchar> padded; // a frame with odd sides, padded for a 4:2:0 codec

    ~State()
    {
        helper.reset(); // before the streams its jobs use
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

    // Writes the VP9 frames that both streams have encoded: the colour, its alpha as the block's addition number 1.
    Result<> writeVp9()
    {
        while (!vp9->packets.empty() && !vp9Alpha->packets.empty()) {
            const Vp9Packet colour = std::move(vp9->packets.front());
            const Vp9Packet alpha = std::move(vp9Alpha->packets.front());
            vp9->packets.pop_front();
            vp9Alpha->packets.pop_front();
            if (av_new_packet(packet, int(colour.data.size())) < 0)
                throw std::bad_alloc();
            std::memcpy(packet->data, colour.data.constData(), size_t(colour.data.size()));
            uint8_t *addition
                = av_packet_new_side_data(packet, AV_PKT_DATA_MATROSKA_BLOCKADDITIONAL, size_t(alpha.data.size()) + 8);
            if (!addition)
                throw std::bad_alloc();
            // The addition's number, 64 bits big-endian, then its data.
            std::memset(addition, 0, 8);
            addition[7] = 1;
            std::memcpy(addition + 8, alpha.data.constData(), size_t(alpha.data.size()));
            packet->pts = packet->dts = written++;
            packet->duration = 1;
            if (colour.key)
                packet->flags |= AV_PKT_FLAG_KEY;
            av_packet_rescale_ts(packet, frameTime, stream->time_base);
            packet->stream_index = stream->index;
            const int code = av_interleaved_write_frame(format, packet);
            if (code < 0)
                return fail(QStringLiteral("The video could not be written (%1).").arg(errorText(code)));
        }
        return Result<>::success();
    }
};

namespace {

// Waits for the helper's job when it goes out of scope, however the scope is left.
struct JobWait
{
    Helper &helper;
    ~JobWait() { helper.wait(); }
};

// Runs job, handing what it throws back as words.
QString caught(const std::function<QString()> &job)
{
    try {
        return job();
    } catch (const std::bad_alloc &) {
        return QStringLiteral("Out of memory.");
    }
}

} // namespace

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
    s.frameTime = AVRational {1, fps};
    s.keyframeSpacing = std::max(1, fps * 2);

    const AVCodec *encoder = nullptr;
    if (settings.encoder) {
        encoder = avcodec_find_encoder_by_name(settings.encoder);
        if (!encoder)
            return s.fail(
                QStringLiteral("This system's FFmpeg has no %1 encoder.").arg(QLatin1String(settings.encoder)));
    }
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
    s.packet = av_packet_alloc();
    s.stream = avformat_new_stream(s.format, nullptr);
    if (!s.packet || !s.stream)
        throw std::bad_alloc();
    s.stream->time_base = s.frameTime;
    s.stream->avg_frame_rate = AVRational {fps, 1};
    s.codecPixels = settings.pixels;

    if (!encoder) {
        // VP9: the two encoders start together, each on its thread.
        s.vp9 = std::make_unique<Vp9Stream>();
        s.vp9Alpha = std::make_unique<Vp9Stream>();
        s.helper = std::make_unique<Helper>();
        QString alphaFailure, colourFailure;
        {
            const JobWait wait {*s.helper};
            s.helper->start([&] {
                alphaFailure = caught([&] { return s.vp9Alpha->open(s.coded, fps, s.keyframeSpacing, false); });
            });
            colourFailure = s.vp9->open(s.coded, fps, s.keyframeSpacing, true);
        }
        if (!colourFailure.isEmpty() || !alphaFailure.isEmpty())
            return s.fail(!colourFailure.isEmpty() ? colourFailure : alphaFailure);
        AVCodecParameters &parameters = *s.stream->codecpar;
        parameters.codec_type = AVMEDIA_TYPE_VIDEO;
        parameters.codec_id = AV_CODEC_ID_VP9;
        parameters.format = AV_PIX_FMT_YUV420P;
        parameters.width = s.coded.width();
        parameters.height = s.coded.height();
        parameters.sample_aspect_ratio = AVRational {1, 1};
        parameters.field_order = AV_FIELD_PROGRESSIVE;
        parameters.color_range = AVCOL_RANGE_MPEG;
        parameters.color_space = AVCOL_SPC_BT709;
        parameters.color_primaries = AVCOL_PRI_BT709;
        parameters.color_trc = AVCOL_TRC_BT709;
        parameters.chroma_location = AVCHROMA_LOC_LEFT;
        av_dict_set(&s.stream->metadata, "alpha_mode", "1", 0);
    } else {
        s.codec = avcodec_alloc_context3(encoder);
        if (!s.codec)
            throw std::bad_alloc();
        s.codec->width = s.coded.width();
        s.codec->height = s.coded.height();
        s.codec->pix_fmt = settings.pixels;
        s.codec->time_base = s.frameTime;
        s.codec->framerate = AVRational {fps, 1};
        s.codec->sample_aspect_ratio = AVRational {1, 1};
        s.codec->gop_size = s.keyframeSpacing;
        s.codec->color_range = AVCOL_RANGE_MPEG;
        s.codec->colorspace = AVCOL_SPC_BT709;
        s.codec->color_primaries = AVCOL_PRI_BT709;
        s.codec->color_trc = AVCOL_TRC_BT709;
        s.codec->thread_count = std::clamp(QThread::idealThreadCount(), 1, 16);
        if (settings.quantiser > 0) {
            s.codec->flags |= AV_CODEC_FLAG_QSCALE;
            s.codec->global_quality = FF_QP2LAMBDA * settings.quantiser;
        }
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
        code = avcodec_parameters_from_context(s.stream->codecpar, s.codec);
        if (code < 0)
            return s.fail(QStringLiteral("The video stream could not be set up (%1).").arg(errorText(code)));
    }
    code = avformat_write_header(s.format, nullptr);
    if (code < 0)
        return s.fail(QStringLiteral("The video file could not be started (%1).").arg(errorText(code)));
    s.headerWritten = true;
    if (s.vp9)
        return Result<>::success();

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
    if (s.vp9) {
        // Premultiplied pixels, converted on the two streams' threads.
        const bool deep = picture.format() == QImage::Format_RGBA64_Premultiplied;
        const QImage pixels = deep || picture.format() == QImage::Format_ARGB32_Premultiplied
                || picture.format() == QImage::Format_RGB32
            ? picture
            : picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        const int64_t number = s.next++;
        const bool key = number % s.keyframeSpacing == 0;
        QString alphaFailure, colourFailure;
        {
            const JobWait wait {*s.helper};
            s.helper->start([&] {
                alphaFailure = caught([&] {
                    if (deep)
                        alphaToLuma<Pixels16>(pixels, !s.alpha, s.vp9Alpha->picture());
                    else
                        alphaToLuma<Pixels8>(pixels, !s.alpha, s.vp9Alpha->picture());
                    return s.vp9Alpha->encode(number, key, false);
                });
            });
            if (deep)
                premultipliedToI420<Pixels16>(pixels, !s.alpha, s.vp9->picture());
            else
                premultipliedToI420<Pixels8>(pixels, !s.alpha, s.vp9->picture());
            colourFailure = s.vp9->encode(number, key, false);
        }
        if (!colourFailure.isEmpty() || !alphaFailure.isEmpty())
            return s.fail(!colourFailure.isEmpty() ? colourFailure : alphaFailure);
        return s.writeVp9();
    }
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
    if (s.vp9) {
        QString alphaFailure, colourFailure;
        {
            const JobWait wait {*s.helper};
            s.helper->start([&] { alphaFailure = caught([&] { return s.vp9Alpha->encode(0, false, true); }); });
            colourFailure = s.vp9->encode(0, false, true);
        }
        if (!colourFailure.isEmpty() || !alphaFailure.isEmpty())
            return s.fail(!colourFailure.isEmpty() ? colourFailure : alphaFailure);
        const Result<> written = s.writeVp9();
        if (!written.ok())
            return written;
        if (!s.vp9->packets.empty() || !s.vp9Alpha->packets.empty())
            return s.fail(QStringLiteral("The video's colour and alpha came out of step."));
    } else {
        const Result<> drained = s.send(nullptr);
        if (!drained.ok())
            return drained;
    }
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

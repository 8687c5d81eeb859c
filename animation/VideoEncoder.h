#pragma once

#include "animation/AnimationOutput.h"
#include "model/Result.h"

#include <QIODevice>
#include <QImage>
#include <QSize>

// A video file written frame by frame through FFmpeg's libraries (VP9 through libvpx's, in FFmpeg's WebM) onto an open
// device (which must be able to seek: the containers go back to fill in sizes at the end). Frames arrive as pictures
// at 8 bits a channel and are converted to the codec's pixels on arrival; the encoder's own pictures are reused.
// Failures stick: once a call has failed, the later ones return the same failure.
// The encoder lives in the video module, the one part of the program that links FFmpeg (see VideoModule.h).
class VideoEncoder
{
public:
    virtual ~VideoEncoder() = default;

    // output is ProRes, Vp9 or H264; alpha says whether frames come with alpha (QImage::Format_RGBA8888, or
    // ARGB32_Premultiplied for ProRes, ARGB32_ or RGBA64_Premultiplied for VP9), else as 32-bit RGB (RGB32, or
    // ARGB32_Premultiplied read as laid over black, as an opaque PNG reads a strip). H.264 gets even sides: an odd side
    // is padded with a copy of the last column or row.
    virtual Result<> open(QIODevice &device, AnimationOutput output, const QSize &size, int fps, bool alpha) = 0;
    // One frame of the size and format given to open. Premultiplied frames are converted straight into the codec's
    // planes, without a straight-colour picture in between.
    virtual Result<> addFrame(const QImage &frame) = 0;
    // Drains the encoder and writes the container's end.
    virtual Result<> finish() = 0;
};

// The module's one entry point, exported under VideoEncoderFactoryName: a new encoder (the caller deletes it), or null
// when the module was built for another version of the class above. Raise the version whenever the class changes.
inline constexpr int VideoEncoderInterface = 2;
inline constexpr char VideoEncoderFactoryName[] = "corvanta_create_video_encoder";
using VideoEncoderFactory = VideoEncoder *(*)(int interfaceVersion);

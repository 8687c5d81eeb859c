#pragma once

#include "animation/AnimationExport.h"
#include "export/WriteResult.h"

#include <QIODevice>
#include <QSize>

#include <memory>

// A video file written frame by frame through FFmpeg's libraries onto an open device (which must be able to seek:
// the containers go back to fill in sizes at the end). Frames arrive as packed 8-bit rows, straight RGBA or RGB, and
// are converted to the codec's pixels on arrival; nothing is kept between frames but the encoder's own state.
// Failures stick: once a call has failed, the later ones return the same failure.
class VideoEncoder
{
public:
    VideoEncoder();
    ~VideoEncoder();
    VideoEncoder(const VideoEncoder &) = delete;
    VideoEncoder &operator=(const VideoEncoder &) = delete;

    // output is ProRes, Vp9 or H264; alpha says whether frames come as RGBA (else RGB). A 4:2:0 codec (H.264) gets
    // even sides: an odd side is padded with a copy of the last column or row.
    TWriteResult open(QIODevice &device, AnimationOutput output, const QSize &size, int fps, bool alpha);
    // One frame: size.height() rows of bytesPerLine bytes, top first.
    TWriteResult addFrame(const uchar *pixels, qsizetype bytesPerLine);
    // Drains the encoder and writes the container's end.
    TWriteResult finish();

private:
    struct State;
    std::unique_ptr<State> m;
};

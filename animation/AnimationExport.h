#pragma once

#include "animation/Animation.h"
#include "animation/AnimationOutput.h"
#include "composition/Composition.h"
#include "export/ExportPipeline.h"
#include "export/PrintExport.h"
#include "export/StripRowSource.h"
#include "model/Result.h"

#include <QImage>
#include <QSize>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

// The background a clip is drawn on: the options' own, except that a transparent background becomes the paper
// where the output has no alpha.
TPrintBackground AnimationBackground(const TPrintExportOptions &options, AnimationOutput output);

// What paints a frame of the clip into strips of the picture (as PrintStripPainter paints the still): the revealed
// part of the composition, and the light of a shine laid over its metal.
TStripPainter AnimationFramePainter(
    const Composition &composition, const TPrintExportOptions &options, const AnimationFrame &frame);

// Paints a clip's frames, whole pictures in order, keeping what stays the same from one frame to the next: while the
// lines of a grow come in, the background and the full-grown wreath; through a shine, the laurel and its metal's
// coverage under the moving light. A frame is then a copy of what was kept with the rest drawn over it, the same
// pixels as AnimationFramePainter's. For one thread; composition and options must outlive it.
class AnimationClipPainter
{
public:
    AnimationClipPainter(const Composition &composition, const TPrintExportOptions &options);
    // target: the picture's size (PrintPicturePixels), in an ARGB32_Premultiplied or RGBA64_Premultiplied format.
    void paint(const AnimationFrame &frame, QImage &target);

private:
    enum class Kept { Nothing, Underlay, Laurel };
    const Composition &m_composition;
    const TPrintExportOptions &m_options;
    Kept m_keptKind = Kept::Nothing;
    QImage m_kept;
    QImage m_metal;
};

// Paints a clip's frames, whole pictures of options' size in format (ARGB32_ or RGBA64_Premultiplied), on worker
// threads of its own, each with its AnimationClipPainter, and hands them over in order, at most three beyond the one
// the caller holds: the pictures go round between the threads, so that no more than four exist, whatever the clip's
// length. One worker paints the frames one after the other; two paint neighbouring frames at once, the same pixels.
// composition and options must outlive it.
class AnimationFrameSource
{
public:
    AnimationFrameSource(const Composition &composition, const TPrintExportOptions &options,
        const AnimationOptions &animation, QImage::Format format, int workers);
    ~AnimationFrameSource();
    AnimationFrameSource(const AnimationFrameSource &) = delete;
    AnimationFrameSource &operator=(const AnimationFrameSource &) = delete;
    // The next frame's pixels, valid until the next call; rethrows what a worker threw.
    const QImage &next();

private:
    struct State;
    std::unique_ptr<State> m;
};

// A frame at progress (0..1) fitted into maxSize, for a preview: ARGB32_Premultiplied with transparent pixels for a
// transparent background, RGB32 otherwise; a null image for an empty maxSize.
QImage AnimationPreview(const Composition &composition, const TPrintExportOptions &options, AnimationKind kind,
    double progress, const QSize &maxSize);

// Asked between frames; true stops the export, which then fails with the message "Cancelled." and leaves nothing.
using TCancelCheck = std::function<bool()>;

// Writes the clip: every frame is drawn afresh from the composition at the size of options (in pixels), streamed to
// the encoder and never kept. The video is written through a temporary file renamed into place at the end; a PNG
// sequence writes each frame through one, and removes the frames written so far when it fails. progress gets
// 0..100. Returns the failure's message, naming the file; empty on success.
Result<> WriteAnimation(const Composition &composition, const TPrintExportOptions &options,
    const AnimationOptions &animation, const QString &fileName, const TProgressCallback &progress = {},
    const TCancelCheck &cancelled = {});

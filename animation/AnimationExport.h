#pragma once

#include "animation/Animation.h"
#include "composition/Composition.h"
#include "export/ExportPipeline.h"
#include "export/PrintExport.h"
#include "export/StripRowSource.h"
#include "model/WriteResult.h"

#include <QImage>
#include <QSize>
#include <QString>
#include <QStringList>

#include <functional>

// What a clip is written as, by the output name: ProRes 4444 with alpha in .mov, VP9 with alpha in .webm, H.264 in
// .mp4 (no alpha: the background, or the paper where a transparent one is asked for), or one PNG a frame when the name
// holds {frame} or {frame:N}.
enum class AnimationOutput { ProRes, Vp9, H264, PngSequence };

// The output a file name asks for (the extension in any letter case; a PNG name with a frame placeholder); false for
// another name. A placeholder in any other name is an error that AnimationNameError gives.
bool AnimationOutputForName(const QString &fileName, AnimationOutput *output);
// Why a file name makes no clip (an unknown extension, a bad or misplaced frame placeholder), or an empty string.
QString AnimationNameError(const QString &fileName);
// "mov, webm, mp4, or png with {frame}": for messages.
QString AnimationSuffixList();
// Whether the output keeps the transparency of a transparent background.
bool AnimationOutputHasAlpha(AnimationOutput output);
// The file chooser's filter of each output ("ProRes 4444 with Alpha (*.mov)"), and the output of a filter.
QStringList AnimationOutputFilters();
AnimationOutput AnimationOutputOfFilter(int index);

// The name of frame number frame (counted from 1) of a sequence: {frame} becomes the number, {frame:N} the number
// padded with zeros to N digits (1 to 9). A name without a placeholder comes back as it is.
QString FrameFileName(const QString &pattern, int frame);

// The background a clip is drawn on: the options' own, except that a transparent background becomes the paper
// where the output has no alpha.
TPrintBackground AnimationBackground(const TPrintExportOptions &options, AnimationOutput output);

// What paints a frame of the clip into strips of the picture (as PrintStripPainter paints the still): the revealed
// part of the composition, and the light of a shine laid over its metal.
TStripPainter AnimationFramePainter(
    const Composition &composition, const TPrintExportOptions &options, const AnimationFrame &frame);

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
TWriteResult WriteAnimation(const Composition &composition, const TPrintExportOptions &options,
    const AnimationOptions &animation, const QString &fileName, const TProgressCallback &progress = {},
    const TCancelCheck &cancelled = {});

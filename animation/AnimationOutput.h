#pragma once

#include "model/Result.h"

#include <QString>
#include <QStringList>

// What a clip is written as, by the output name: ProRes 4444 with alpha in .mov, VP9 with alpha in .webm, H.264 in
// .mp4 (no alpha: the background, or the paper where a transparent one is asked for), or one PNG a frame when the name
// holds {frame} or {frame:N}.
enum class AnimationOutput { ProRes, Vp9, H264, PngSequence };

// The output a file name asks for (the extension in any letter case; a PNG name with a frame placeholder); false for
// another name. A placeholder in any other name is an error that AnimationNameError gives.
bool AnimationOutputForName(const QString &fileName, AnimationOutput *output);
// Whether a file name makes a clip, or why not (an unknown extension, a bad or misplaced frame placeholder).
Result<> AnimationNameError(const QString &fileName);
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

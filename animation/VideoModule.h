#pragma once

#include "animation/VideoEncoder.h"

#include <QString>
#include <QStringList>

#include <memory>

// FFmpeg's libraries make every program that links them slower to start, and most runs never write a clip: the
// video encoder is a module of its own (corvanta-video), loaded on the first video export and kept for the process.

// A new encoder from the module, or why not ("Video export is not available: ...").
Result<std::unique_ptr<VideoEncoder>> CreateVideoEncoder();

// Where the module is looked for, in order, from the folder the program runs from: the library folder beside the
// installed program's (bin/../lib/...), which is also where the build tree's tests find it, then the same folder
// under the program's own (the build tree's programs). Nothing is taken from the environment.
QStringList VideoModulePlaces(const QString &programFolder);

// The entry point of the module at the first of places that holds one, or why not.
Result<VideoEncoderFactory> LoadVideoModule(const QStringList &places);

#pragma once

#include "model/Result.h"

#include <QByteArray>
#include <QIODevice>
#include <QString>

#include <functional>

// Writes the data of a file into an open device.
using TDeviceWriter = std::function<Result<>(QIODevice &device)>;

// Where an atomic write failed: the file could not be created, or writing it or putting it in place failed.
enum class AtomicWriteStage { Create, Write };
// Puts a failure in words from the stage, the file's name as the user reads it and the system's reason.
using AtomicFailureWording
    = std::function<QString(AtomicWriteStage stage, const QString &shownName, const QString &reason)>;

// The one way the program writes a file. Runs write on a temporary file beside fileName that is renamed into place
// only when write succeeded and every byte reached the disk (QSaveFile, unbuffered, so that a full disk shows in the
// write itself and never in a commit that would not report it): on failure no file is left at fileName (an existing
// one is kept) and no temporary file remains. The messages name the file: "Cannot create file "NAME". REASON" when it
// cannot be opened, "Cannot write file "NAME". REASON" when writing or the final rename fails, unless wording says
// otherwise; a failure of write that left the device without error is returned as it is.
Result<> WriteFileAtomically(
    const QString &fileName, const TDeviceWriter &write, const AtomicFailureWording &wording = {});
// The same for bytes already made in memory.
Result<> WriteBytesAtomically(
    const QString &fileName, const QByteArray &bytes, const AtomicFailureWording &wording = {});

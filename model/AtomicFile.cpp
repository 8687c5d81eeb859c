/*
 * Writes a file through a QSaveFile: open, let the caller's writer fill it, flush, then commit.
 * Any failure discards the temporary file and returns a message built from the stage, the name
 * with native separators and the device's reason.
 */
#include "model/AtomicFile.h"

#include "model/DeviceWrite.h"

#include <QDir>
#include <QSaveFile>

Result<> WriteFileAtomically(const QString &fileName, const TDeviceWriter &write, const AtomicFailureWording &wording)
{
    const QString shown = QDir::toNativeSeparators(fileName);
    // Caller wording, when given, replaces both default forms.
    const auto failure = [&](AtomicWriteStage stage, const QString &reason) {
        if (wording)
            return Result<>::failure(wording(stage, shown, reason));
        const QString form = stage == AtomicWriteStage::Create ? QStringLiteral("Cannot create file \"%1\". %2")
                                                               : QStringLiteral("Cannot write file \"%1\". %2");
        return Result<>::failure(form.arg(shown, reason));
    };
    QSaveFile file(fileName);
    // Unbuffered, so that no bytes wait in Qt's buffer for a commit() that would not report their failure.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return failure(AtomicWriteStage::Create, file.errorString());
    const Result<> written = write(file);
    if (!written.ok()) {
        // The error state and reason are read before cancelWriting discards the temporary file. A
        // writer failure that left the device without error returns the writer's own message
        // unchanged.
        const bool deviceFailed = file.error() != QFileDevice::NoError;
        const QString reason = file.errorString();
        file.cancelWriting();
        if (deviceFailed)
            return failure(AtomicWriteStage::Write, reason);
        return written;
    }
    // Catches any error left on the device before the rename, which is still reported as the Write
    // stage.
    if (!file.flush() || file.error() != QFileDevice::NoError) {
        const QString reason = file.errorString();
        file.cancelWriting();
        return failure(AtomicWriteStage::Write, reason);
    }
    // commit renames the temporary file into place; its failure also counts as the Write stage.
    if (!file.commit())
        return failure(AtomicWriteStage::Write, file.errorString());
    return Result<>::success();
}

Result<> WriteBytesAtomically(const QString &fileName, const QByteArray &bytes, const AtomicFailureWording &wording)
{
    // The bytes are captured by reference. This holds because the writer runs only within this
    // call.
    return WriteFileAtomically(
        fileName,
        [&bytes](QIODevice &device) {
            // The device's own reason stands in the message the caller words.
            return writeAll(device, bytes.constData(), bytes.size()) ? Result<>::success()
                                                                     : Result<>::failure(device.errorString());
        },
        wording);
}

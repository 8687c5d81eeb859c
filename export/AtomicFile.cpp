/*
 * Wraps a caller's writer in a QSaveFile, so the file appears under its name only at commit();
 * each failure after opening cancels the temporary file, and the reason is read before
 * cancelWriting() can change it.
 */
#include "export/AtomicFile.h"

#include <QDir>
#include <QSaveFile>

TWriteResult WriteFileAtomically(const QString &fileName, const TDeviceWriter &write)
{
    const QString shown = QDir::toNativeSeparators(fileName);
    QSaveFile file(fileName);
    // Unbuffered, so that no bytes wait in Qt's buffer for a commit() that would not report their failure.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return TWriteResult::failure(QStringLiteral("Cannot create file \"%1\". %2").arg(shown, file.errorString()));
    const TWriteResult written = write(file);
    if (!written.ok()) {
        // Only a device error turns write's failure into "Cannot write file"; a failure of write's
        // own, with the device clean, is returned as it is.
        const bool deviceFailed = file.error() != QFileDevice::NoError;
        const QString reason = file.errorString();
        file.cancelWriting();
        if (deviceFailed)
            return TWriteResult::failure(QStringLiteral("Cannot write file \"%1\". %2").arg(shown, reason));
        return written;
    }
    // An error left set on the device fails the write even when flush() returns true.
    if (!file.flush() || file.error() != QFileDevice::NoError) {
        const QString reason = file.errorString();
        file.cancelWriting();
        return TWriteResult::failure(QStringLiteral("Cannot write file \"%1\". %2").arg(shown, reason));
    }
    if (!file.commit())
        return TWriteResult::failure(QStringLiteral("Cannot write file \"%1\". %2").arg(shown, file.errorString()));
    return TWriteResult::success();
}

#include "export/AtomicFile.h"

#include <QDir>
#include <QSaveFile>

TWriteResult WriteFileAtomically(const QString &fileName, const TDeviceWriter &write)
{
    const QString shown = QDir::toNativeSeparators(fileName);
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        return TWriteResult::failure(QStringLiteral("Cannot create file \"%1\". %2").arg(shown, file.errorString()));
    const TWriteResult written = write(file);
    if (!written.ok()) {
        const bool deviceFailed = file.error() != QFileDevice::NoError;
        const QString reason = file.errorString();
        file.cancelWriting();
        if (deviceFailed)
            return TWriteResult::failure(QStringLiteral("Cannot write file \"%1\". %2").arg(shown, reason));
        return written;
    }
    if (!file.commit())
        return TWriteResult::failure(QStringLiteral("Cannot write file \"%1\". %2").arg(shown, file.errorString()));
    return TWriteResult::success();
}

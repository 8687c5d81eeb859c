#pragma once

#include "export/WriteResult.h"

#include <QIODevice>
#include <QString>

#include <functional>

// Writes the data of a file into an open device.
using TDeviceWriter = std::function<TWriteResult(QIODevice &device)>;

// Runs write on a temporary file beside fileName that is renamed into place only when write succeeded and every byte
// reached the disk (QSaveFile): on failure no file is left at fileName (an existing one is kept) and no temporary
// file remains. The messages name the file: "Cannot create file "NAME". REASON" when it cannot be opened,
// "Cannot write file "NAME". REASON" when writing or the final rename fails; any other failure of write is returned
// as it is.
TWriteResult WriteFileAtomically(const QString &fileName, const TDeviceWriter &write);

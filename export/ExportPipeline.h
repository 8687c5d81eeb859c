#pragma once

#include "export/FileFormat.h"
#include "model/Result.h"

#include <QIODevice>
#include <QImage>
#include <QString>

#include <functional>

// What the export dialog asks for: the output size, the format and that format's option.
struct TExportOptions
{
    FileFormat format = FileFormat::Jpeg;
    int width = 800;
    int height = 443;
    int jpegQuality = 100; // clamped by the JPEG writer: |q|, then 1..100
    int bmpBits = 24; // 1, 4, 8 or 24
    bool gifTransparent = false;
};

// Called now and then with the share of the work done, 0..100.
using TProgressCallback = std::function<void(int percent)>;

// Writes the 800 x 443 composition at the requested size in the requested format. At 800 x 443 the source is
// written unchanged; at any other size it is resampled with the Hermite filter. The file is written through a
// temporary file renamed into place: on failure no file is left at fileName (an existing one is kept) and the result
// carries the failure's text.
Result<> ExportPicture(const QImage &source, const TExportOptions &options, const QString &fileName,
    const TProgressCallback &progress = {});

// The same work written to an open device; name is used in messages. A failure may leave part of the data in
// the device.
Result<> ExportPictureTo(const QImage &source, const TExportOptions &options, QIODevice &device, const QString &name,
    const TProgressCallback &progress = {});

#pragma once

#include "export/RowSource.h"
#include "model/Result.h"

#include <QByteArray>
#include <QIODevice>
#include <QImage>

// The libjpeg quality for a requested one: its absolute value, brought into 1..100.
int JpegQuality(int quality);

// Baseline JFIF compression with libjpeg's defaults at JpegQuality(quality). Rows are taken top down. With dpi above
// 0 the JFIF density says dpi dots per inch; with 0 it stays libjpeg's default (no unit, 1:1).
// The result keeps the first failure of libjpeg or the device; the device may then hold part of the data.
Result<> PictureToJPEG(int quality, TRowSource &rows, QIODevice &device, int dpi = 0);

// What the print export adds to a JPEG: an ICC profile in APP2 markers (empty: none) and, with fullChroma, colour
// kept at every pixel (4:4:4 sampling) instead of libjpeg's halved colour (4:2:0).
struct TJpegTags
{
    QByteArray iccProfile;
    bool fullChroma = false;
};

// The same with the tags.
Result<> PictureToJPEG(int quality, TRowSource &rows, QIODevice &device, int dpi, const TJpegTags &tags);

// The compressed picture in memory, empty when libjpeg fails; image may be of any format.
QByteArray PictureToJPEG(int quality, const QImage &image);

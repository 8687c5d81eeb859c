#pragma once

#include "export/RowSource.h"

#include <QByteArray>
#include <QIODevice>
#include <QImage>

// The libjpeg quality for a requested one: its absolute value, brought into 1..100.
int JpegQuality(int quality);

// Baseline JFIF compression with libjpeg's defaults at JpegQuality(quality). Rows are taken top down.
// Throws ECorvantaError when libjpeg or the device fails; the device may then hold part of the data.
void PictureToJPEG(int quality, TRowSource &rows, QIODevice &device);

// The compressed picture in memory; image may be of any format.
QByteArray PictureToJPEG(int quality, const QImage &image);

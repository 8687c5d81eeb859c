#pragma once

#include "export/RgbaRowSource.h"
#include "export/RowSource.h"
#include "model/Result.h"

#include <QIODevice>

// Pixels per metre for a resolution in dots per inch, rounded to the nearest: 300 dpi gives 11811, 72 dpi 2835.
// Reading it back as round(ppm * 0.0254) gives the dpi again for every dpi up to 1200 and well beyond.
quint32 PixelsPerMetre(int dpi);

// Writes an 8-bit RGB PNG of the rows, tagged as sRGB (sRGB chunk with gAMA and cHRM), asked for top down one at a
// time, so that only a row is held at once. With dpi above 0 a pHYs chunk carries the resolution in pixels per metre.
// Every write to the device is checked, and a file device is flushed at the end; a failure is returned with the
// device's message, and the device may then hold part of the data (a QSaveFile to be cancelled). Exceptions of the row
// source (out of memory, ECorvantaError) are returned as failures too.
Result<> WritePng(TRowSource &rows, int dpi, QIODevice &device);

// The same as an 8-bit RGBA PNG with straight alpha.
Result<> WritePng(TRgbaRowSource &rows, int dpi, QIODevice &device);

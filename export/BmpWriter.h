#pragma once

#include "export/RowSource.h"
#include "model/Result.h"

#include <QIODevice>
#include <QRgb>

#include <vector>

// The colour table a BMP of the given depth carries: black and white for 1 bit, the 16 standard colours for
// 4 bits, our halftone table for 8 bits, none for 24 bits.
std::vector<QRgb> BmpColourTable(int bits);

// Maps colours to the nearest entry of a table (Euclidean distance in RGB, the first entry wins a tie).
// Remembers recent answers: pictures made of text on a wreath hold few distinct colours.
class TNearestColour
{
public:
    explicit TNearestColour(const std::vector<QRgb> &table);
    int index(uchar red, uchar green, uchar blue);

private:
    std::vector<QRgb> m_table;
    std::vector<quint32> m_cacheKeys; // colour + 1, so 0 marks an empty slot
    std::vector<uchar> m_cacheValues;
};

// Writes an uncompressed Windows BMP of 1, 4, 8 or 24 bits per pixel (any other depth counts as 24). Rows are
// asked for bottom up. The result keeps the device's first failure.
Result<> WriteBmp(TRowSource &rows, int bits, QIODevice &device);

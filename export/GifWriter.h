#pragma once

#include "export/RowSource.h"
#include "model/Result.h"

#include <QIODevice>
#include <QRgb>

#include <vector>

// A frame's colour table and whether it is marked as sorted by use.
struct TGifColourTable
{
    std::vector<QRgb> colours;
    bool sorted = false;
};

// Web-safe index of a colour: each channel goes to the level (v + 3) / 51, index 36 r + 6 g + b.
int WebSafeIndex(int red, int green, int blue);

// The 216 web-safe colours at their indices, then 40 entries of black.
TGifColourTable WebSafeColourTable();

// Orders the entries by descending pixel count (equal counts keep their order), drops the unused ones and marks
// the table sorted; a table already in that order is only marked sorted, and one of at most one entry is left
// alone. Returns, for each old index, its new one (-1 when dropped).
std::vector<int> OptimiseColourTable(TGifColourTable &table, const std::vector<quint64> &counts);

// Index of the first entry of exactly this colour; when there is none the colour is appended (which unmarks the
// sort) unless the table is full, when the entry of its web-safe colour is used instead.
int TransparentIndex(TGifColourTable &table, QRgb colour);

// Smallest number of bits, at least 1, whose power of two holds that many entries.
int GifTableBits(int entries);

// Writes a one-frame GIF of the rows reduced to the web-safe colours. With transparent, the table is optimised
// and the colour of pixel 1, 1 is made transparent. Rows are asked for top down. The result keeps the
// device's first failure.
Result<> WriteGif(TRowSource &rows, bool transparent, QIODevice &device);

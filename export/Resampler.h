#pragma once

#include "export/LargeBuffer.h"

#include <QImage>

#include <vector>

// Source positions and weights that make up each destination pixel along one axis.
struct TContributorTable
{
    std::vector<int> first; // destination i uses entries first[i] .. first[i + 1] - 1
    std::vector<int> pixel; // source position, already mirrored into the picture
    std::vector<double> weight; // not normalised

    int count(int i) const { return first[size_t(i) + 1] - first[size_t(i)]; }
};

// The Hermite filter, support 1.
double HermiteFilter(double t);

// Contributors of a Hermite resample from srcSize to dstSize pixels along one axis (both at least 1).
TContributorTable HermiteContributors(int srcSize, int dstSize);

// Two-pass Hermite resample. The horizontal pass runs at construction into an 8-bit picture of the destination
// width and the source height; the vertical pass makes any destination row on request, so a large picture can
// stream into a writer without ever being held whole.
class THermiteResampler
{
public:
    // Throws ECorvantaError "Source bitmap too small" for an empty source.
    THermiteResampler(const QImage &source, int width, int height);

    int width() const { return m_width; }
    int height() const { return m_height; }

    // Destination row y as RGB bytes. scratch holds 3 * width() doubles. Safe to call from several threads.
    void resampleRow(int y, uchar *rgb, double *scratch) const;

    // The whole destination picture as RGB888.
    QImage resample() const;

    // Whether the blends may take 32 bytes a step where the processor can (the default); either way the bytes are the
    // same. For tests and benchmarks.
    static void useWideVectors(bool on);

    // How many threads the passes use.
    static int threadCount();
    // How many threads pay for themselves on a pass that makes this many bytes: one for a small picture, where
    // starting and waking threads costs more than it saves (a batch renders several pictures at a time anyway).
    static int threadCountFor(size_t bytes);

private:
    int m_width;
    int m_height;
    TContributorTable m_columns;
    TContributorTable m_rows;
    // m_width x source height, RGB. Left uninitialised: the horizontal pass writes every byte.
    TLargeBuffer m_intermediate;
    // In an enlargement, for each pair of neighbouring intermediate rows k and k + 1, a bit for each block of
    // kSameBlock bytes: set where the two rows hold the same bytes. Every destination row blended from those two rows
    // holds the same bytes there too (its weights add up to 1), and copies them instead of blending. Empty otherwise.
    static constexpr size_t kSameBlock = 64;
    size_t m_sameWords = 0; // 64-bit words of bits per pair
    std::vector<quint64> m_same;

    void findSameBlocks();
};

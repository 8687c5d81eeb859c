#pragma once

#include "export/LargeBuffer.h"
#include "export/OutputBuffer.h"

#include <QtGlobal>

#include <vector>

// GIF's variable-length LZW for one image, written as data sub-blocks into an output buffer: the clear code
// first, a clear whenever the last code (4095) would be taken, the end code, then the empty block. Codes grow
// a bit at the same moments as giflib's compressor, so the bytes are those giflib writes for the same pixels.
// The dictionary is a table indexed by (pixel, code): one load per pixel, no hashing.
class TLzwEncoder
{
public:
    // codeSize is the minimum code size byte of the image (2..8); pixels must be below 1 << codeSize.
    TLzwEncoder(int codeSize, TOutputBuffer &output);
    TLzwEncoder(const TLzwEncoder &) = delete;
    TLzwEncoder &operator=(const TLzwEncoder &) = delete;

    void encode(const uchar *pixels, size_t count);
    // Writes the pending code, the end code and the block terminator. Call once, after the last pixels.
    void finish();

private:
    static constexpr int kMaxCode = 4095;

    void put(int code)
    {
        m_bits |= quint64(code) << m_bitCount;
        m_bitCount += m_codeBits;
        while (m_bitCount >= 8) {
            putByte(uchar(m_bits));
            m_bits >>= 8;
            m_bitCount -= 8;
        }
        if (m_nextCode >= m_codeLimit)
            m_codeLimit = 1 << ++m_codeBits;
    }
    void putByte(uchar byte)
    {
        if (m_block[0] == 255)
            flushBlock();
        m_block[++m_block[0]] = byte;
    }
    void flushBlock();
    void reset();

    TOutputBuffer &m_output;
    const int m_codeSize;
    const int m_clearCode;
    const int m_endCode;
    int m_codeBits = 0;
    int m_codeLimit = 0;
    int m_nextCode = 0;
    int m_current = -1; // the string being extended, -1 before the first pixel
    quint64 m_bits = 0;
    int m_bitCount = 0;
    uchar m_block[256] = {}; // [0] holds the count
    // (pixel << 12 | code) -> code of that string, 0 when not yet made. Pixel-major, so that a run of one colour
    // walks one 8 KB slice that stays in the first-level cache.
    TLargeBuffer m_childTable;
    quint16 *m_child;
    std::vector<quint32> m_keyOfCode; // which m_child entry each made code occupies, to clear it again
};

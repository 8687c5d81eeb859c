/*
 * Implements the GIF LZW encoder. Codes are packed least significant bit first into sub-blocks of
 * up to 255 bytes, and the dictionary starts over whenever code 4095 would be made.
 */
#include "export/LzwEncoder.h"

#include <algorithm>

TLzwEncoder::TLzwEncoder(int codeSize, TOutputBuffer &output)
    : m_output(output)
    , m_codeSize(codeSize)
    , m_clearCode(1 << codeSize)
    , m_endCode((1 << codeSize) + 1)
    , m_childTable(size_t(kMaxCode + 1) * 256 * sizeof(quint16))
    , m_child(reinterpret_cast<quint16 *>(m_childTable.data()))
    , m_keyOfCode(size_t(kMaxCode + 1), 0)
{
    // The buffer arrives uninitialised. 0 can mean "no child" because made codes start at endCode
    // + 1, which is 258 for codeSize 8.
    std::fill_n(m_child, size_t(kMaxCode + 1) * 256, quint16(0));
    m_nextCode = m_endCode + 1;
    m_codeBits = m_codeSize + 1;
    m_codeLimit = 1 << m_codeBits;
    put(m_clearCode);
}

void TLzwEncoder::reset()
{
    // Only the entries made since the last clear are zeroed, found through m_keyOfCode, instead of
    // refilling all 2 MB.
    for (int code = m_endCode + 1; code < m_nextCode; ++code)
        m_child[m_keyOfCode[size_t(code)]] = 0;
    m_nextCode = m_endCode + 1;
    m_codeBits = m_codeSize + 1;
    m_codeLimit = 1 << m_codeBits;
}

void TLzwEncoder::encode(const uchar *pixels, size_t count)
{
    size_t i = 0;
    if (m_current < 0) {
        if (count == 0)
            return;
        // m_current carries over between calls, so a string can run across the blocks handed in.
        m_current = pixels[i++];
    }
    int current = m_current;
    quint16 *child = m_child;
    for (; i < count; ++i) {
        const int pixel = pixels[i];
        const quint32 key = (quint32(pixel) << 12) | quint32(current);
        const int next = child[key];
        if (next != 0) {
            current = next;
            continue;
        }
        put(current);
        current = pixel;
        // At 4095, the clear code goes out at the current width, and codes restart at 9 bits for
        // codeSize 8; no entry is made for this string.
        if (m_nextCode >= kMaxCode) {
            put(m_clearCode);
            reset();
        } else {
            child[key] = quint16(m_nextCode);
            m_keyOfCode[size_t(m_nextCode)] = key;
            ++m_nextCode;
        }
    }
    m_current = current;
}

void TLzwEncoder::finish()
{
    if (m_current >= 0)
        put(m_current);
    put(m_endCode);
    // The last partial byte is written padded with zero bits.
    while (m_bitCount > 0) {
        putByte(uchar(m_bits));
        m_bits >>= 8;
        m_bitCount -= 8;
    }
    m_bitCount = 0;
    flushBlock();
    m_output.appendByte(0);
}

void TLzwEncoder::flushBlock()
{
    if (m_block[0] != 0)
        m_output.append(m_block, m_block[0] + 1);
    m_block[0] = 0;
}

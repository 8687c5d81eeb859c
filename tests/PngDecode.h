/*
 * Decodes a PNG held in memory with libpng. DecodePng sets up a read struct that takes its bytes
 * from a PngReadState cursor over the data. pngReadInto then fills a DecodedPng with the header,
 * the pHYs chunk and the rows. Any libpng error goes to pngReadError, which records the message
 * and jumps back to the setjmp in pngReadInto. That turns a failure into a false return and an
 * error string.
 */
#pragma once

#include <QByteArray>

#include <csetjmp>
#include <cstring>
#include <string>

#include <png.h>

// A PNG decoded by libpng as it is stored: 8-bit samples, no conversion, the pHYs chunk if there is one.
struct DecodedPng
{
    std::string error; // empty when the data decoded
    int width = 0;
    int height = 0;
    int channels = 0;
    int bitDepth = 0;
    bool interlaced = false;
    bool hasPhys = false;
    png_uint_32 physX = 0;
    png_uint_32 physY = 0;
    int physUnit = -1;
    QByteArray pixels; // rows top down, width * channels bytes each

    // Row y starts y * width * channels bytes in; with width 3 and 4 channels, row 2 starts at
    // byte 24.
    const uchar *row(int y) const { return reinterpret_cast<const uchar *>(pixels.constData()) + y * width * channels; }
};

namespace detail {

struct PngReadState
{
    const QByteArray *data = nullptr;
    qsizetype at = 0;
    std::string error;
};

inline void pngReadError(png_structp png, png_const_charp message)
{
    static_cast<PngReadState *>(png_get_error_ptr(png))->error = message;
    png_longjmp(png, 1);
}

inline void pngReadData(png_structp png, png_bytep out, size_t size)
{
    auto *state = static_cast<PngReadState *>(png_get_io_ptr(png));
    // A read past the end raises a libpng error instead of copying, and that error ends in
    // pngReadError.
    if (state->at + qsizetype(size) > state->data->size())
        png_error(png, "unexpected end of data");
    memcpy(out, state->data->constData() + state->at, size);
    state->at += qsizetype(size);
}

inline bool pngReadInto(png_structp png, png_infop info, DecodedPng *out)
{
    // The longjmp from pngReadError lands here with a nonzero value, which turns any libpng error
    // raised below into false.
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_read_info(png, info);
    out->width = int(png_get_image_width(png, info));
    out->height = int(png_get_image_height(png, info));
    out->channels = png_get_channels(png, info);
    out->bitDepth = png_get_bit_depth(png, info);
    out->interlaced = png_get_interlace_type(png, info) != PNG_INTERLACE_NONE;
    int unit = 0;
    if (png_get_pHYs(png, info, &out->physX, &out->physY, &unit)) {
        out->hasPhys = true;
        out->physUnit = unit;
    }
    out->pixels.resize(qsizetype(out->width) * out->height * out->channels);
    for (int y = 0; y < out->height; ++y)
        png_read_row(
            png, reinterpret_cast<png_bytep>(out->pixels.data()) + qsizetype(y) * out->width * out->channels, nullptr);
    png_read_end(png, nullptr);
    return true;
}

} // namespace detail

inline DecodedPng DecodePng(const QByteArray &data)
{
    DecodedPng out;
    detail::PngReadState state;
    state.data = &data;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &state, detail::pngReadError, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info) {
        png_destroy_read_struct(&png, &info, nullptr);
        out.error = "out of memory";
        return out;
    }
    png_set_read_fn(png, &state, detail::pngReadData);
    if (!detail::pngReadInto(png, info, &out))
        out.error = state.error.empty() ? "decoding failed" : state.error;
    png_destroy_read_struct(&png, &info, nullptr);
    return out;
}

#pragma once

#include <QByteArray>

#include <gif_lib.h>

#include <algorithm>
#include <cstring>
#include <vector>

// The pixel indices of the one frame of a GIF held in memory, decoded by giflib; empty when it does not decode.
inline std::vector<unsigned char> DecodeGifFrame(const QByteArray &file)
{
    struct Reader
    {
        const QByteArray *data;
        int at;
    } reader {&file, 0};
    auto read = [](GifFileType *gif, GifByteType *out, int size) {
        auto *r = static_cast<Reader *>(gif->UserData);
        const int n = std::min(size, int(r->data->size()) - r->at);
        std::memcpy(out, r->data->constData() + r->at, size_t(n));
        r->at += n;
        return n;
    };
    int error = 0;
    GifFileType *gif = DGifOpen(&reader, read, &error);
    std::vector<unsigned char> pixels;
    if (gif && DGifSlurp(gif) == GIF_OK && gif->ImageCount == 1) {
        const SavedImage &image = gif->SavedImages[0];
        pixels.assign(image.RasterBits, image.RasterBits + image.ImageDesc.Width * image.ImageDesc.Height);
    }
    if (gif)
        DGifCloseFile(gif, &error);
    return pixels;
}

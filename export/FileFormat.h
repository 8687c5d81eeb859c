#pragma once

// The kinds of file the program writes a picture in. What each one takes (transparency, CMYK, bleed, foil) and how
// it is written is its row of OutputFormats() (export/OutputFormats.h).
enum class FileFormat { Png, Svg, Pdf, Jpeg, Bmp, Gif };

#pragma once

// The composition's size: that of the wreath pictures, of the export capture and of the proportion the export's
// aspect-ratio lock keeps.
constexpr int CompositionWidth = 800;
constexpr int CompositionHeight = 443;

// The largest width or height of an exported picture.
constexpr int ExportSizeLimit = 9999;

// The aspect-ratio lock's arithmetic: the exact product divided in double precision, rounded half to even.
int HeightForWidth(int width);
int WidthForHeight(int height);

#pragma once

#include <QFlags>
#include <QString>

// A colour as the project file stores it: 0x00BBGGRR for a plain colour, 0xFF000000 plus a desktop element index
// (0..24) for a system colour resolved when drawn, 0x1FFFFFFF for no colour.
using TColor = qint32;

constexpr TColor clNone = 0x1FFFFFFF;
constexpr TColor clWindow = static_cast<TColor>(0xFF000005u);
constexpr TColor clBtnFace = static_cast<TColor>(0xFF00000Fu);

enum TFontStyle {
    fsBold = 0x1,
    fsItalic = 0x2,
    fsUnderline = 0x4,
};
Q_DECLARE_FLAGS(TFontStyles, TFontStyle)
Q_DECLARE_OPERATORS_FOR_FLAGS(TFontStyles)

// The part of a line record that the project file reads and writes: the formatting fields, and the height and
// caption of the line's label, which the window behind the record provides.
class TLineRecord
{
public:
    virtual ~TLineRecord() = default;

    virtual int LabelHeight() const = 0;
    virtual void SetLabelHeight(int height) = 0;
    virtual QString LabelCaption() const = 0;
    virtual void SetLabelCaption(const QString &caption) = 0;

    QString FontName;
    int FontSize = 0;
    TColor FontColor = 0;
    TFontStyles FontStyle;
    bool Underline = false;
};

#pragma once

#include "model/Result.h"

#include <QByteArray>
#include <QColor>
#include <QString>

#include <array>

// The colour profiles the print files carry, through Little CMS: the sRGB profile that PNG and JPEG pictures are
// tagged with, and the CMYK press profile that the CMYK PDF's colours are converted to and that its output intent
// embeds.

// An ICC v2 sRGB profile (IEC 61966-2.1), built once; a few hundred bytes.
const QByteArray &SrgbIccProfile();

// The CMYK press profile the print files use unless told otherwise: "Corvanta CMYK (from FOGRA39L data)", made at
// build time with Little CMS from Fogra's FOGRA39L characterisation data (tools/cmykprofile) and built into the
// program; zlib-licensed, so that anyone may embed it. CORVANTA_CMYK_PROFILE names a file to use instead.
QString DefaultCmykProfilePath();
// What a path of "" means: the profile CORVANTA_CMYK_PROFILE names, or the built-in one.
QString CmykProfilePath(const QString &chosen = QString());

// The CMYK profile's bytes and its description ("Corvanta CMYK (from FOGRA39L data)"); empty when none was read.
struct TCmykProfile
{
    QByteArray data;
    QString description;
    bool isNull() const { return data.isEmpty(); }
};
// The profile at CmykProfilePath(chosen), read once for each path, or why the file cannot be used.
Result<TCmykProfile> CmykProfile(const QString &chosen = QString());

// How a PDF's output intent names the profile's printing condition: for the well-known characterisations (FOGRA39,
// FOGRA51, GRACoL and SWOP data sets), found in the profile's description, their name in the ICC's registry with
// registered set; otherwise the description itself.
struct TOutputCondition
{
    QString identifier;
    bool registered = false;
};
TOutputCondition OutputConditionOf(const QString &description);

// A CMYK profile file is refused unread beyond this size (the largest press profiles are a few megabytes).
constexpr qint64 MaxCmykProfileSize = 16 * 1024 * 1024;
// Reads a CMYK profile from a regular file of at most MaxCmykProfileSize bytes, and checks it as
// CmykProfileFromData does.
Result<TCmykProfile> ReadCmykProfile(const QString &path);
// Checks a whole CMYK profile before it goes into a print file: its size field is its size, its tag table and every
// tag lie within it, it is a CMYK output profile, Little CMS reads every tag and converts sRGB colours with it. A
// refusal ("its tag table reaches past its end", ...) says what is wrong.
Result<TCmykProfile> CmykProfileFromData(const QByteArray &data);

// Converts sRGB colours to the CMYK profile's inks, 0..1 each, relative colorimetric with black point compensation.
// Neutral colours (red, green and blue equal), and dark colours within a few levels of neutral, become black ink only,
// their K matching the grey's lightness, so that black and grey text print on one plate without registration fringes.
// Not thread safe: one converter per thread.
class TCmykConverter
{
public:
    explicit TCmykConverter(const TCmykProfile &profile);
    ~TCmykConverter();
    TCmykConverter(const TCmykConverter &) = delete;
    TCmykConverter &operator=(const TCmykConverter &) = delete;

    // False when the profile could not be read; convert() then gives a naive conversion.
    bool isValid() const { return m_transform != nullptr; }
    std::array<double, 4> convert(const QColor &color) const;

private:
    void *m_transform = nullptr;
};

#include "export/ColorProfiles.h"

#include <QFile>

#include <algorithm>
#include <cmath>

#include <lcms2.h>

namespace {

constexpr char kDefaultCmykProfile[] = "/usr/share/color/icc/ghostscript/default_cmyk.icc";

QByteArray profileBytes(cmsHPROFILE profile)
{
    cmsUInt32Number size = 0;
    if (!profile || !cmsSaveProfileToMem(profile, nullptr, &size) || size == 0)
        return QByteArray();
    QByteArray data(qsizetype(size), '\0');
    if (!cmsSaveProfileToMem(profile, data.data(), &size))
        return QByteArray();
    data.truncate(qsizetype(size));
    return data;
}

QString descriptionOf(cmsHPROFILE profile)
{
    wchar_t text[256] = {};
    const cmsUInt32Number length = cmsGetProfileInfo(profile, cmsInfoDescription, "en", "US", text, 256);
    return length > 0 ? QString::fromWCharArray(text).trimmed() : QString();
}

TCmykProfile readCmykProfile()
{
    QFile file(CmykProfilePath());
    TCmykProfile result;
    if (!file.open(QIODevice::ReadOnly))
        return result;
    const QByteArray data = file.readAll();
    cmsHPROFILE profile = cmsOpenProfileFromMem(data.constData(), cmsUInt32Number(data.size()));
    if (!profile)
        return result;
    if (cmsGetColorSpace(profile) == cmsSigCmykData && cmsGetDeviceClass(profile) == cmsSigOutputClass) {
        result.data = data;
        result.description = descriptionOf(profile);
    }
    cmsCloseProfile(profile);
    return result;
}

} // namespace

const QByteArray &SrgbIccProfile()
{
    static const QByteArray profile = [] {
        cmsHPROFILE srgb = cmsCreate_sRGBProfile();
        // Version 2 profiles are the ones every reader of PNG and JPEG understands.
        cmsSetProfileVersion(srgb, 2.1);
        QByteArray data = profileBytes(srgb);
        cmsCloseProfile(srgb);
        // Little CMS stamps the profile with the time it was made; a fixed date keeps files of the same drawing the
        // same bytes.
        constexpr char kMade[12] = {0x07, char(0xEA), 0, 1, 0, 1, 0, 0, 0, 0, 0, 0}; // 2026-01-01 00:00:00
        if (data.size() >= 36)
            data.replace(24, 12, QByteArray(kMade, 12));
        return data;
    }();
    return profile;
}

QString CmykProfilePath()
{
    const QString chosen = qEnvironmentVariable("CORVANTA_CMYK_PROFILE");
    return chosen.isEmpty() ? QString::fromLatin1(kDefaultCmykProfile) : chosen;
}

const TCmykProfile &CmykProfile()
{
    static const TCmykProfile profile = readCmykProfile();
    return profile;
}

TCmykConverter::TCmykConverter()
{
    const TCmykProfile &cmyk = CmykProfile();
    if (cmyk.isNull())
        return;
    cmsHPROFILE srgb = cmsCreate_sRGBProfile();
    cmsHPROFILE press = cmsOpenProfileFromMem(cmyk.data.constData(), cmsUInt32Number(cmyk.data.size()));
    if (srgb && press) {
        m_transform = cmsCreateTransform(srgb, TYPE_RGB_DBL, press, TYPE_CMYK_DBL, INTENT_RELATIVE_COLORIMETRIC,
            cmsFLAGS_BLACKPOINTCOMPENSATION | cmsFLAGS_NOCACHE);
    }
    if (press)
        cmsCloseProfile(press);
    if (srgb)
        cmsCloseProfile(srgb);
}

TCmykConverter::~TCmykConverter()
{
    if (m_transform)
        cmsDeleteTransform(static_cast<cmsHTRANSFORM>(m_transform));
}

std::array<double, 4> TCmykConverter::convert(const QColor &color) const
{
    const QColor rgb = color.toRgb();
    const double r = rgb.redF(), g = rgb.greenF(), b = rgb.blueF();
    if (rgb.red() == rgb.green() && rgb.green() == rgb.blue()) {
        // K only: the ink that leaves the grey's sRGB lightness (L*), taken linearly from paper to full black.
        const double linear = r <= 0.04045 ? r / 12.92 : std::pow((r + 0.055) / 1.055, 2.4);
        const double lightness = linear > 216.0 / 24389 ? 116 * std::cbrt(linear) - 16 : linear * 24389.0 / 27;
        return {0, 0, 0, std::clamp(1 - lightness / 100, 0.0, 1.0)};
    }
    if (!m_transform) {
        const double k = 1 - std::max({r, g, b});
        if (k >= 1)
            return {0, 0, 0, 1};
        return {(1 - r - k) / (1 - k), (1 - g - k) / (1 - k), (1 - b - k) / (1 - k), k};
    }
    const double in[3] = {r, g, b};
    double out[4] = {};
    cmsDoTransform(static_cast<cmsHTRANSFORM>(m_transform), in, out, 1);
    std::array<double, 4> result;
    for (int i = 0; i < 4; ++i)
        result[size_t(i)] = std::clamp(out[i] / 100.0, 0.0, 1.0);
    return result;
}

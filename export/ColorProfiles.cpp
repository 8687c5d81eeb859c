#include "export/ColorProfiles.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QPair>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

#include <lcms2.h>

namespace {

constexpr char kDefaultCmykProfile[] = ":/color/corvanta-cmyk.icc";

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

quint32 bigEndian32(const QByteArray &data, qsizetype at)
{
    const auto *bytes = reinterpret_cast<const uchar *>(data.constData() + at);
    return quint32(bytes[0]) << 24 | quint32(bytes[1]) << 16 | quint32(bytes[2]) << 8 | quint32(bytes[3]);
}

QString signatureText(quint32 signature)
{
    QString text;
    for (const int shift : {24, 16, 8, 0}) {
        const char c = char(signature >> shift & 0xFF);
        text += c >= 0x20 && c < 0x7F ? QChar::fromLatin1(c) : QChar(u'?');
    }
    return text;
}

// The layout of the file: header, tag count and table, each tag within the size the header gives.
QString layoutError(const QByteArray &data)
{
    constexpr qsizetype kHeader = 128;
    if (data.size() < kHeader + 4)
        return QStringLiteral("it is too short for a colour profile");
    const quint32 declared = bigEndian32(data, 0);
    if (declared != quint64(data.size()))
        return QStringLiteral("its header gives its size as %1 bytes, but it holds %2").arg(declared).arg(data.size());
    if (bigEndian32(data, 36) != 0x61637370) // "acsp"
        return QStringLiteral("it is not a colour profile");
    const quint64 count = bigEndian32(data, kHeader);
    const quint64 tableEnd = kHeader + 4 + 12 * count;
    if (tableEnd > quint64(data.size()))
        return QStringLiteral("its tag table reaches past its end");
    for (quint64 i = 0; i < count; ++i) {
        const qsizetype entry = qsizetype(kHeader + 4 + 12 * i);
        const quint64 offset = bigEndian32(data, entry + 4);
        const quint64 size = bigEndian32(data, entry + 8);
        if (offset < tableEnd || offset + size > quint64(data.size()))
            return QStringLiteral("its tag \"%1\" lies outside it").arg(signatureText(bigEndian32(data, entry)));
    }
    return QString();
}

// Little CMS's reading of the profile: every tag, and the conversion the print files use.
QString colorManagementError(cmsHPROFILE profile)
{
    if (cmsGetColorSpace(profile) != cmsSigCmykData || cmsGetDeviceClass(profile) != cmsSigOutputClass)
        return QStringLiteral("it is not a CMYK output profile");
    // The tags a conversion in either direction and a reader of the print file use, where the profile has them; other
    // (private) tags may be of types Little CMS does not know, and only have to lie within the file.
    for (const cmsTagSignature signature : {cmsSigProfileDescriptionTag, cmsSigCopyrightTag, cmsSigMediaWhitePointTag,
             cmsSigMediaBlackPointTag, cmsSigChromaticAdaptationTag, cmsSigAToB0Tag, cmsSigAToB1Tag, cmsSigAToB2Tag,
             cmsSigBToA0Tag, cmsSigBToA1Tag, cmsSigBToA2Tag, cmsSigGamutTag}) {
        if (cmsIsTag(profile, signature) && !cmsReadTag(profile, signature))
            return QStringLiteral("its tag \"%1\" cannot be read").arg(signatureText(quint32(signature)));
    }
    cmsHPROFILE srgb = cmsCreate_sRGBProfile();
    cmsHTRANSFORM toInks = cmsCreateTransform(srgb, TYPE_RGB_DBL, profile, TYPE_CMYK_DBL, INTENT_RELATIVE_COLORIMETRIC,
        cmsFLAGS_BLACKPOINTCOMPENSATION | cmsFLAGS_NOCACHE);
    cmsHTRANSFORM fromInks = cmsCreateTransform(
        profile, TYPE_CMYK_DBL, srgb, TYPE_RGB_DBL, INTENT_RELATIVE_COLORIMETRIC, cmsFLAGS_NOCACHE);
    cmsCloseProfile(srgb);
    bool converts = toInks && fromInks;
    // A few colours there and back, as the print files convert them: every ink a number.
    for (const double grey : {0.0, 0.5, 1.0}) {
        if (!converts)
            break;
        const double rgb[3] = {grey, 1 - grey, grey};
        double inks[4] = {};
        double back[3] = {};
        cmsDoTransform(toInks, rgb, inks, 1);
        cmsDoTransform(fromInks, inks, back, 1);
        converts = std::all_of(std::begin(inks), std::end(inks), [](double v) { return std::isfinite(v); })
            && std::all_of(std::begin(back), std::end(back), [](double v) { return std::isfinite(v); });
    }
    if (toInks)
        cmsDeleteTransform(toInks);
    if (fromInks)
        cmsDeleteTransform(fromInks);
    return converts ? QString() : QStringLiteral("Little CMS cannot convert colours with it");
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

QString DefaultCmykProfilePath()
{
    return QString::fromLatin1(kDefaultCmykProfile);
}

QString CmykProfilePath(const QString &chosen)
{
    if (!chosen.isEmpty())
        return chosen;
    const QString named = qEnvironmentVariable("CORVANTA_CMYK_PROFILE");
    return named.isEmpty() ? DefaultCmykProfilePath() : named;
}

TOutputCondition OutputConditionOf(const QString &description)
{
    // The characterisation data sets' names as the ICC registers them, found by the names profiles carry.
    static const struct
    {
        const char *pattern;
        const char *identifier;
    } known[] = {
        {"FOGRA(\\d{2})", nullptr},
        {"ISO\\s*Coated\\s*v2", "FOGRA39"},
        {"PSO\\s*Coated\\s*v3", "FOGRA51"},
        {"PSO\\s*Uncoated\\s*v3", "FOGRA52"},
        {"GRACoL\\s*2013|CRPC6", "CGATS21_CRPC6"},
        {"SWOP\\s*2013|CRPC5", "CGATS21_CRPC5"},
        {"GRACoL\\s*2006|GRACoL2006_Coated1", "CGATS TR 006"},
        {"SWOP\\s*2006\\s*_?\\s*Coated\\s*5|SWOP2006_Coated5", "CGATS TR 005"},
        {"SWOP\\s*2006\\s*_?\\s*Coated\\s*3|SWOP2006_Coated3", "CGATS TR 003"},
    };
    for (const auto &entry : known) {
        const QRegularExpression pattern(QString::fromLatin1(entry.pattern), QRegularExpression::CaseInsensitiveOption);
        const QRegularExpressionMatch match = pattern.match(description);
        if (match.hasMatch()) {
            return {
                entry.identifier ? QString::fromLatin1(entry.identifier) : QStringLiteral("FOGRA") + match.captured(1),
                true};
        }
    }
    return {description, false};
}

Result<TCmykProfile> CmykProfileFromData(const QByteArray &data)
{
    if (const QString refused = layoutError(data); !refused.isEmpty())
        return Result<TCmykProfile>::failure(refused);
    cmsHPROFILE profile = cmsOpenProfileFromMem(data.constData(), cmsUInt32Number(data.size()));
    if (!profile)
        return Result<TCmykProfile>::failure(QStringLiteral("Little CMS cannot read it"));
    const QString refused = colorManagementError(profile);
    TCmykProfile result;
    if (refused.isEmpty()) {
        result.data = data;
        result.description = descriptionOf(profile);
    }
    cmsCloseProfile(profile);
    if (!refused.isEmpty())
        return Result<TCmykProfile>::failure(refused);
    return Result<TCmykProfile>::success(result);
}

Result<TCmykProfile> ReadCmykProfile(const QString &path)
{
    const auto refuse = [](const QString &reason) { return Result<TCmykProfile>::failure(reason); };
    const QString tooLarge = QStringLiteral("it is larger than %1 MB, more than any colour profile holds")
                                 .arg(MaxCmykProfileSize / (1024 * 1024));
    const QFileInfo info(path);
    // Only regular files are opened: a FIFO or a device would block or never end.
    if (!info.exists())
        return refuse(QStringLiteral("no such file"));
    if (info.isDir())
        return refuse(QStringLiteral("it is a folder"));
    if (!info.isFile())
        return refuse(QStringLiteral("it is not a regular file"));
    if (info.size() > MaxCmykProfileSize)
        return refuse(tooLarge);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return refuse(file.errorString());
    // One byte more than allowed tells a file that grew after its size was looked at.
    const QByteArray data = file.read(MaxCmykProfileSize + 1);
    if (file.error() != QFileDevice::NoError)
        return refuse(file.errorString());
    if (data.size() > MaxCmykProfileSize)
        return refuse(tooLarge);
    return CmykProfileFromData(data);
}

Result<TCmykProfile> CmykProfile(const QString &chosen)
{
    // Read once for each file as it is (the last few kept): a program (or a test) that names another profile gets
    // that one, a file replaced since is read again, a file that failed is tried again.
    static QMutex mutex;
    static QList<QPair<QString, TCmykProfile>> read;
    const QString path = CmykProfilePath(chosen);
    const QFileInfo info(path);
    const QString wanted = path + QLatin1Char('\n') + QString::number(info.size()) + QLatin1Char('\n')
        + QString::number(info.lastModified().toMSecsSinceEpoch());
    const QMutexLocker locker(&mutex);
    for (const auto &[key, profile] : std::as_const(read)) {
        if (key == wanted)
            return Result<TCmykProfile>::success(profile);
    }
    Result<TCmykProfile> profile = ReadCmykProfile(path);
    if (!profile)
        return profile;
    read.prepend({wanted, profile.value()});
    if (read.size() > 4)
        read.removeLast();
    return profile;
}

TCmykConverter::TCmykConverter(const TCmykProfile &cmyk)
{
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

namespace {
// How near to black a colour is taken as black: its brightest channel and the spread of its channels, of 255.
constexpr int kNearBlackMaximum = 40;
constexpr int kNearBlackSpread = 8;
} // namespace

std::array<double, 4> TCmykConverter::convert(const QColor &color) const
{
    const QColor rgb = color.toRgb();
    const double r = rgb.redF(), g = rgb.greenF(), b = rgb.blueF();
    const int low = std::min({rgb.red(), rgb.green(), rgb.blue()});
    const int high = std::max({rgb.red(), rgb.green(), rgb.blue()});
    // A colour a hair from black (#0A0A0C, #010000) would come out as a rich black of nearly 300 % ink, which thin
    // lines and text cannot hold in register: it goes on K alone, as its grey.
    const bool nearBlack = high <= kNearBlackMaximum && high - low <= kNearBlackSpread;
    if (low == high || nearBlack) {
        // K only: the ink that leaves the grey's sRGB lightness (L*), taken linearly from paper to full black.
        const double grey = (r + g + b) / 3;
        const double linear = grey <= 0.04045 ? grey / 12.92 : std::pow((grey + 0.055) / 1.055, 2.4);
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

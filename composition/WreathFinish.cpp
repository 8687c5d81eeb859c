#include "composition/WreathFinish.h"

#include <QLinearGradient>

#include <array>
#include <initializer_list>
#include <utility>

namespace {

struct Metal
{
    const char *name;
    const char *title;
    // Shadow, body and highlight: the bands alternate so that every leaf catches some light and some shade.
    QRgb shadow;
    QRgb body;
    QRgb light;
    // The same on light paper, where the highlight has to stay off the paper and the body still read as the metal
    // (gold as gold, not ochre; silver as bright metal, not graphite).
    QRgb paperShadow;
    QRgb paperBody;
    QRgb paperLight;
};

constexpr std::array<Metal, WreathFinishCount> kMetals = {{
    {"flat", "Flat", 0, 0, 0, 0, 0, 0},
    {"gold", "Gold", 0x8a6414, 0xd4af37, 0xfff0b3, 0x8a5f0a, 0xc99a1e, 0xf0cf5a},
    {"silver", "Silver", 0x6e7378, 0xbfc4c9, 0xffffff, 0x676d74, 0x9da3aa, 0xd2d6db},
    {"bronze", "Bronze", 0x5e3a16, 0xb0713a, 0xf2c394, 0x5a3312, 0x9a5c26, 0xd79a5e},
    {"rose-gold", "Rose Gold", 0x8c4f45, 0xd99a8c, 0xffe1d6, 0x8a4a40, 0xc27b6c, 0xe8b3a5},
    {"champagne", "Champagne", 0x8c7a55, 0xd8c69a, 0xfbf3dc, 0x7e6c45, 0xb8a372, 0xe2d3a8},
    {"platinum", "Platinum", 0x7a7c80, 0xd5d7da, 0xffffff, 0x707378, 0xaeb2b7, 0xdcdfe2},
    {"copper", "Copper", 0x6a2e12, 0xb8643a, 0xf5b28a, 0x66280c, 0xa85428, 0xe08c5c},
}};

// A metal's three tones on the given paper: on light paper its own lower scale, whose highlight stands off the paper.
struct Tones
{
    QColor light;
    QColor body;
    QColor shadow;
};

Tones metalTones(const Metal &metal, const QColor &paper)
{
    const bool lightPaper = paper.alpha() > 0 && paper.lightness() > 160;
    if (!lightPaper)
        return {QColor::fromRgb(metal.light), QColor::fromRgb(metal.body), QColor::fromRgb(metal.shadow)};
    return {QColor::fromRgb(metal.paperLight), QColor::fromRgb(metal.paperBody), QColor::fromRgb(metal.paperShadow)};
}

QColor mixed(const QColor &a, const QColor &b, double t)
{
    return QColor::fromRgbF(float(a.redF() + (b.redF() - a.redF()) * t),
        float(a.greenF() + (b.greenF() - a.greenF()) * t), float(a.blueF() + (b.blueF() - a.blueF()) * t));
}

// The gradient through the given stops, padded with its end colours beyond them.
QBrush gradientBrush(QLinearGradient gradient, std::initializer_list<std::pair<double, QColor>> stops)
{
    for (const auto &[at, color] : stops)
        gradient.setColorAt(at, color);
    gradient.setSpread(QGradient::PadSpread);
    return QBrush(gradient);
}

} // namespace

QString WreathFinishName(WreathFinish finish)
{
    return QLatin1String(kMetals[size_t(finish)].name);
}

QString WreathFinishTitle(WreathFinish finish)
{
    return QLatin1String(kMetals[size_t(finish)].title);
}

bool WreathFinishFromName(const QString &name, WreathFinish *finish)
{
    for (int i = 0; i < WreathFinishCount; ++i) {
        if (name.compare(QLatin1String(kMetals[size_t(i)].name), Qt::CaseInsensitive) == 0) {
            *finish = WreathFinish(i);
            return true;
        }
    }
    return false;
}

QString WreathFinishNameList()
{
    QStringList names;
    for (int i = 0; i < WreathFinishCount; ++i)
        names.append(WreathFinishName(WreathFinish(i)));
    const QString last = names.takeLast();
    return names.join(QLatin1String(", ")) + QLatin1String(" or ") + last;
}

WreathInk WreathInk::transformed(const QTransform &transform) const
{
    WreathInk moved = *this;
    for (QBrush *brush : {&moved.body, &moved.shade, &moved.gleam})
        brush->setTransform(brush->transform() * transform);
    return moved;
}

WreathInk WreathMetalInk(WreathFinish finish, const QColor &flat, const QColor &paper)
{
    if (finish == WreathFinish::Flat)
        return WreathInk(QBrush(flat));
    const Tones tones = metalTones(kMetals[size_t(finish)], paper);
    // From the upper left of the whole picture to its lower right: one light for both branches.
    const QLinearGradient across(QPointF(60.0, 0.0), QPointF(740.0, 443.0));
    const auto bands = [&across](const QColor &light, const QColor &body, const QColor &shadow, const QColor &towards,
                           double amount) {
        const auto tone = [&](const QColor &c) { return mixed(c, towards, amount); };
        return gradientBrush(across,
            {
                {0.00, tone(light)},
                {0.16, tone(body)},
                {0.30, tone(light)},
                {0.46, tone(body)},
                {0.62, tone(shadow)},
                {0.76, tone(body)},
                {0.88, tone(light)},
                {1.00, tone(body)},
            });
    };
    WreathInk ink;
    ink.shaded = true;
    ink.shadowColor = tones.shadow;
    ink.shadeAmount = 0.6;
    ink.gleamColor = paper.alpha() > 0 && paper.lightness() > 160 ? tones.light : mixed(tones.light, Qt::white, 0.5);
    ink.gleamAmount = 0.65;
    const QColor middle = mixed(tones.body, tones.shadow, 0.5);
    ink.body = bands(tones.light, tones.body, middle, Qt::black, 0.0);
    ink.shade = bands(tones.light, tones.body, middle, ink.shadowColor, ink.shadeAmount);
    ink.gleam = bands(tones.light, tones.body, middle, ink.gleamColor, ink.gleamAmount);
    return ink;
}

QBrush WreathInkBrush(WreathFinish finish, const QColor &flat, const QColor &paper)
{
    return WreathMetalInk(finish, flat, paper).body;
}

QBrush TextInkBrush(WreathFinish finish, const QColor &flat, const QColor &paper, qreal top, qreal bottom)
{
    if (finish == WreathFinish::Flat || !(bottom > top))
        return QBrush(flat);
    const Tones tones = metalTones(kMetals[size_t(finish)], paper);
    // Straight down the letters: a bright upper face, a dark horizon a little below the middle, light again near the
    // baseline, as polished metal reflects a sky above and ground below.
    return gradientBrush(QLinearGradient(QPointF(0.0, top), QPointF(0.0, bottom)),
        {
            {0.00, tones.body},
            {0.18, tones.light},
            {0.45, tones.body},
            {0.52, tones.shadow},
            {0.70, tones.body},
            {0.92, tones.light},
            {1.00, tones.body},
        });
}

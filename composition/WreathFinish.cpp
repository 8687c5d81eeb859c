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
};

constexpr std::array<Metal, WreathFinishCount> kMetals = {{
    {"flat", "Flat", 0, 0, 0},
    {"gold", "Gold", 0x8a6414, 0xd4af37, 0xfff0b3},
    {"silver", "Silver", 0x6e7378, 0xbfc4c9, 0xffffff},
    {"bronze", "Bronze", 0x5e3a16, 0xb0713a, 0xf2c394},
    {"rose-gold", "Rose Gold", 0x8c4f45, 0xd99a8c, 0xffe1d6},
}};

// A metal's three tones on the given paper. Thin strokes on light paper need the darker half of the metal's scale: each
// tone steps down towards the shadow (light to body, body halfway to shadow), which keeps gold golden where darkening
// every tone alike turns it olive. The pale metals (silver, rose gold) then go down in lightness, and as much in
// saturation so that they stay muted, until their highlights stand off the paper.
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
    const auto mix = [](QRgb a, QRgb b) {
        return qRgb((qRed(a) + qRed(b)) / 2, (qGreen(a) + qGreen(b)) / 2, (qBlue(a) + qBlue(b)) / 2);
    };
    Tones tones {QColor::fromRgb(metal.body), QColor::fromRgb(mix(metal.body, metal.shadow)),
        QColor::fromRgb(metal.shadow).darker(125)};
    if (tones.light.lightness() > 140) {
        const float scale = 140.0f / float(tones.light.lightness());
        for (QColor *tone : {&tones.light, &tones.body, &tones.shadow}) {
            const QColor hsl = tone->toHsl();
            tone->setHslF(hsl.hslHueF(), hsl.hslSaturationF() * scale, hsl.lightnessF() * scale);
            *tone = tone->toRgb();
        }
    }
    return tones;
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

QBrush WreathInkBrush(WreathFinish finish, const QColor &flat, const QColor &paper)
{
    if (finish == WreathFinish::Flat)
        return QBrush(flat);
    const Tones tones = metalTones(kMetals[size_t(finish)], paper);
    // Diagonal across the left branch; the painter's mirror carries it to the right branch.
    return gradientBrush(QLinearGradient(QPointF(40.0, 10.0), QPointF(230.0, 440.0)),
        {
            {0.00, tones.body},
            {0.10, tones.light},
            {0.22, tones.body},
            {0.36, tones.shadow},
            {0.50, tones.body},
            {0.60, tones.light},
            {0.72, tones.body},
            {0.86, tones.shadow},
            {1.00, tones.body},
        });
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

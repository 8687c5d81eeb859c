/*
 * Maps animation kinds and easings to and from their names through constant tables indexed by the
 * enum's value, and checks options and compositions before a clip is made. It also computes each
 * frame's reveal state from a progress value. A frame index becomes progress through frameCount
 * and progressAt, which applies Ease. AnimationFrameAt then turns that progress into an opacity, a
 * shine position, or wreath growth with staggered per-line timings. Progress of 1 or more yields a
 * default-constructed frame, the still picture.
 */
#include "animation/Animation.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

struct KindRow
{
    AnimationKind kind;
    const char *name;
    const char *title;
};
// Rows are in enum order because AnimationKindName and AnimationKindTitle index this table by
// int(kind), so a new kind needs its row at the same position.
constexpr KindRow kKinds[] = {
    {AnimationKind::Grow, "grow", "Grow"},
    {AnimationKind::Fade, "fade", "Fade In"},
    {AnimationKind::Shine, "shine", "Shine"},
};

struct EasingRow
{
    AnimationEasing easing;
    const char *name;
    const char *title;
};
// Same enum-order rule as kKinds: the easing functions index this table by int(easing).
constexpr EasingRow kEasings[] = {
    {AnimationEasing::Linear, "linear", "Linear"},
    {AnimationEasing::EaseIn, "ease-in", "Ease In"},
    {AnimationEasing::EaseOut, "ease-out", "Ease Out"},
    {AnimationEasing::EaseInOut, "ease-in-out", "Ease In and Out"},
};

// The grow animation's plan: the wreath grows over the first part, then the lines come in one after the other,
// each rising by LineDrop composition pixels as it fades in.
constexpr double kWreathEnd = 0.6;
// The lines start at 0.5, before the wreath finishes at 0.6, so the two overlap for a tenth of the
// clip.
constexpr double kLinesStart = 0.5;
constexpr double kLineDrop = 14.0;

// Clamped to 0..1, with zero slope at both ends so a line starts and stops fading gently; for
// example 0.25 gives 0.0625 × 2.5 = 0.15625, and 0.5 gives 0.5.
double smoothstep(double x)
{
    x = std::clamp(x, 0.0, 1.0);
    return x * x * (3.0 - 2.0 * x);
}

} // namespace

QString AnimationKindName(AnimationKind kind)
{
    return QLatin1String(kKinds[int(kind)].name);
}

QString AnimationKindTitle(AnimationKind kind)
{
    return QLatin1String(kKinds[int(kind)].title);
}

// Matches only the short names, ignoring case; titles are not accepted, and on no match *kind is
// left untouched.
bool AnimationKindFromName(const QString &name, AnimationKind *kind)
{
    for (const KindRow &row : kKinds) {
        if (name.compare(QLatin1String(row.name), Qt::CaseInsensitive) == 0) {
            *kind = row.kind;
            return true;
        }
    }
    return false;
}

QString AnimationEasingName(AnimationEasing easing)
{
    return QLatin1String(kEasings[int(easing)].name);
}

QString AnimationEasingTitle(AnimationEasing easing)
{
    return QLatin1String(kEasings[int(easing)].title);
}

bool AnimationEasingFromName(const QString &name, AnimationEasing *easing)
{
    for (const EasingRow &row : kEasings) {
        if (name.compare(QLatin1String(row.name), Qt::CaseInsensitive) == 0) {
            *easing = row.easing;
            return true;
        }
    }
    return false;
}

int AnimationOptions::frameCount() const
{
    // For example, 2 s at 25 fps gives 50 frames, while 0.1 s at 1 fps rounds to 0 and is raised
    // to 1.
    return std::max(1, int(std::lround(duration * fps)));
}

double AnimationOptions::progressAt(int frame) const
{
    const int frames = frameCount();
    // The last frame is set to exactly 1 rather than eased, so it is the still picture. With 50
    // frames, frame 49 gives 1.0, frame 24 gives Ease(24/49), and negative frames count as frame
    // 0.
    if (frames <= 1 || frame >= frames - 1)
        return 1.0;
    return Ease(easing, std::max(0, frame) / double(frames - 1));
}

Result<> AnimationOptionsError(const AnimationOptions &options)
{
    // Written as a negation so that a NaN duration fails too, since every comparison with NaN is
    // false.
    if (!(options.duration >= AnimationOptions::MinDuration && options.duration <= AnimationOptions::MaxDuration))
        return Result<>::failure(QStringLiteral("The duration must be %1 to %2 seconds.")
                                     .arg(AnimationOptions::MinDuration)
                                     .arg(AnimationOptions::MaxDuration));
    if (options.fps < AnimationOptions::MinFps || options.fps > AnimationOptions::MaxFps)
        return Result<>::failure(QStringLiteral("The frame rate must be %1 to %2 frames a second.")
                                     .arg(AnimationOptions::MinFps)
                                     .arg(AnimationOptions::MaxFps));
    return Result<>::success();
}

Result<> AnimationCompositionError(const Composition &composition, const AnimationOptions &options)
{
    if (options.kind == AnimationKind::Shine && composition.finish == WreathFinish::Flat
        && composition.textFinish == WreathFinish::Flat)
        return Result<>::failure(
            QStringLiteral("A shine sweeps across metal: give the wreath or the text a metal finish."));
    return Result<>::success();
}

double Ease(AnimationEasing easing, double t)
{
    // Every curve maps 0 to 0 and 1 to 1. EaseInOut is symmetric: 0.25 gives 4 × 0.015625 =
    // 0.0625, and 0.75 gives 1 − 0.5³/2 = 0.9375.
    t = std::clamp(t, 0.0, 1.0);
    switch (easing) {
    case AnimationEasing::Linear:
        return t;
    case AnimationEasing::EaseIn:
        return t * t * t;
    case AnimationEasing::EaseOut:
        return 1.0 - std::pow(1.0 - t, 3.0);
    case AnimationEasing::EaseInOut:
        return t < 0.5 ? 4.0 * t * t * t : 1.0 - std::pow(-2.0 * t + 2.0, 3.0) / 2.0;
    }
    // Reached only for a value outside the enum.
    return t;
}

bool AnimationFrame::still() const
{
    const bool linesShown = std::all_of(reveal.lines.cbegin(), reveal.lines.cend(),
        [](const CompositionReveal::Line &line) { return line.opacity >= 1.0 && line.drop == 0.0; });
    return std::isnan(shine) && reveal.opacity >= 1.0 && reveal.wreath.complete() && linesShown;
}

AnimationFrame AnimationFrameAt(const Composition &composition, AnimationKind kind, double progress)
{
    AnimationFrame frame;
    if (progress >= 1.0)
        return frame;
    // Negative progress is treated as the first frame.
    progress = std::max(0.0, progress);
    switch (kind) {
    case AnimationKind::Fade:
        frame.reveal.opacity = progress;
        break;
    case AnimationKind::Shine:
        // The band enters at the left edge and has left the picture at the right by the end.
        frame.shine = -AnimationFrame::ShineHalfWidth + progress * (1.0 + 2.0 * AnimationFrame::ShineHalfWidth);
        break;
    case AnimationKind::Grow: {
        // The wreath is full from progress 0.6 on; at 0.3 it is half grown.
        frame.reveal.wreath.grown = std::min(1.0, progress / kWreathEnd);
        // The lines that show text come in top first, their times overlapping, the last one ending with the clip.
        QList<int> shown;
        for (int k = 0; k < composition.lineCount(); ++k) {
            if (!composition.lines.at(k).text.trimmed().isEmpty())
                shown.append(k);
        }
        const int count = int(shown.size());
        const double span = 1.0 - kLinesStart;
        // The lines share the last 0.5 of progress. With several lines, each takes 0.25 and their
        // starts are spread over the remaining 0.25. Three lines therefore start at 0.5, 0.625 and
        // 0.75, and the last ends at 1. A single line takes the whole 0.5, and with none the loop
        // below does nothing.
        const double each = count > 1 ? span / 2.0 : span;
        const double step = count > 1 ? (span - each) / (count - 1) : 0.0;
        // The reveal's lines are sized to every composition line, and blank lines keep the default
        // values; only the lines in shown are set.
        frame.reveal.lines.resize(composition.lineCount());
        for (int i = 0; i < count; ++i) {
            // u is the line's own time. At u = 0.5, opacity is 0.5 and the drop is 14 × 0.25 = 3.5
            // pixels.
            const double u = std::clamp((progress - kLinesStart - i * step) / each, 0.0, 1.0);
            CompositionReveal::Line &line = frame.reveal.lines[shown.at(i)];
            line.opacity = smoothstep(u);
            line.drop = kLineDrop * std::pow(1.0 - u, 2.0);
        }
        break;
    }
    }
    return frame;
}

#pragma once

#include "composition/Composition.h"
#include "composition/CompositionRenderer.h"
#include "model/Result.h"

#include <QString>
#include <QStringList>

#include <limits>

// How the laurel comes on screen: it grows (the leaves sprout pair by pair from the foot up, then the lines fade
// and rise in, top first), fades in, or stands while a light sweeps across its metal.
enum class AnimationKind { Grow, Fade, Shine };
// How the clip's time runs: evenly, slow at the start, slow at the end, or both.
enum class AnimationEasing { Linear, EaseIn, EaseOut, EaseInOut };

inline constexpr int AnimationKindCount = 3;
inline constexpr int AnimationEasingCount = 4;

// The names the batch tool and the settings use ("grow", "fade", "shine"; "linear", "ease-in", "ease-out",
// "ease-in-out") and what the window shows.
QString AnimationKindName(AnimationKind kind);
QString AnimationKindTitle(AnimationKind kind);
bool AnimationKindFromName(const QString &name, AnimationKind *kind);
QString AnimationEasingName(AnimationEasing easing);
QString AnimationEasingTitle(AnimationEasing easing);
bool AnimationEasingFromName(const QString &name, AnimationEasing *easing);

// The clip: what happens, for how long, at how many frames a second.
struct AnimationOptions
{
    static constexpr double MinDuration = 0.1;
    static constexpr double MaxDuration = 60.0;
    static constexpr int MinFps = 1;
    static constexpr int MaxFps = 120;

    AnimationKind kind = AnimationKind::Grow;
    double duration = 2.0; // seconds
    int fps = 25;
    AnimationEasing easing = AnimationEasing::EaseInOut;

    // duration x fps rounded, at least 1.
    int frameCount() const;
    // How far the animation is at a frame, eased: 0 at the first, exactly 1 at the last (the still picture).
    double progressAt(int frame) const;
};

// Whether the options make a clip, or why not (duration, frame rate).
Result<> AnimationOptionsError(const AnimationOptions &options);
// Whether the composition can take the animation, or why not (a shine needs a metal finish on the wreath or the text).
Result<> AnimationCompositionError(const Composition &composition, const AnimationOptions &options);

// t (0..1) through the easing curve; 0 and 1 stay where they are.
double Ease(AnimationEasing easing, double t);

// One frame of a clip: how much of the composition shows, and where the light of a shine lies.
struct AnimationFrame
{
    CompositionReveal reveal;
    // The middle of the light's band across the picture, 0 at its left edge and 1 at its right; the band lies wholly
    // outside the picture below -ShineHalfWidth and above 1 + ShineHalfWidth. NaN: no light.
    double shine = std::numeric_limits<double>::quiet_NaN();
    static constexpr double ShineHalfWidth = 0.12;

    bool still() const;
};

// The frame at progress p (0..1) of an animation of the composition; at 1 the still picture.
AnimationFrame AnimationFrameAt(const Composition &composition, AnimationKind kind, double progress);

#pragma once

#include <algorithm>

// How far a wreath has grown, for the frames of an animation: the branches sprout from the foot towards the tip,
// each leaf (fruit, tie) growing from its base to full size as the growth passes the place where it sits. The stem
// is drawn up to the growth's front. The default is the whole wreath, drawn exactly as a still.
struct WreathGrowth
{
    // The share of the branch grown, 0 (nothing) to 1 (all of it).
    double grown = 1.0;

    // How much of the branch a leaf takes to grow to full size, as a share of the branch.
    static constexpr double Sprout = 0.12;

    bool complete() const { return grown >= 1.0; }
    // The size of something sitting at place (0 foot, 1 tip) of the branch: 0 not yet out, 1 full.
    double scaleAt(double place) const
    {
        if (complete())
            return 1.0;
        return std::clamp((grown * (1.0 + Sprout) - place) / Sprout, 0.0, 1.0);
    }
    // How far along the branch the stem is drawn, 0 to 1.
    double stemReach() const { return std::clamp(grown * (1.0 + Sprout), 0.0, 1.0); }
};

#pragma once

// The parameters a drawn wreath look is made from. A design describes the left branch in the 800 x 443 coordinates
// of the wreath pictures; WreathPainter draws it and its mirror image. Every setter returns a changed copy, so a
// catalogue row reads as a chain: WreathDesign(LeafShape::Olive).leaves(15).lean(34).fruit(Fruit::Berries, 3).
enum class LeafShape {
    Laurel, // pointed, widest below the middle
    Olive, // long and narrow
    Bay, // broad ellipse
    Myrtle, // small and round
    Oak, // lobed edges
    Ivy, // three lobes from a broad base
    Frond, // long thin leaflets, as on a palm or fern
    Grain, // plump wheat grains with awns
    Feather, // a quill's vane, notched on its outer edge
    Pinna, // a fern's leaflet, its edges cut into rounded lobes
};

enum class LeafArrangement {
    Pairs, // an outer and an inner leaf at each node
    Alternating, // outer and inner leaves take turns
    Staggered, // outer leaves only, every other one steeper
    Single, // outer leaves only, one rank
};

enum class WreathFruit { None, Berries, Acorns, Olives };

enum class WreathTie {
    None,
    Band, // three turns of cord around the foot of each stem
    Ribbon, // a band with two fluttering ribbon ends
};

// Where the two branches' feet end under the wreath's middle. A project stores it by its number.
enum class WreathFoot {
    Apart, // each branch ends at its own foot
    Crossed, // the stems run on under the middle and cross there
    Bow, // the stems meet under the middle in a shared bow of ribbon
};

inline constexpr int WreathFootCount = 3;

struct WreathDesign
{
    LeafShape shape = LeafShape::Laurel;
    int leafCount = 14; // nodes from foot to tip
    double leafLength = 52.0; // at the foot, in picture pixels
    double leafWidth = 0.30; // width relative to length
    double tipRatio = 0.45; // leaf size at the tip relative to the foot
    double leanDeg = 36.0; // angle between leaf and stem
    LeafArrangement arrangement = LeafArrangement::Pairs;
    double bow = 1.0; // width of the branch's arc relative to the classic pictures'
    double sweepDeg = 150.0; // how far the branch runs around its arc
    double stemFoot = 3.4; // stem width at the foot and at the tip
    double stemTip = 1.2;
    double tipCurl = 0.0; // 0 to 1: the last part of the branch spirals in
    double leafBend = 0.10; // sideways curl of each leaf, in leaf lengths
    WreathFruit fruitKind = WreathFruit::None;
    int fruitEvery = 3; // a fruit at every n-th node
    WreathTie tieKind = WreathTie::None;
    bool doubleRow = false; // a second, steeper rank of leaves behind the first
    bool veins = true;
    bool engravedVeins = false; // secondary veins from the midrib towards the edges, as an engraver cuts them
    // The leaves differ from one another in size and angle by up to this fraction either way, the same on both
    // branches; every look draws its own pattern of them (seeded by its design), the same every time.
    double variation = 0.10;
    // How many pixels the whole drawing is lifted in the picture (down when negative): a look whose tips end low or
    // whose tie hangs below the foot is lifted until its ink is as centred in the picture as the classic pictures'
    // (test_wreath_looks).
    int lift = 0;
    WreathFoot foot = WreathFoot::Apart;

    constexpr WreathDesign() = default;
    constexpr explicit WreathDesign(LeafShape s)
        : shape(s)
    {
    }

    constexpr WreathDesign leaves(int count) const
    {
        WreathDesign d = *this;
        d.leafCount = count;
        return d;
    }
    constexpr WreathDesign size(double length, double width, double tip) const
    {
        WreathDesign d = *this;
        d.leafLength = length;
        d.leafWidth = width;
        d.tipRatio = tip;
        return d;
    }
    constexpr WreathDesign lean(double deg) const
    {
        WreathDesign d = *this;
        d.leanDeg = deg;
        return d;
    }
    constexpr WreathDesign arranged(LeafArrangement a) const
    {
        WreathDesign d = *this;
        d.arrangement = a;
        return d;
    }
    constexpr WreathDesign arc(double bowFactor, double sweep) const
    {
        WreathDesign d = *this;
        d.bow = bowFactor;
        d.sweepDeg = sweep;
        return d;
    }
    constexpr WreathDesign stem(double foot, double tip) const
    {
        WreathDesign d = *this;
        d.stemFoot = foot;
        d.stemTip = tip;
        return d;
    }
    constexpr WreathDesign curl(double amount) const
    {
        WreathDesign d = *this;
        d.tipCurl = amount;
        return d;
    }
    constexpr WreathDesign bend(double amount) const
    {
        WreathDesign d = *this;
        d.leafBend = amount;
        return d;
    }
    constexpr WreathDesign fruit(WreathFruit kind, int every) const
    {
        WreathDesign d = *this;
        d.fruitKind = kind;
        d.fruitEvery = every;
        return d;
    }
    constexpr WreathDesign tie(WreathTie kind) const
    {
        WreathDesign d = *this;
        d.tieKind = kind;
        return d;
    }
    constexpr WreathDesign twoRows() const
    {
        WreathDesign d = *this;
        d.doubleRow = true;
        return d;
    }
    constexpr WreathDesign lifted(int pixels) const
    {
        WreathDesign d = *this;
        d.lift = pixels;
        return d;
    }
    constexpr WreathDesign footed(WreathFoot kind) const
    {
        WreathDesign d = *this;
        d.foot = kind;
        return d;
    }
    constexpr WreathDesign plain() const
    {
        WreathDesign d = *this;
        d.veins = false;
        return d;
    }
    constexpr WreathDesign engraved() const
    {
        WreathDesign d = *this;
        d.engravedVeins = true;
        return d;
    }
};

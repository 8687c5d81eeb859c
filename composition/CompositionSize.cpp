#include "composition/CompositionSize.h"

#include <QtGlobal>

#include <cmath>
#include <limits>

namespace {

// Nearest integer, halves to the even one, kept inside int so that any typed number is safe to pass on.
int roundHalfEven(double value)
{
    double whole = std::floor(value);
    const double fraction = value - whole;
    if (fraction > 0.5 || (fraction == 0.5 && std::fmod(whole, 2.0) != 0.0))
        whole += 1.0;
    return static_cast<int>(qBound<double>(std::numeric_limits<int>::min(), whole, std::numeric_limits<int>::max()));
}

} // namespace

int HeightForWidth(int width)
{
    return roundHalfEven(static_cast<double>(static_cast<qint64>(width) * CompositionHeight) / CompositionWidth);
}

int WidthForHeight(int height)
{
    return roundHalfEven(static_cast<double>(static_cast<qint64>(height) * CompositionWidth) / CompositionHeight);
}

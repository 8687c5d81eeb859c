#include "export/ThinShapes.h"

#include <algorithm>
#include <cstddef>

namespace {

constexpr int kStep = 3;
constexpr int kDiagonal = 4;
constexpr int kFar = 0xFFFF;

// The distance of every pixel to the nearest source pixel (distance 0), in a picture padded by one pixel on every
// side whose padding holds what lies beyond (0 for sources, kFar otherwise) and is left as it is.
void chamfer(std::vector<uint16_t> &padded, int width, int height)
{
    const ptrdiff_t stride = width + 2;
    uint16_t *const data = padded.data();
    const auto update = [](uint16_t *p, int d) {
        if (d < *p)
            *p = uint16_t(d);
    };
    for (int y = 1; y <= height; ++y) {
        uint16_t *p = data + y * stride + 1;
        for (int x = 0; x < width; ++x, ++p) {
            if (*p == 0)
                continue;
            update(p,
                std::min({p[-1] + kStep, p[-stride - 1] + kDiagonal, p[-stride] + kStep, p[-stride + 1] + kDiagonal}));
        }
    }
    for (int y = height; y >= 1; --y) {
        uint16_t *p = data + y * stride + width;
        for (int x = width - 1; x >= 0; --x, --p) {
            if (*p == 0)
                continue;
            update(
                p, std::min({p[1] + kStep, p[stride + 1] + kDiagonal, p[stride] + kStep, p[stride - 1] + kDiagonal}));
        }
    }
}

} // namespace

TThinShapes::TThinShapes(const QImage &mask)
{
    if (mask.isNull())
        return;
    const QImage alpha = mask.format() == QImage::Format_Grayscale8 || mask.format() == QImage::Format_Alpha8
        ? mask
        : mask.convertToFormat(QImage::Format_Alpha8);
    m_width = alpha.width();
    m_height = alpha.height();
    const size_t stride = size_t(m_width) + 2;
    const size_t padded = stride * (size_t(m_height) + 2);
    // Beyond the mask is uncovered: a source of the covered pixels' distances, far for the gaps'.
    m_depth.assign(padded, 0);
    m_gapDepth.assign(padded, kFar);
    for (int y = 0; y < m_height; ++y) {
        const uchar *row = alpha.constScanLine(y);
        uint16_t *depth = m_depth.data() + size_t(y + 1) * stride + 1;
        uint16_t *gap = m_gapDepth.data() + size_t(y + 1) * stride + 1;
        for (int x = 0; x < m_width; ++x) {
            const bool covered = row[x] >= 128;
            depth[x] = covered ? kFar : 0;
            gap[x] = covered ? 0 : kFar;
        }
    }
    chamfer(m_depth, m_width, m_height);
    chamfer(m_gapDepth, m_width, m_height);
}

QList<TThinShape> TThinShapes::find(double limit, double minimumLength) const
{
    QList<TThinShape> found;
    if (m_width == 0)
        return found;
    limit = std::max(limit, 2.0);
    findStrips(false, limit, minimumLength, &found);
    findStrips(true, limit, minimumLength, &found);
    std::stable_sort(
        found.begin(), found.end(), [](const TThinShape &a, const TThinShape &b) { return a.width < b.width; });
    return found;
}

// The thin strips of one side: what an opening by a disc of the limit's diameter removes, grouped into 8-connected
// strips.
void TThinShapes::findStrips(bool gap, double limit, double minimumLength, QList<TThinShape> *found) const
{
    const std::vector<uint16_t> &depth = gap ? m_gapDepth : m_depth;
    const size_t stride = size_t(m_width) + 2;
    // The core: where a disc of the limit's diameter lies wholly inside. Then how far every pixel lies from the core;
    // within the disc's radius is what the disc covers.
    const double radius = limit / 2 * kStep;
    std::vector<uint16_t> reach(depth.size(), kFar);
    for (size_t i = 0; i < depth.size(); ++i) {
        if (depth[i] != 0 && depth[i] > radius)
            reach[i] = 0;
    }
    // The padding lies outside: never core, never thin.
    for (size_t x = 0; x < stride; ++x) {
        reach[x] = kFar;
        reach[reach.size() - 1 - x] = kFar;
    }
    for (size_t y = 0; y < size_t(m_height) + 2; ++y) {
        reach[y * stride] = kFar;
        reach[y * stride + stride - 1] = kFar;
    }
    chamfer(reach, m_width, m_height);

    std::vector<uint8_t> thin(depth.size(), 0);
    for (int y = 1; y <= m_height; ++y) {
        for (int x = 1; x <= m_width; ++x) {
            const size_t i = size_t(y) * stride + size_t(x);
            thin[i] = depth[i] != 0 && reach[i] > radius ? 1 : 0;
        }
    }
    std::vector<size_t> stack;
    for (size_t start = 0; start < thin.size(); ++start) {
        if (!thin[start])
            continue;
        thin[start] = 0;
        stack.assign(1, start);
        size_t left = stride, right = 0, top = thin.size(), bottom = 0;
        size_t deepest = start;
        while (!stack.empty()) {
            const size_t i = stack.back();
            stack.pop_back();
            const size_t x = i % stride, y = i / stride;
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
            if (depth[i] > depth[deepest])
                deepest = i;
            // The padding is never thin, so the neighbours of a thin pixel all lie within the padded picture.
            for (const size_t n : {i - stride - 1, i - stride, i - stride + 1, i - 1, i + 1, i + stride - 1, i + stride,
                     i + stride + 1}) {
                if (thin[n]) {
                    thin[n] = 0;
                    stack.push_back(n);
                }
            }
        }
        const auto length = int(std::max(right - left, bottom - top) + 1);
        if (length < minimumLength)
            continue;
        TThinShape shape;
        shape.at = QPoint(int(deepest % stride) - 1, int(deepest / stride) - 1);
        // A strip n pixels wide lies ceil(n / 2) steps from its edge at its middle.
        shape.width = std::max(1.0, 2.0 * depth[deepest] / kStep - 1);
        shape.gap = gap;
        shape.length = length;
        found->append(shape);
    }
}

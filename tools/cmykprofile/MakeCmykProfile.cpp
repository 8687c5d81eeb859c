// Builds the CMYK output profile the print files embed by default, from a press characterisation (an Argyll/CGATS
// .ti3 file of CMYK patches and their measured CIELAB, such as Fogra's FOGRA39L data):
//
//   corvanta-make-cmyk-profile DATA.ti3 OUT.icc [--report]
//
// Device to colour (AToB): an 11-node grid over the four inks, each node a locally weighted linear fit of the
// measured patches around it (Gaussian weights, their width growing where the patches are sparse). Colour to device
// (BToA): a 25-node CIELAB grid, each node the inks whose colour is nearest to it under the grid above, with black
// generated from lightness and chroma and the total ink kept at or below kInkLimit; colours outside the press's range
// go to their nearest printable colour. Perceptual tables map the full lightness range onto the press's, black to
// its darkest black. The colours are relative to the paper (the paper patch is the media white point). With --report
// the tool prints how well the profile reproduces the measured patches.
//
// Plain C++ and Little CMS only: it runs at build time, optimised, in a second or two.

#include <lcms2.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr int kDeviceNodes = 11;
constexpr int kColourNodes = 25;
constexpr double kInkLimit = 3.0; // 300 % total ink
constexpr char kDescription[] = "Corvanta CMYK (from FOGRA39L data)";
constexpr char kCopyright[] = "Made by Corvanta with Little CMS from Fogra's FOGRA39L characterization data "
                              "(icc-profiles-free, zlib licence). This profile is under the zlib licence: it may be "
                              "used, embedded and passed on freely.";

using Ink = std::array<double, 4>;
using Lab = std::array<double, 3>;

struct Patch
{
    Ink ink;
    Lab lab; // relative to the paper
};

Lab labOfXyz(double x, double y, double z)
{
    const auto f = [](double t) { return t > 216.0 / 24389 ? std::cbrt(t) : (24389.0 / 27 * t + 16) / 116; };
    const double fx = f(x / cmsD50X), fy = f(y / cmsD50Y), fz = f(z / cmsD50Z);
    return {116 * fy - 16, 500 * (fx - fy), 200 * (fy - fz)};
}

double deltaE(const Lab &a, const Lab &b)
{
    return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) + (a[2] - b[2]) * (a[2] - b[2]));
}

// Reads the patches of a CGATS .ti3 file; the paper's absolute XYZ (0..1) into paper.
bool readPatches(const char *path, std::vector<Patch> &patches, std::array<double, 3> &paper)
{
    std::ifstream in(path);
    if (!in)
        return false;
    std::vector<std::string> fields;
    std::string line;
    bool inFormat = false, inData = false;
    std::vector<std::array<double, 7>> rows; // C M Y K X Y Z
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string first;
        words >> first;
        if (first == "BEGIN_DATA_FORMAT") {
            inFormat = true;
            continue;
        }
        if (first == "END_DATA_FORMAT") {
            inFormat = false;
            continue;
        }
        if (first == "BEGIN_DATA") {
            inData = true;
            continue;
        }
        if (first == "END_DATA") {
            inData = false;
            continue;
        }
        if (inFormat) {
            for (std::string word = first; !word.empty(); word.clear(), words >> word)
                fields.push_back(word);
        } else if (inData && !first.empty()) {
            std::vector<std::string> values {first};
            for (std::string word; words >> word;)
                values.push_back(word);
            if (values.size() != fields.size())
                return false;
            std::array<double, 7> row {};
            const char *names[7] = {"CMYK_C", "CMYK_M", "CMYK_Y", "CMYK_K", "XYZ_X", "XYZ_Y", "XYZ_Z"};
            for (int i = 0; i < 7; ++i) {
                const auto at = std::find(fields.begin(), fields.end(), names[i]);
                if (at == fields.end())
                    return false;
                row[size_t(i)] = std::stod(values[size_t(at - fields.begin())]);
            }
            rows.push_back(row);
        }
    }
    const auto white = std::find_if(rows.begin(), rows.end(),
        [](const std::array<double, 7> &r) { return r[0] == 0 && r[1] == 0 && r[2] == 0 && r[3] == 0; });
    if (rows.size() < 100 || white == rows.end())
        return false;
    paper = {(*white)[4] / 100, (*white)[5] / 100, (*white)[6] / 100};
    for (const auto &r : rows) {
        // Relative colorimetry: each XYZ scaled by the ratio of the illuminant to the paper.
        const double x = r[4] / 100 * cmsD50X / paper[0];
        const double y = r[5] / 100 * cmsD50Y / paper[1];
        const double z = r[6] / 100 * cmsD50Z / paper[2];
        patches.push_back({{r[0] / 100, r[1] / 100, r[2] / 100, r[3] / 100}, labOfXyz(x, y, z)});
    }
    return true;
}

// Solves the 5x5 system a x = b in place (Gaussian elimination with partial pivoting).
bool solve5(double a[5][5], double b[5][3])
{
    for (int c = 0; c < 5; ++c) {
        int pivot = c;
        for (int r = c + 1; r < 5; ++r)
            if (std::fabs(a[r][c]) > std::fabs(a[pivot][c]))
                pivot = r;
        if (std::fabs(a[pivot][c]) < 1e-12)
            return false;
        std::swap(a[c], a[pivot]);
        std::swap(b[c], b[pivot]);
        for (int r = 0; r < 5; ++r) {
            if (r == c)
                continue;
            const double factor = a[r][c] / a[c][c];
            for (int k = c; k < 5; ++k)
                a[r][k] -= factor * a[c][k];
            for (int k = 0; k < 3; ++k)
                b[r][k] -= factor * b[c][k];
        }
    }
    for (int r = 0; r < 5; ++r)
        for (int k = 0; k < 3; ++k)
            b[r][k] /= a[r][r];
    return true;
}

// Black changes the colour fastest at the dark end, where the patches lie in layers of K: distances along K count
// double.
constexpr double kAxis[4] = {1, 1, 1, 4};

// The colour at one set of inks: a linear fit of the patches weighted by their distance, as wide as the nearest
// patches ask.
Lab fitAt(const std::vector<Patch> &patches, const Ink &at)
{
    std::vector<double> distances(patches.size());
    for (size_t i = 0; i < patches.size(); ++i) {
        double d = 0;
        for (int c = 0; c < 4; ++c)
            d += (patches[i].ink[size_t(c)] - at[size_t(c)]) * (patches[i].ink[size_t(c)] - at[size_t(c)]) * kAxis[c];
        distances[i] = d;
    }
    std::vector<double> sorted = distances;
    constexpr size_t kNeighbours = 14;
    std::nth_element(sorted.begin(), sorted.begin() + kNeighbours, sorted.end());
    const double width = std::max(0.055, 0.6 * std::sqrt(sorted[kNeighbours]));
    const double cut = 9 * width * width;
    double a[5][5] = {};
    double b[5][3] = {};
    for (size_t i = 0; i < patches.size(); ++i) {
        if (distances[i] > cut)
            continue;
        const double w = std::exp(-distances[i] / (2 * width * width));
        const double row[5] = {1, patches[i].ink[0] - at[0], patches[i].ink[1] - at[1], patches[i].ink[2] - at[2],
            patches[i].ink[3] - at[3]};
        for (int r = 0; r < 5; ++r) {
            for (int c = 0; c < 5; ++c)
                a[r][c] += w * row[r] * row[c];
            for (int k = 0; k < 3; ++k)
                b[r][k] += w * row[r] * patches[i].lab[size_t(k)];
        }
    }
    // A little ridge keeps the slopes finite where the patches lie on a line or a plane.
    for (int r = 1; r < 5; ++r)
        a[r][r] += 1e-6;
    if (!solve5(a, b))
        return {100, 0, 0};
    return {b[0][0], b[0][1], b[0][2]};
}

// The device-to-colour grid and its quadrilinear interpolation.
class DeviceGrid
{
public:
    explicit DeviceGrid(const std::vector<Patch> &patches)
        : m_nodes(size_t(kDeviceNodes * kDeviceNodes * kDeviceNodes * kDeviceNodes))
    {
        for (int c = 0; c < kDeviceNodes; ++c)
            for (int m = 0; m < kDeviceNodes; ++m)
                for (int y = 0; y < kDeviceNodes; ++y)
                    for (int k = 0; k < kDeviceNodes; ++k) {
                        const double step = 1.0 / (kDeviceNodes - 1);
                        m_nodes[index(c, m, y, k)] = fitAt(patches, {c * step, m * step, y * step, k * step});
                    }
        // The smooth fit misses where the colour bends sharply between layers of patches (the darkest inks): the
        // nodes around each patch take up the part of its measurement the grid still misses, a few times over.
        for (int round = 0; round < 4; ++round) {
            std::vector<Lab> residuals(patches.size());
            for (size_t i = 0; i < patches.size(); ++i) {
                const Lab there = (*this)(patches[i].ink);
                for (int j = 0; j < 3; ++j)
                    residuals[i][size_t(j)] = patches[i].lab[size_t(j)] - there[size_t(j)];
            }
            const double cell = 1.0 / (kDeviceNodes - 1);
            const double width = 0.6 * cell;
            for (int c = 0; c < kDeviceNodes; ++c)
                for (int m = 0; m < kDeviceNodes; ++m)
                    for (int y = 0; y < kDeviceNodes; ++y)
                        for (int k = 0; k < kDeviceNodes; ++k) {
                            const double at[4] = {c * cell, m * cell, y * cell, k * cell};
                            double total = 0.5;
                            Lab sum {0, 0, 0};
                            for (size_t i = 0; i < patches.size(); ++i) {
                                double d = 0;
                                for (int a = 0; a < 4 && d <= 4 * cell * cell; ++a)
                                    d += (patches[i].ink[size_t(a)] - at[a]) * (patches[i].ink[size_t(a)] - at[a]);
                                if (d > 4 * cell * cell)
                                    continue;
                                const double w = std::exp(-d / (2 * width * width));
                                total += w;
                                for (int j = 0; j < 3; ++j)
                                    sum[size_t(j)] += w * residuals[i][size_t(j)];
                            }
                            Lab &node = m_nodes[index(c, m, y, k)];
                            for (int j = 0; j < 3; ++j)
                                node[size_t(j)] += sum[size_t(j)] / total;
                        }
        }
    }

    const Lab &node(int c, int m, int y, int k) const { return m_nodes[index(c, m, y, k)]; }

    Lab operator()(const Ink &ink) const
    {
        int base[4];
        double frac[4];
        for (int i = 0; i < 4; ++i) {
            const double v = std::clamp(ink[size_t(i)], 0.0, 1.0) * (kDeviceNodes - 1);
            base[i] = std::min(int(v), kDeviceNodes - 2);
            frac[i] = v - base[i];
        }
        Lab result {0, 0, 0};
        for (int corner = 0; corner < 16; ++corner) {
            double w = 1;
            int at[4];
            for (int i = 0; i < 4; ++i) {
                const int bit = corner >> i & 1;
                at[i] = base[i] + bit;
                w *= bit ? frac[i] : 1 - frac[i];
            }
            if (w == 0)
                continue;
            const Lab &v = m_nodes[index(at[0], at[1], at[2], at[3])];
            for (int j = 0; j < 3; ++j)
                result[size_t(j)] += w * v[size_t(j)];
        }
        return result;
    }

private:
    static size_t index(int c, int m, int y, int k)
    {
        return size_t(((c * kDeviceNodes + m) * kDeviceNodes + y) * kDeviceNodes + k);
    }
    std::vector<Lab> m_nodes;
};

// Keeps inks within 0..1 each and the total within the limit, taking the excess from the grey component of C, M and
// Y (the same amount off each, so the hue stays).
void limitInk(Ink &ink)
{
    for (double &v : ink)
        v = std::clamp(v, 0.0, 1.0);
    for (int round = 0; round < 3; ++round) {
        const double excess = ink[0] + ink[1] + ink[2] + ink[3] - kInkLimit;
        if (excess <= 1e-9)
            return;
        int active = 0;
        for (int i = 0; i < 3; ++i)
            active += ink[size_t(i)] > 0;
        if (active == 0)
            break;
        for (int i = 0; i < 3; ++i)
            ink[size_t(i)] = std::max(0.0, ink[size_t(i)] - excess / active);
    }
}

// The weighted colour difference the search minimises: lightness counts a little more than hue, so that dark
// colours outside the range stay dark.
double difference(const Lab &a, const Lab &b)
{
    const double dl = (a[0] - b[0]) * 1.4, da = a[1] - b[1], db = a[2] - b[2];
    return dl * dl + da * da + db * db;
}

// C, M and Y for a target colour with K held: a projected Gauss-Newton search from start.
Ink solveWithBlack(const DeviceGrid &grid, const Lab &target, double black, Ink start, double *error)
{
    Ink ink = start;
    ink[3] = black;
    limitInk(ink);
    Lab current = grid(ink);
    double best = difference(current, target);
    for (int iteration = 0; iteration < 12 && best > 1e-4; ++iteration) {
        double jacobian[3][3];
        constexpr double kStep = 1e-3;
        for (int i = 0; i < 3; ++i) {
            Ink moved = ink;
            const double step = moved[size_t(i)] + kStep > 1 ? -kStep : kStep;
            moved[size_t(i)] += step;
            const Lab there = grid(moved);
            for (int j = 0; j < 3; ++j)
                jacobian[j][i] = (there[size_t(j)] - current[size_t(j)]) / step;
        }
        const double weights[3] = {1.4, 1, 1};
        // Normal equations of the weighted least squares step, with damping.
        double a[3][3] = {}, g[3] = {};
        for (int r = 0; r < 3; ++r) {
            for (int c = 0; c < 3; ++c)
                for (int j = 0; j < 3; ++j)
                    a[r][c] += jacobian[j][r] * jacobian[j][c] * weights[j] * weights[j];
            for (int j = 0; j < 3; ++j)
                g[r] += jacobian[j][r] * (target[size_t(j)] - current[size_t(j)]) * weights[j] * weights[j];
        }
        double lambda = 1e-3 * (a[0][0] + a[1][1] + a[2][2]) + 1e-9;
        bool improved = false;
        for (int attempt = 0; attempt < 6 && !improved; ++attempt, lambda *= 10) {
            double m[3][3];
            std::memcpy(m, a, sizeof m);
            for (int r = 0; r < 3; ++r)
                m[r][r] += lambda;
            // Cramer's rule for the 3x3 step.
            const double det = m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1])
                - m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) + m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
            if (std::fabs(det) < 1e-18)
                continue;
            double step[3];
            for (int i = 0; i < 3; ++i) {
                double n[3][3];
                std::memcpy(n, m, sizeof n);
                for (int r = 0; r < 3; ++r)
                    n[r][i] = g[r];
                step[i] = (n[0][0] * (n[1][1] * n[2][2] - n[1][2] * n[2][1])
                              - n[0][1] * (n[1][0] * n[2][2] - n[1][2] * n[2][0])
                              + n[0][2] * (n[1][0] * n[2][1] - n[1][1] * n[2][0]))
                    / det;
            }
            Ink next = ink;
            for (int i = 0; i < 3; ++i)
                next[size_t(i)] += step[i];
            limitInk(next);
            const Lab there = grid(next);
            const double d = difference(there, target);
            if (d < best) {
                best = d;
                ink = next;
                current = there;
                improved = true;
            }
        }
        if (!improved)
            break;
    }
    *error = best;
    return ink;
}

// The black the separation starts from: none in light colours, rising with darkness to full black at the press's
// darkest, less in saturated colours (their C, M and Y carry them).
double preferredBlack(const Lab &target, double darkest)
{
    const double start = 72;
    double t = std::clamp((start - target[0]) / (start - darkest), 0.0, 1.0);
    const double chroma = std::hypot(target[1], target[2]);
    t *= std::clamp(1 - chroma / 90, 0.25, 1.0);
    return std::pow(t, 1.25);
}

// The inks for a colour: the preferred black if it reaches the colour, otherwise the black nearest to the preferred
// one among those that reach it best.
Ink separate(const DeviceGrid &grid, const Lab &target, double darkest, const Ink &start)
{
    const double preferred = preferredBlack(target, darkest);
    double error = 0;
    Ink best = solveWithBlack(grid, target, preferred, start, &error);
    if (error <= 0.25)
        return best;
    double bestScore = error;
    // A little weight for staying near the preferred black keeps neighbouring nodes on the same side.
    for (int step = 0; step <= 20; ++step) {
        const double black = step / 20.0;
        double e = 0;
        const Ink ink = solveWithBlack(grid, target, black, best, &e);
        const double score = e + 4 * std::fabs(black - preferred);
        if (score < bestScore) {
            bestScore = score;
            best = ink;
        }
    }
    return best;
}

struct Tables
{
    const DeviceGrid *grid = nullptr;
    std::vector<Ink> colorimetric; // kColourNodes^3, by v2 Lab encoding
    double darkest = 0; // the press's black, L*
};

// The colour grid's nodes. Its input table takes L* 0..100 onto the whole grid (the v2 encoding alone would put
// L* 100, the paper, between two nodes); a* and b* keep the v2 (lut16) encoding, -128..128.
double gridPosition(double value)
{
    return value / 65535 * (kColourNodes - 1);
}

Lab labOfGrid(const double position[3])
{
    const auto ab = [](double p) { return p / (kColourNodes - 1) * 65535 / 256 - 128; };
    return {position[0] / (kColourNodes - 1) * 100, ab(position[1]), ab(position[2])};
}

Lab labOfNode(int l, int a, int b)
{
    // (Little CMS places node i of n at i * 65535 / (n - 1), rounded.)
    const auto at = [](int i) { return gridPosition(double(std::lround(i * 65535.0 / (kColourNodes - 1)))); };
    const double position[3] = {at(l), at(a), at(b)};
    return labOfGrid(position);
}

void encodeLab(const Lab &lab, cmsUInt16Number out[3])
{
    cmsCIELab value {
        std::clamp(lab[0], 0.0, 100.0), std::clamp(lab[1], -128.0, 127.99), std::clamp(lab[2], -128.0, 127.99)};
    cmsFloat2LabEncodedV2(out, &value);
}

cmsUInt16Number word(double v)
{
    return cmsUInt16Number(std::lround(std::clamp(v, 0.0, 1.0) * 65535));
}

// Perceptual lightness onto the press's: black to its darkest, paper to paper.
double toPress(double l, double darkest)
{
    return darkest + l * (100 - darkest) / 100;
}
double fromPress(double l, double darkest)
{
    return std::clamp((l - darkest) * 100 / (100 - darkest), 0.0, 100.0);
}

struct DeviceCargo
{
    const DeviceGrid *grid;
    double darkest;
    bool perceptual;
};

int sampleDevice(const cmsUInt16Number in[], cmsUInt16Number out[], void *cargo)
{
    const auto *c = static_cast<const DeviceCargo *>(cargo);
    const auto node = [](cmsUInt16Number w) { return int(std::lround(w * (kDeviceNodes - 1) / 65535.0)); };
    Lab lab = c->grid->node(node(in[0]), node(in[1]), node(in[2]), node(in[3]));
    if (c->perceptual)
        lab[0] = fromPress(lab[0], c->darkest);
    encodeLab(lab, out);
    return 1;
}

Ink colorimetricAt(const Tables &tables, const Lab &lab)
{
    // Trilinear interpolation of the colorimetric grid.
    const double position[3] = {std::clamp(lab[0], 0.0, 100.0) / 100 * (kColourNodes - 1),
        (std::clamp(lab[1], -128.0, 128.0) + 128) * 256 / 65535 * (kColourNodes - 1),
        (std::clamp(lab[2], -128.0, 128.0) + 128) * 256 / 65535 * (kColourNodes - 1)};
    int base[3];
    double frac[3];
    for (int i = 0; i < 3; ++i) {
        const double v = std::clamp(position[i], 0.0, double(kColourNodes - 1));
        base[i] = std::min(int(v), kColourNodes - 2);
        frac[i] = v - base[i];
    }
    Ink result {0, 0, 0, 0};
    for (int corner = 0; corner < 8; ++corner) {
        double w = 1;
        int at[3];
        for (int i = 0; i < 3; ++i) {
            const int bit = corner >> i & 1;
            at[i] = base[i] + bit;
            w *= bit ? frac[i] : 1 - frac[i];
        }
        const Ink &v = tables.colorimetric[size_t((at[0] * kColourNodes + at[1]) * kColourNodes + at[2])];
        for (int j = 0; j < 4; ++j)
            result[size_t(j)] += w * v[size_t(j)];
    }
    return result;
}

struct ColourCargo
{
    const Tables *tables;
    bool perceptual;
};

int sampleColour(const cmsUInt16Number in[], cmsUInt16Number out[], void *cargo)
{
    const auto *c = static_cast<const ColourCargo *>(cargo);
    const double position[3] = {gridPosition(in[0]), gridPosition(in[1]), gridPosition(in[2])};
    const Lab value = labOfGrid(position);
    Ink ink;
    if (c->perceptual) {
        ink = colorimetricAt(*c->tables, {toPress(value[0], c->tables->darkest), value[1], value[2]});
    } else {
        const auto node = [](cmsUInt16Number w) { return int(std::lround(w * (kColourNodes - 1) / 65535.0)); };
        ink = c->tables->colorimetric[size_t((node(in[0]) * kColourNodes + node(in[1])) * kColourNodes + node(in[2]))];
    }
    for (int i = 0; i < 4; ++i)
        out[i] = word(ink[size_t(i)]);
    return 1;
}

cmsPipeline *devicePipeline(const DeviceCargo &cargo)
{
    cmsPipeline *pipeline = cmsPipelineAlloc(nullptr, 4, 3);
    cmsStage *clut = cmsStageAllocCLut16bit(nullptr, kDeviceNodes, 4, 3, nullptr);
    cmsStageSampleCLut16bit(clut, sampleDevice, const_cast<DeviceCargo *>(&cargo), 0);
    cmsPipelineInsertStage(pipeline, cmsAT_END, clut);
    return pipeline;
}

cmsPipeline *colourPipeline(const ColourCargo &cargo)
{
    cmsPipeline *pipeline = cmsPipelineAlloc(nullptr, 3, 4);
    constexpr int kEntries = 257;
    cmsUInt16Number lightness[kEntries], same[kEntries];
    for (int i = 0; i < kEntries; ++i) {
        const double in = i * 65535.0 / (kEntries - 1);
        lightness[i] = cmsUInt16Number(std::lround(std::min(65535.0, in * 65535 / 65280)));
        same[i] = cmsUInt16Number(std::lround(in));
    }
    cmsToneCurve *curves[3] = {cmsBuildTabulatedToneCurve16(nullptr, kEntries, lightness),
        cmsBuildTabulatedToneCurve16(nullptr, kEntries, same), cmsBuildTabulatedToneCurve16(nullptr, kEntries, same)};
    cmsPipelineInsertStage(pipeline, cmsAT_END, cmsStageAllocToneCurves(nullptr, 3, curves));
    cmsFreeToneCurveTriple(curves);
    cmsStage *clut = cmsStageAllocCLut16bit(nullptr, kColourNodes, 3, 4, nullptr);
    cmsStageSampleCLut16bit(clut, sampleColour, const_cast<ColourCargo *>(&cargo), 0);
    cmsPipelineInsertStage(pipeline, cmsAT_END, clut);
    return pipeline;
}

void setText(cmsHPROFILE profile, cmsTagSignature tag, const char *text)
{
    cmsMLU *mlu = cmsMLUalloc(nullptr, 1);
    cmsMLUsetASCII(mlu, "en", "US", text);
    cmsWriteTag(profile, tag, mlu);
    cmsMLUfree(mlu);
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s DATA.ti3 OUT.icc [--report]\n", argv[0]);
        return 2;
    }
    std::vector<Patch> patches;
    std::array<double, 3> paper {};
    if (!readPatches(argv[1], patches, paper)) {
        std::fprintf(stderr, "%s: cannot read the CMYK patches of %s\n", argv[0], argv[1]);
        return 1;
    }
    const DeviceGrid grid(patches);

    // The press's darkest black: the neutral the inks reach nearest to L* 0.
    Tables tables;
    tables.grid = &grid;
    double error = 0;
    const Ink black = solveWithBlack(grid, {0, 0, 0}, 1, {0.6, 0.6, 0.6, 1}, &error);
    tables.darkest = grid(black)[0];

    tables.colorimetric.resize(size_t(kColourNodes * kColourNodes * kColourNodes));
    for (int l = 0; l < kColourNodes; ++l) {
        Ink start {0, 0, 0, 0};
        for (int a = 0; a < kColourNodes; ++a) {
            for (int b = 0; b < kColourNodes; ++b) {
                const Lab target = labOfNode(l, a, b);
                Ink ink = separate(grid, target, tables.darkest, start);
                // The paper is no ink at all.
                if (target[0] >= 100 && target[1] == 0 && target[2] == 0)
                    ink = {0, 0, 0, 0};
                tables.colorimetric[size_t((l * kColourNodes + a) * kColourNodes + b)] = ink;
                start = ink;
            }
        }
    }

    cmsHPROFILE profile = cmsCreateProfilePlaceholder(nullptr);
    cmsSetProfileVersion(profile, 2.4);
    cmsSetDeviceClass(profile, cmsSigOutputClass);
    cmsSetColorSpace(profile, cmsSigCmykData);
    cmsSetPCS(profile, cmsSigLabData);
    cmsSetHeaderRenderingIntent(profile, INTENT_PERCEPTUAL);
    setText(profile, cmsSigProfileDescriptionTag, kDescription);
    setText(profile, cmsSigCopyrightTag, kCopyright);
    cmsCIEXYZ white {paper[0], paper[1], paper[2]};
    cmsWriteTag(profile, cmsSigMediaWhitePointTag, &white);
    const DeviceCargo colorimetricDevice {&grid, tables.darkest, false};
    const DeviceCargo perceptualDevice {&grid, tables.darkest, true};
    const ColourCargo colorimetricColour {&tables, false};
    const ColourCargo perceptualColour {&tables, true};
    const std::pair<cmsTagSignature, cmsPipeline *> luts[] = {
        {cmsSigAToB0Tag, devicePipeline(perceptualDevice)},
        {cmsSigAToB1Tag, devicePipeline(colorimetricDevice)},
        {cmsSigBToA0Tag, colourPipeline(perceptualColour)},
        {cmsSigBToA1Tag, colourPipeline(colorimetricColour)},
    };
    for (const auto &[tag, pipeline] : luts) {
        cmsWriteTag(profile, tag, pipeline);
        cmsPipelineFree(pipeline);
    }
    // Saturation is perceptual here: the tags share their tables.
    cmsLinkTag(profile, cmsSigAToB2Tag, cmsSigAToB0Tag);
    cmsLinkTag(profile, cmsSigBToA2Tag, cmsSigBToA0Tag);

    cmsUInt32Number size = 0;
    cmsSaveProfileToMem(profile, nullptr, &size);
    std::vector<char> bytes(size);
    cmsSaveProfileToMem(profile, bytes.data(), &size);
    cmsCloseProfile(profile);
    // A fixed creation date: the same data makes the same bytes.
    constexpr unsigned char kMade[12] = {0x07, 0xEA, 0, 1, 0, 1, 0, 0, 0, 0, 0, 0}; // 2026-01-01 00:00:00
    std::memcpy(bytes.data() + 24, kMade, sizeof kMade);
    std::ofstream out(argv[2], std::ios::binary);
    out.write(bytes.data(), std::streamsize(size));
    if (!out) {
        std::fprintf(stderr, "%s: cannot write %s\n", argv[0], argv[2]);
        return 1;
    }

    if (argc > 3 && std::strcmp(argv[3], "--report") == 0) {
        // The profile as Little CMS reads it: each patch's inks to colour (against its measurement), and its measured
        // colour to inks and back (relative colorimetric).
        cmsHPROFILE made = cmsOpenProfileFromMem(bytes.data(), size);
        cmsHPROFILE lab = cmsCreateLab4Profile(nullptr);
        cmsHTRANSFORM toLab = cmsCreateTransform(made, TYPE_CMYK_DBL, lab, TYPE_Lab_DBL, INTENT_RELATIVE_COLORIMETRIC,
            cmsFLAGS_NOCACHE | cmsFLAGS_NOOPTIMIZE);
        cmsHTRANSFORM toInk = cmsCreateTransform(lab, TYPE_Lab_DBL, made, TYPE_CMYK_DBL, INTENT_RELATIVE_COLORIMETRIC,
            cmsFLAGS_NOCACHE | cmsFLAGS_NOOPTIMIZE);
        double fitSum = 0, fitMax = 0, tripSum = 0, tripMax = 0, inkMax = 0, inSum = 0, inMax = 0;
        int inside = 0;
        for (const Patch &p : patches) {
            const double ink[4] = {p.ink[0] * 100, p.ink[1] * 100, p.ink[2] * 100, p.ink[3] * 100};
            cmsCIELab fitted;
            cmsDoTransform(toLab, ink, &fitted, 1);
            const double fit = deltaE({fitted.L, fitted.a, fitted.b}, p.lab);
            cmsCIELab measured {p.lab[0], p.lab[1], p.lab[2]};
            double back[4];
            cmsCIELab again;
            cmsDoTransform(toInk, &measured, back, 1);
            cmsDoTransform(toLab, back, &again, 1);
            const double trip = deltaE({again.L, again.a, again.b}, p.lab);
            fitSum += fit;
            fitMax = std::max(fitMax, fit);
            tripSum += trip;
            tripMax = std::max(tripMax, trip);
            if (p.ink[0] + p.ink[1] + p.ink[2] + p.ink[3] <= kInkLimit) {
                ++inside;
                inSum += trip;
                inMax = std::max(inMax, trip);
            }
            inkMax = std::max(inkMax, back[0] + back[1] + back[2] + back[3]);
        }
        const double n = double(patches.size());
        std::printf("%zu patches; paper XYZ %.4f %.4f %.4f; darkest black L* %.2f (relative)\n", patches.size(),
            paper[0], paper[1], paper[2], tables.darkest);
        std::printf("inks to colour against the measurements: mean dE76 %.2f, max %.2f\n", fitSum / n, fitMax);
        std::printf("measured colour to inks and back: mean dE76 %.2f, max %.2f; most ink %.1f %%\n", tripSum / n,
            tripMax, inkMax);
        std::printf("  the %d patches within the ink limit: mean dE76 %.2f, max %.2f\n", inside, inSum / inside, inMax);
        cmsHPROFILE srgb = cmsCreate_sRGBProfile();
        cmsHTRANSFORM fromRgb = cmsCreateTransform(srgb, TYPE_RGB_8, made, TYPE_CMYK_DBL, INTENT_RELATIVE_COLORIMETRIC,
            cmsFLAGS_BLACKPOINTCOMPENSATION | cmsFLAGS_NOCACHE);
        const struct
        {
            const char *name;
            unsigned char rgb[3];
        } colours[] = {{"white", {255, 255, 255}}, {"black", {0, 0, 0}}, {"grey", {128, 128, 128}},
            {"gold", {212, 175, 55}}, {"navy", {0, 0, 128}}, {"red", {255, 0, 0}}, {"green", {0, 128, 0}},
            {"blue", {0, 0, 255}}, {"cyan", {0, 255, 255}}, {"yellow", {255, 255, 0}}, {"dark red", {128, 0, 0}}};
        for (const auto &colour : colours) {
            double ink[4];
            cmsDoTransform(fromRgb, colour.rgb, ink, 1);
            std::printf("  sRGB %-8s -> C %5.1f M %5.1f Y %5.1f K %5.1f (%.0f %%)\n", colour.name, ink[0], ink[1],
                ink[2], ink[3], ink[0] + ink[1] + ink[2] + ink[3]);
        }
        cmsDeleteTransform(fromRgb);
        cmsCloseProfile(srgb);
        cmsDeleteTransform(toLab);
        cmsDeleteTransform(toInk);
        cmsCloseProfile(lab);
        cmsCloseProfile(made);
    }
    return 0;
}

/*
 * Tells an animation's output format from a file name's suffix and from whether the name holds a
 * {frame} placeholder. It also explains why a name is refused and expands placeholders into
 * per-frame file names. One constant table in enum order gives each output's suffix, file-dialog
 * filter and alpha support, and the lookup, alpha and filter functions all read it.
 * AnimationNameError rejects bad placeholder widths that FrameFileName would otherwise just clamp.
 */
#include "animation/AnimationOutput.h"

#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <iterator>

namespace {

struct OutputRow
{
    AnimationOutput output;
    const char *suffix;
    const char *filter;
    bool alpha;
};
// Indexed by int(output) and by filter position, so the rows must follow the enum's order and the
// filters list's order.
constexpr OutputRow kOutputs[] = {
    {AnimationOutput::ProRes, "mov", "ProRes 4444 with Alpha (*.mov)", true},
    {AnimationOutput::Vp9, "webm", "VP9 with Alpha (*.webm)", true},
    {AnimationOutput::H264, "mp4", "H.264 (*.mp4)", false},
    {AnimationOutput::PngSequence, "png", "PNG Sequence, {frame} in the Name (*.png)", true},
};

// {frame} or {frame:N}; N is checked by AnimationNameError.
const QRegularExpression &framePlaceholder()
{
    // Group 1 is whatever follows the colon and may be empty, as in {frame:}; it is absent for
    // plain {frame}.
    static const QRegularExpression placeholder(QStringLiteral("\\{frame(?::([^}]*))?\\}"));
    return placeholder;
}

constexpr int kMaxFrameWidth = 9;

} // namespace

bool AnimationOutputForName(const QString &fileName, AnimationOutput *output)
{
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    const bool sequence = fileName.contains(framePlaceholder());
    for (const OutputRow &row : kOutputs) {
        // A name matches only when its suffix fits and a placeholder is present exactly for the
        // PNG sequence, so a .png name without {frame}, or a .mov name with one, finds no row.
        if (suffix == QLatin1String(row.suffix) && sequence == (row.output == AnimationOutput::PngSequence)) {
            *output = row.output;
            return true;
        }
    }
    return false;
}

QString AnimationSuffixList()
{
    return QStringLiteral(".mov, .webm, .mp4, or .png with {frame} for a PNG sequence");
}

Result<> AnimationNameError(const QString &fileName)
{
    const QFileInfo info(fileName);
    const bool sequence = fileName.contains(framePlaceholder());
    // A placeholder in the folder part would give every frame a different folder, so it is
    // refused.
    if (sequence && info.path().contains(framePlaceholder()))
        return Result<>::failure(
            QStringLiteral("{frame} belongs in the file name of %1, not in its folder").arg(fileName));
    QRegularExpressionMatchIterator it = framePlaceholder().globalMatch(fileName);
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        if (!match.hasCaptured(1))
            continue;
        bool ok = false;
        const int width = match.captured(1).toInt(&ok);
        // toInt fails first on an empty width, so at(0) is only reached on non-empty text; the
        // digit check then refuses widths with a leading sign, such as {frame:+3}.
        if (!ok || width < 1 || width > kMaxFrameWidth || !match.captured(1).at(0).isDigit())
            return Result<>::failure(QStringLiteral("bad placeholder %1 in %2 (use {frame:N} with N from 1 to %3)")
                                         .arg(match.captured(0), fileName)
                                         .arg(kMaxFrameWidth));
    }
    AnimationOutput output;
    // When the name fits no row, this picks the most specific message: a sequence not ending in
    // .png, a .png without a placeholder, or an unknown suffix.
    if (!AnimationOutputForName(fileName, &output)) {
        if (sequence)
            return Result<>::failure(
                QStringLiteral("a frame sequence is written as PNG: %1 must end in .png").arg(fileName));
        if (info.suffix().compare(QLatin1String("png"), Qt::CaseInsensitive) == 0)
            return Result<>::failure(
                QStringLiteral("an animation as PNG is one file a frame: put {frame} or {frame:N} in %1")
                    .arg(fileName));
        return Result<>::failure(QStringLiteral("cannot tell the animation format of %1: the name must end in %2")
                                     .arg(fileName, AnimationSuffixList()));
    }
    return Result<>::success();
}

bool AnimationOutputHasAlpha(AnimationOutput output)
{
    return kOutputs[int(output)].alpha;
}

QStringList AnimationOutputFilters()
{
    QStringList filters;
    for (const OutputRow &row : kOutputs)
        filters.append(QLatin1String(row.filter));
    return filters;
}

AnimationOutput AnimationOutputOfFilter(int index)
{
    // An out-of-range index is clamped to the nearest row, so −1 gives ProRes and 7 gives
    // PngSequence.
    return kOutputs[std::clamp(index, 0, int(std::size(kOutputs)) - 1)].output;
}

QString FrameFileName(const QString &pattern, int frame)
{
    QString name;
    int from = 0;
    QRegularExpressionMatchIterator it = framePlaceholder().globalMatch(pattern);
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        name += pattern.mid(from, match.capturedStart() - from);
        // The width is only a minimum, so larger frame numbers are not cut. "shot-{frame:4}.png"
        // gives "shot-0012.png" for frame 12, and plain {frame} gives "shot-12.png". Every
        // placeholder in the pattern is replaced.
        const int width = match.hasCaptured(1) ? std::clamp(match.captured(1).toInt(), 1, kMaxFrameWidth) : 1;
        name += QStringLiteral("%1").arg(frame, width, 10, QLatin1Char('0'));
        from = int(match.capturedEnd());
    }
    return name + pattern.mid(from);
}

#include "render/LaurelRenderer.h"

#include "composition/BandLayout.h"
#include "composition/CompositionRenderer.h"
#include "composition/FontNames.h"
#include "composition/ProjectLoader.h"
#include "model/ColorTable.h"
#include "model/CorvantaError.h"
#include "model/CorvantaLib.h"

#include <QGuiApplication>
#include <QScreen>

#include <memory>
#include <vector>

namespace {

// A line record with no window behind it: the label's height and caption are plain values.
class PlainLineRecord : public TLineRecord
{
public:
    int LabelHeight() const override { return m_height; }
    // A label's height is a widget's, which is never negative nor taller than a widget can be.
    void SetLabelHeight(int height) override { m_height = qBound(0, height, Composition::MaxBandHeight); }
    QString LabelCaption() const override { return m_caption; }
    void SetLabelCaption(const QString &caption) override { m_caption = caption; }

private:
    int m_height = 0;
    QString m_caption;
};

} // namespace

void LaurelRenderer::open(const QString &projectFile)
{
    // Opening reads a missing file as an empty project; a renderer asked for a file must not do that. Only a regular
    // file is read, once: a pipe would render a blank laurel, a FIFO would block for ever.
    // The lines a fresh window builds for the count: the master picker's first font and the colour table's first
    // colour, the count's font size and band height; the bottom band takes the mean of its own and the fill's.
    const QStringList fonts = ScreenFontNames();
    std::vector<std::unique_ptr<PlainLineRecord>> records;
    ProjectLoader project;
    const bool loaded = project.load(projectFile, fonts, [&records, &fonts](int count) {
        const int band = BandHeightForLineCount(count);
        const int fill = Composition::Canvas.height() - (count - 1) * (band + Composition::BarHeight);
        QList<TLineRecord *> lines;
        for (int k = 1; k <= count; ++k) {
            auto record = std::make_unique<PlainLineRecord>();
            record->FontName = fonts.value(0);
            record->FontSize = FontSizeForLineCount(count);
            record->FontColor = ColorTable[0].Value;
            record->SetLabelHeight(k == count ? (fill + band) / 2 : band);
            lines.append(record.get());
            records.push_back(std::move(record));
        }
        return lines;
    });
    if (!project.failure.isEmpty())
        throw ECorvantaError(QStringLiteral("cannot open %1: %2").arg(projectFile, project.failure));
    if (!loaded) {
        throw ECorvantaError(QStringLiteral("cannot open %1: it has %2 lines, and a laurel has 3 to 10")
                                 .arg(projectFile)
                                 .arg(project.lineCount));
    }
    for (const QString &warning : project.shownWarnings())
        ShowError(warning);
    m_unknownWreath.clear();
    for (const ProjectWarning &warning : project.warnings) {
        if (warning.kind == ProjectWarning::Kind::UnknownWreath)
            m_unknownWreath = warning.text;
    }

    QList<TLineRecord *> lines;
    for (const auto &record : records)
        lines.append(record.get());
    m_project = project.composition(lines);
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        m_project.dpi = qRound(screen->logicalDotsPerInchY());
    m_project.palette = QGuiApplication::palette();
    m_projectTexts.clear();
    for (CompositionLine &line : m_project.lines) {
        line.text.truncate(MaxLineLength);
        m_projectTexts.append(line.text);
    }
}

Composition LaurelRenderer::composition(const QStringList &texts, int clearThrough) const
{
    Composition result = m_project;
    for (int k = 0; k < lineCount(); ++k) {
        const QString given = texts.value(k);
        if (!given.isEmpty() || k < clearThrough)
            result.lines[k].text = given.left(MaxLineLength);
    }
    return result;
}

QImage LaurelRenderer::capture(const QStringList &texts) const
{
    return ExportCapture(composition(texts));
}

#include "render/LaurelRenderer.h"

#include "composition/CompositionRenderer.h"
#include "composition/EditorDocument.h"
#include "composition/FontNames.h"
#include "composition/ProjectLoader.h"
#include "model/ColorTable.h"
#include "model/CorvantaError.h"
#include "model/CorvantaLib.h"

#include <QGuiApplication>
#include <QScreen>

void LaurelRenderer::open(const QString &projectFile)
{
    // Opening reads a missing file as an empty project; a renderer asked for a file must not do that. Only a regular
    // file is read, once: a pipe would render a blank laurel, a FIFO would block for ever.
    // The document the window shows after opening the file in a fresh window: lines the file leaves out are as the
    // window builds them, in the master picker's first font and the colour table's first colour.
    const QStringList fonts = ScreenFontNames();
    ProjectLoader project;
    EditorDocument document;
    const bool loaded
        = EditorDocument::load(project, projectFile, fonts, fonts.value(0), ColorTable[0].Value, &document);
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

    const QScreen *screen = QGuiApplication::primaryScreen();
    m_project = document.composition(Composition::Layout::Preview,
        screen ? qRound(screen->logicalDotsPerInchY()) : Composition().dpi, QGuiApplication::palette());
    m_projectTexts.clear();
    for (const CompositionLine &line : m_project.lines)
        m_projectTexts.append(line.text);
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

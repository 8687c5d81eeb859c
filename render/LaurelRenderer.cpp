#include "render/LaurelRenderer.h"

#include "app/MainUnit.h"
#include "controls/Edit.h"
#include "model/CorvantaError.h"
#include "model/CorvantaImageUnit.h"

#include <QAction>
#include <QCoreApplication>

LaurelRenderer::LaurelRenderer()
    : m_form(std::make_unique<TMainForm>())
{
    // The first show builds the lines, as at start-up.
    m_form->show();
    QCoreApplication::processEvents();
}

LaurelRenderer::~LaurelRenderer() = default;

void LaurelRenderer::open(const QString &projectFile)
{
    // Opening reads a missing file as an empty project; a renderer asked for a file must not do that. Only a regular
    // file is read: a pipe would render a blank laurel, a FIFO would block for ever.
    TCorvantaImage image;
    const QString failure = image.ReadFile(projectFile);
    if (!failure.isEmpty())
        throw ECorvantaError(QStringLiteral("cannot open %1: %2").arg(projectFile, failure));
    const int count = image.ReadLineCount(projectFile);
    if (count < 3 || count > 10)
        throw ECorvantaError(
            QStringLiteral("cannot open %1: it has %2 lines, and a laurel has 3 to 10").arg(projectFile).arg(count));

    m_form->OpenDocument(projectFile);
    QCoreApplication::processEvents();

    m_projectTexts.clear();
    for (int line = 1; line <= count; ++line)
        m_projectTexts.append(m_form->findChild<TEdit *>(QStringLiteral("Line%1Edit").arg(line))->Text());
}

void LaurelRenderer::setTexts(const QStringList &texts)
{
    for (int k = lineCount(); k < texts.size(); ++k) {
        if (!texts.at(k).isEmpty())
            throw ECorvantaError(
                QStringLiteral("column %1 has text, but the project has only %2 lines").arg(k + 1).arg(lineCount()));
    }
    for (int line = 1; line <= lineCount(); ++line) {
        const QString given = line <= texts.size() ? texts.at(line - 1) : QString();
        setLineText(line, given.isEmpty() ? m_projectTexts.at(line - 1) : given);
    }
    QCoreApplication::processEvents();
}

void LaurelRenderer::setLineText(int line, const QString &text)
{
    auto *edit = m_form->findChild<TEdit *>(QStringLiteral("Line%1Edit").arg(line));
    if (edit->Text() == text)
        return;
    // As the user does it: into the line's edit, which makes the line current, then type; the label follows.
    m_form->FocusLineEdit(line);
    edit->SetText(text);
}

QImage LaurelRenderer::capture()
{
    // The Export command captures in the preview layout and switches back at once.
    auto *preview = m_form->findChild<QAction *>(QStringLiteral("PreviewAction"));
    const bool switchOn = preview && !preview->isChecked();
    if (switchOn)
        m_form->PreviewActionExecute(m_form.get());
    QImage picture;
    try {
        picture = m_form->CaptureComposition();
    } catch (...) {
        if (switchOn)
            m_form->PreviewActionExecute(m_form.get());
        throw;
    }
    if (switchOn)
        m_form->PreviewActionExecute(m_form.get());
    return picture;
}

Composition LaurelRenderer::composition() const
{
    return m_form->ShownComposition();
}

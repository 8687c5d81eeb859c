#pragma once

#include "composition/Composition.h"
#include "composition/EditorDocument.h"

#include <QImage>
#include <QString>
#include <QStringList>

// A project opened once for rendering: the composition the window shows after opening the file in a fresh window
// (Open), and the same composition with other line texts, as if typed into the line edits. Needs no window, only a
// QGuiApplication for the fonts; once opened, it may render from several threads at once.
class LaurelRenderer
{
public:
    // A line edit holds at most this many characters, and a line's text is what its edit holds.
    static constexpr int MaxLineLength = EditorDocument::MaxLineLength;

    // Throws ECorvantaError when the file cannot be read or the program would refuse it (a line count outside 3 to
    // 10). A master font that is not installed is reported through ShowError, as the window reports it.
    void open(const QString &projectFile);

    int lineCount() const { return m_project.lineCount(); }
    const QStringList &projectTexts() const { return m_projectTexts; }
    // What opening said of a wreath style that names no look ("The wreath style 32 is not known; ..."), or empty.
    const QString &unknownWreath() const { return m_unknownWreath; }

    // The composition with line k showing texts[k - 1], or the project's own text where that is empty or missing;
    // lines up to clearThrough show their text even when it is empty. Texts past the project's lines are not drawn.
    Composition composition(const QStringList &texts, int clearThrough = 0) const;

    // The 800 x 443 composition as the Export command hands it to the export dialog.
    QImage capture(const QStringList &texts = {}) const;

private:
    Composition m_project;
    QStringList m_projectTexts;
    QString m_unknownWreath;
};

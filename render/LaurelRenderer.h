#pragma once

#include "composition/Composition.h"

#include <QImage>
#include <QString>
#include <QStringList>

#include <memory>

class TMainForm;

// The main window without a user: it opens a project as the Open command does, lets its line texts be replaced as
// if typed into the line edits, and captures the composition as the Export command does. Needs a QApplication; the
// window is shown, so run it on a platform without a screen (offscreen) to keep it invisible.
class LaurelRenderer
{
public:
    LaurelRenderer();
    ~LaurelRenderer();

    LaurelRenderer(const LaurelRenderer &) = delete;
    LaurelRenderer &operator=(const LaurelRenderer &) = delete;

    // Throws ECorvantaError when the file cannot be read or the program would refuse it (a line count outside
    // 3 to 10).
    void open(const QString &projectFile);

    int lineCount() const { return int(m_projectTexts.size()); }
    const QStringList &projectTexts() const { return m_projectTexts; }

    // Gives line k the text texts[k - 1], or the project's own text where that is empty or missing. Throws
    // ECorvantaError, changing nothing, when a text is given for a line beyond the project's count.
    void setTexts(const QStringList &texts);

    // The 800 x 443 composition as the Export command hands it to the export dialog.
    QImage capture();
    // The composition as the window shows it, for drawing afresh at another size.
    Composition composition() const;

    TMainForm *form() const { return m_form.get(); }

private:
    void setLineText(int line, const QString &text);

    std::unique_ptr<TMainForm> m_form;
    QStringList m_projectTexts;
};

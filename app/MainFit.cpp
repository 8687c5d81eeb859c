#include "app/MainUnit.h"
#include "composition/TextFit.h"
#include "controls/Edit.h"
#include "controls/RadioButton.h"

namespace {

// The tip a marked control had before it was marked, given back when its line fits again.
constexpr char PlainTipProperty[] = "corvantaPlainToolTip";
constexpr char OvershootProperty[] = "corvantaOvershoot";

// A red edge on the edit and red letters on the line's button, and a tip saying by how much the line is too wide.
void markControl(QWidget *control, int overshoot, const QString &warning, const QString &style)
{
    const bool marked = control->property(OvershootProperty).toInt() > 0;
    if (overshoot > 0) {
        if (!marked)
            control->setProperty(PlainTipProperty, control->toolTip());
        control->setProperty(OvershootProperty, overshoot);
        control->setStyleSheet(style);
        control->setToolTip(warning);
    } else if (marked) {
        control->setProperty(OvershootProperty, 0);
        control->setStyleSheet(QString());
        control->setToolTip(control->property(PlainTipProperty).toString());
    }
}

} // namespace

void TMainForm::updateOverflowMarks()
{
    Composition composition = ShownComposition();
    // Measured as the picture is exported, in the preview layout.
    composition.layout = Composition::Layout::Preview;
    m_overshoots = ::LineOvershoots(composition);
    for (int k = 0; k < 10; ++k) {
        const int overshoot = k < m_overshoots.size() ? m_overshoots.at(k) : 0;
        // A line whose text shows nothing is marked as one too wide.
        const int mark = overshoot > 0 ? overshoot : int(::LineDrawsNothing(composition, k));
        QString warning;
        if (overshoot > 0) {
            QString text = OvershootText(k, overshoot);
            text[0] = text.at(0).toUpper();
            warning = text + QStringLiteral(": shorten it, or use Tools > Fit Lines to Wreath");
        } else if (mark > 0)
            warning = QStringLiteral("Line %1 shows nothing at this size").arg(k + 1);
        if (LineEdit[k])
            markControl(LineEdit[k], mark, warning, QStringLiteral("TEdit { border: 2px solid #d00000; }"));
        if (LineRadioButton[k])
            markControl(LineRadioButton[k], mark, warning, QStringLiteral("TRadioButton { color: #d00000; }"));
    }
}

void TMainForm::FitLinesActionExecute(QObject *)
{
    Composition composition = ShownComposition();
    composition.layout = Composition::Layout::Preview;
    const QList<int> changed = FitLines(composition);
    if (changed.isEmpty()) {
        ShowNotice(QStringLiteral("Every line fits the laurel"));
        return;
    }
    EditorDocument after = m_document;
    for (int k : changed) {
        if (k < after.lineCount())
            after.lines[k].fontSize = composition.lines.at(k).fontSize;
    }
    applyCommandEdit(after, QStringLiteral("Fit Lines to Wreath"));
}

void TMainForm::BalanceLinesActionExecute(QObject *)
{
    Composition composition = ShownComposition();
    composition.layout = Composition::Layout::Preview;
    const BalancedLayout balanced = BalanceBands(composition);
    const QList<int> &heights = balanced.heights;
    EditorDocument after = m_document;
    after.topMargin = balanced.topMargin;
    const int count = int(qMin(after.lines.size(), heights.size()));
    for (int k = 0; k < count; ++k) {
        if (k != count - 2)
            after.lines[k].bandHeight = heights.at(k);
    }
    applyCommandEdit(after, QStringLiteral("Balance Lines"));
}

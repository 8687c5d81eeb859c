/*
 * Keeps the per-line ("Individual") and master font and colour controls in step with the document.
 * ShowLineProperties fills the controls from the current line while FUpdatingControls is set. Each
 * change handler first asks editsDocument(). When it is false, the control's value goes only onto
 * the current line's label through the Apply functions. Otherwise the handler copies m_document,
 * changes the current line's field and hands the copy to editDocument with a step name, a step
 * kind and the 1-based line number. Line edits and buttons carry a 1-based Tag that picks their
 * line, and the mouse wheel over a label steps its size.
 */
#include "app/DataObject.h"
#include "app/MainUnit.h"
#include "composition/FontNames.h"
#include "controls/CheckBox.h"
#include "controls/ColorComboBox.h"
#include "controls/ComboBox.h"
#include "controls/Edit.h"
#include "controls/FontComboBox.h"
#include "controls/RadioButton.h"
#include "controls/SpinEdit.h"
#include "controls/TextLabel.h"
#include "model/ColorTable.h"
#include "model/CorvantaImageUnit.h"
#include "model/CorvantaLib.h"

#include <QToolButton>

#include <limits>

namespace {

// Bold/italic choices of the style list, by index.
TFontStyles boldItalicOf(int index)
{
    // Index 0 is plain, 1 italic, 2 bold and 3 both; any other index gives no style.
    switch (index) {
    case 1:
        return fsItalic;
    case 2:
        return fsBold;
    case 3:
        return TFontStyles(fsBold) | fsItalic;
    default:
        return {};
    }
}

int styleIndexOf(TFontStyles style)
{
    // Inverse of boldItalicOf: italic adds 1 and bold adds 2, so bold with italic gives 3.
    // Underline plays no part in the index.
    return (style.testFlag(fsItalic) ? 1 : 0) + (style.testFlag(fsBold) ? 2 : 0);
}

int tagOf(QObject *sender)
{
    // Returns 0 when the sender is neither a radio button nor an edit. The 1-based line functions
    // then ignore it.
    if (auto *radio = qobject_cast<TRadioButton *>(sender))
        return radio->Tag;
    if (auto *edit = qobject_cast<TEdit *>(sender))
        return edit->Tag;
    return 0;
}

} // namespace

void TMainForm::SelectLine(int n)
{
    // n is 1-based; with four lines, any n of 5 or more is ignored.
    if (n < 1 || n > static_cast<int>(FLines.size()))
        return;
    FCurrentLine = FLines[n - 1].get();
    LineRadioButton[n - 1]->SetChecked(true);
    ShowLineProperties();
}

void TMainForm::ShowLineProperties()
{
    if (!FCurrentLine)
        return;
    // The flag is cleared by ClearOnExit's destructor on every return, including the early one
    // when the line index is out of range.
    FUpdatingControls = true;
    struct ClearOnExit
    {
        bool &flag;
        ~ClearOnExit() { flag = false; }
    } clear {FUpdatingControls};

    // The controls show the document's line; a handler run by the boxes below may replace the current line (a
    // nested selection): keep to ours.
    const int k = currentLineIndex();
    if (k < 0 || k >= m_document.lineCount())
        return;
    // A copy, so every value shown comes from the line as it was when the method started.
    const CompositionLine line = m_document.lines.at(k);
    const int fontIndex = SingleFontComboBox->IndexOfFont(line.fontName);
    // A font the list lacks is reported and replaced in the document. The box shows the
    // replacement, or its first entry when the replacement is missing too.
    if (fontIndex == -1) {
        const QString replacement = FallbackFontName(line.fontName, SingleFontComboBox->FontNames());
        ShowError(FontFallbackMessage(line.fontName, replacement));
        SingleFontComboBox->SetItemIndex(qMax(0, SingleFontComboBox->IndexOfFont(replacement)));
        replaceMissingFont(k, line.fontName, replacement);
    } else {
        SingleFontComboBox->SetItemIndex(fontIndex);
    }
    SingleFontSizeSpinEdit->SetValue(line.fontSize);
    SingleColorComboBox->ShowColor(line.color);
    SingleFontStyleComboBox->SetItemIndex(styleIndexOf(line.style));
    SingleUnderlineCheckBox->SetChecked(line.style.testFlag(fsUnderline));
    SingleLetterSpacingSpinEdit->SetValue(line.letterSpacing);
    // capitals is 0 for the line as typed, 1 for all caps and 2 for small caps.
    SingleAllCapsButton->setChecked(line.capitals == 1);
    SingleSmallCapsButton->setChecked(line.capitals == 2);
}

void TMainForm::showEditedLine(const CompositionLine &line, const CompositionLine &before)
{
    // The other Individual Font Options show what was just chosen in them; a size may come from the wheel, a font or
    // a colour from the master options.
    if (SingleFontSizeSpinEdit->Value() != line.fontSize)
        SingleFontSizeSpinEdit->SetValue(line.fontSize);
    if (SingleLetterSpacingSpinEdit->Value() != line.letterSpacing)
        SingleLetterSpacingSpinEdit->SetValue(line.letterSpacing);
    // Font and colour are compared with the line before the edit, not with the boxes' current
    // contents.
    if (line.fontName != before.fontName)
        SingleFontComboBox->SetItemIndex(qMax(0, SingleFontComboBox->IndexOfFont(line.fontName)));
    if (line.color != before.color)
        SingleColorComboBox->ShowColor(line.color);
}

void TMainForm::FocusLineEdit(int n)
{
    // Bounded by MaxLines rather than by the number of created lines.
    if (n >= 1 && n <= EditorDocument::MaxLines)
        LineEdit[n - 1]->SetFocus();
}

void TMainForm::FocusLabelLine(TTextLabel *label)
{
    // Before the lines exist, a label click does nothing.
    if (!FLinesCreated)
        return;
    // A label not among the lines leaves the focus where it is.
    for (size_t i = 0; i < FLines.size(); ++i) {
        if (FLines[i]->TextLabel == label) {
            FocusLineEdit(static_cast<int>(i) + 1);
            return;
        }
    }
}

void TMainForm::SyncLineSize(TTextLabel *label)
{
    // Only the current line's label updates the size box.
    if (FCurrentLine && FCurrentLine->TextLabel == label)
        SingleFontSizeSpinEdit->SetValue(label->FontSize());
}

void TMainForm::ApplyFontName()
{
    if (!FCurrentLine)
        return;
    const QString name = SingleFontComboBox->Text();
    FCurrentLine->TextLabel->SetFontName(name);
}

void TMainForm::ApplyFontSize()
{
    if (!FCurrentLine)
        return;
    const int size = SingleFontSizeSpinEdit->Value();
    FCurrentLine->TextLabel->SetFontSize(size);
}

void TMainForm::ApplyFontStyle()
{
    if (!FCurrentLine)
        return;
    TTextLabel *label = FCurrentLine->TextLabel;
    const int index = SingleFontStyleComboBox->ItemIndex();
    // Only bold and italic are replaced; underline survives. For example, underline with bold at
    // index 1 becomes underline with italic.
    if (index >= 0 && index <= 3) {
        TFontStyles style = label->FontStyle();
        style &= ~TFontStyles(TFontStyles(fsBold) | fsItalic);
        label->SetFontStyle(style | boldItalicOf(index));
    }
}

void TMainForm::ApplyUnderline()
{
    if (!FCurrentLine)
        return;
    TTextLabel *label = FCurrentLine->TextLabel;
    TFontStyles style = label->FontStyle();
    style.setFlag(fsUnderline, SingleUnderlineCheckBox->Checked());
    label->SetFontStyle(style);
}

void TMainForm::ApplyFontColor()
{
    if (!FCurrentLine)
        return;
    const int index = SingleColorComboBox->ItemIndex();
    // No selection, or the custom-colour entry, leaves the label's colour alone.
    if (index < 0 || index == SingleColorComboBox->CustomIndex())
        return;
    const TColor color = SingleColorComboBox->ItemColor(index);
    FCurrentLine->TextLabel->SetFontColor(color);
}

// The Individual Font Options' handlers make the next document from the current one and the current line's new
// value; while code sets the controls (or before the window shows a document) they only show the value on the canvas.
void TMainForm::SingleFontComboBoxChange(QObject *)
{
    if (!editsDocument()) {
        ApplyFontName();
        return;
    }
    const int k = currentLineIndex();
    EditorDocument next = m_document;
    next.lines[k].fontName = SingleFontComboBox->Text();
    // The new document goes to editDocument with the step's name, kind and the line number k + 1.
    editDocument(std::move(next), {QStringLiteral("Font"), EditStep::Other, k + 1});
}

void TMainForm::SingleFontSizeSpinEditChange(QObject *)
{
    if (!editsDocument()) {
        ApplyFontSize();
        return;
    }
    const int k = currentLineIndex();
    EditorDocument next = m_document;
    next.lines[k].fontSize = SingleFontSizeSpinEdit->Value();
    editDocument(std::move(next), {QStringLiteral("Font Size"), EditStep::FontSize, k + 1});
}

void TMainForm::SingleFontStyleComboBoxChange(QObject *)
{
    // Read before the mode check; ApplyFontStyle checks the range itself.
    const int index = SingleFontStyleComboBox->ItemIndex();
    if (!editsDocument()) {
        ApplyFontStyle();
        return;
    }
    if (index < 0 || index > 3)
        return;
    const int k = currentLineIndex();
    EditorDocument next = m_document;
    TFontStyles &style = next.lines[k].style;
    // The same bold and italic replacement as ApplyFontStyle, done on the document's copy.
    style = (style & ~TFontStyles(TFontStyles(fsBold) | fsItalic)) | boldItalicOf(index);
    editDocument(std::move(next), {QStringLiteral("Font Style"), EditStep::Other, k + 1});
}

void TMainForm::SingleUnderlineCheckBoxClick(QObject *)
{
    if (!editsDocument()) {
        ApplyUnderline();
        return;
    }
    const int k = currentLineIndex();
    EditorDocument next = m_document;
    next.lines[k].style.setFlag(fsUnderline, SingleUnderlineCheckBox->Checked());
    editDocument(std::move(next), {QStringLiteral("Underline"), EditStep::Other, k + 1});
}

void TMainForm::SingleColorComboBoxChange(QObject *)
{
    if (!editsDocument()) {
        ApplyFontColor();
        return;
    }
    // The own-colour entry's pick is not a line's colour.
    const int index = SingleColorComboBox->ItemIndex();
    if (index < 0 || index == SingleColorComboBox->CustomIndex())
        return;
    const int k = currentLineIndex();
    EditorDocument next = m_document;
    next.lines[k].color = SingleColorComboBox->ItemColor(index);
    editDocument(std::move(next), {QStringLiteral("Color"), EditStep::Other, k + 1});
}

void TMainForm::SingleLetterSpacingSpinEditChange(QObject *)
{
    // Shown from the document while code sets it: only the user's change is an edit.
    if (!editsDocument())
        return;
    const int k = currentLineIndex();
    // A spin value outside MinLetterSpacing..MaxLetterSpacing is clamped before it is stored.
    const int spacing = qBound(MinLetterSpacing, SingleLetterSpacingSpinEdit->Value(), MaxLetterSpacing);
    EditorDocument next = m_document;
    next.lines[k].letterSpacing = spacing;
    editDocument(std::move(next), {QStringLiteral("Letter Spacing"), EditStep::LetterSpacing, k + 1});
}

void TMainForm::SingleCapitalsButtonClick(QObject *Sender)
{
    // The two buttons exclude each other; neither checked sets the line as typed.
    const bool small = Sender == SingleSmallCapsButton;
    // Any sender other than the small-caps button counts as the all-caps button.
    auto *clicked = small ? SingleSmallCapsButton : SingleAllCapsButton;
    // Checking small caps gives 2, checking all caps gives 1, and unchecking either gives 0.
    const int capitals = clicked->isChecked() ? (small ? 2 : 1) : 0;
    const int k = currentLineIndex();
    // Without an edit, the controls show the document's value again, which undoes the click's
    // check mark.
    if (!editsDocument() || k < 0) {
        ShowLineProperties();
        return;
    }
    (small ? SingleAllCapsButton : SingleSmallCapsButton)->setChecked(false);
    EditorDocument next = m_document;
    next.lines[k].capitals = capitals;
    editDocument(std::move(next), {QStringLiteral("Capitals"), EditStep::Other, k + 1});
}

// The master options make the next document from the current one: the master font or colour given to every line.
void TMainForm::MasterFontCheckBoxClick(QObject *)
{
    if (!editsDocument()) {
        setMasterFontChecked(MasterFontCheckBox->Checked());
        return;
    }
    EditorDocument next = m_document;
    // Turning the master font off leaves each line with the font it has now.
    next.masterFontOn = MasterFontCheckBox->Checked();
    if (next.masterFontOn) {
        for (CompositionLine &line : next.lines)
            line.fontName = next.masterFontName;
    }
    // Passed without a step name, kind or line number.
    editDocument(next);
}

void TMainForm::MasterFontComboBoxChange(QObject *)
{
    if (!editsDocument())
        return;
    EditorDocument next = m_document;
    // Every line takes the new name whether or not the master font box is checked.
    next.masterFontName = MasterFontComboBox->Text();
    for (CompositionLine &line : next.lines)
        line.fontName = next.masterFontName;
    editDocument(next);
}

void TMainForm::MasterColorCheckBoxClick(QObject *)
{
    if (!editsDocument()) {
        setMasterColorChecked(MasterColorCheckBox->Checked());
        return;
    }
    EditorDocument next = m_document;
    next.masterColorOn = MasterColorCheckBox->Checked();
    if (next.masterColorOn) {
        for (CompositionLine &line : next.lines)
            line.color = next.masterColor;
    } else {
        // The current line takes the colour its picker offers.
        const int index = SingleColorComboBox->ItemIndex();
        if (index >= 0 && index != SingleColorComboBox->CustomIndex())
            next.lines[currentLineIndex()].color = SingleColorComboBox->ItemColor(index);
    }
    editDocument(next);
}

void TMainForm::MasterColorComboBoxChange(QObject *)
{
    // The own-colour entry's pick is not a colour.
    const int index = MasterColorComboBox->ItemIndex();
    if (!editsDocument() || index < 0 || index == MasterColorComboBox->CustomIndex())
        return;
    EditorDocument next = m_document;
    next.masterColor = MasterColorComboBox->ItemColor(index);
    // Every line takes the colour whether or not the master colour box is checked.
    for (CompositionLine &line : next.lines)
        line.color = next.masterColor;
    editDocument(next);
}

void TMainForm::LineRadioButton1Click(QObject *Sender)
{
    // Clicking a line's button moves the focus to that line's edit.
    FocusLineEdit(tagOf(Sender));
}

void TMainForm::Line1EditEnter(QObject *Sender)
{
    SelectLine(tagOf(Sender));
}

void TMainForm::Line1EditChange(QObject *Sender)
{
    auto *edit = qobject_cast<TEdit *>(Sender);
    const int tag = tagOf(Sender);
    // Outside the edit range or outside an edit, the text goes only into the current line's label
    // caption.
    if (!edit || tag < 1 || tag > EditorDocument::MaxLines || !editsDocument()) {
        if (FCurrentLine && edit)
            FCurrentLine->TextLabel->SetCaption(edit->Text());
        return;
    }
    // The edit's text is the current line's: the line whose edit has the focus.
    EditorDocument next = m_document;
    // editTexts is indexed by the edit's tag, while the line's text goes to the current line.
    next.editTexts[size_t(tag - 1)] = edit->Text();
    next.lines[currentLineIndex()].text = edit->Text();
    editDocument(std::move(next), {QStringLiteral("Typing"), EditStep::Typing, tag});
}

void TMainForm::LeaveStyleComboBoxChange(QObject *)
{
    if (!editsDocument()) {
        ShowLeavesStyle(LeaveStyleComboBox->ItemIndex());
        return;
    }
    EditorDocument next = m_document;
    next.wreathStyle = LeaveStyleComboBox->ItemIndex();
    editDocument(std::move(next), {QStringLiteral("Wreath Style"), EditStep::Other, 0});
}

void TMainForm::TextLabelMouseEnter(QObject *Sender)
{
    // The label under the mouse is remembered for the wheel handler and cleared when the mouse
    // leaves.
    FHoverLabel = qobject_cast<TTextLabel *>(Sender);
}

void TMainForm::TextLabelMouseLeave(QObject *)
{
    FHoverLabel = nullptr;
}

void TMainForm::TextLabelClick(QObject *Sender)
{
    FocusLabelLine(qobject_cast<TTextLabel *>(Sender));
}

void TMainForm::FormMouseWheel(QObject *, Qt::KeyboardModifiers, int WheelDelta, QPoint, bool &Handled)
{
    if (!FHoverLabel)
        return;
    // The wheel over a label is consumed even when the size does not change.
    Handled = true;
    int k = -1;
    // k stays -1 for a label that belongs to no line.
    for (size_t i = 0; i < FLines.size(); ++i) {
        if (FLines[i]->TextLabel == FHoverLabel)
            k = int(i);
    }
    // The size the step starts from is the document's; a label outside the document's lines has only its own.
    const bool edits = k >= 0 && k < m_document.lineCount() && editsDocument();
    const int size = edits ? m_document.lines.at(k).fontSize : FHoverLabel->FontSize();
    int newSize = size;
    // One step per event whatever WheelDelta's size. Up stops at the int maximum, and down stops
    // at 1: size 1 stays 1.
    if (WheelDelta > 0)
        newSize = size == std::numeric_limits<int>::max() ? size : size + 1;
    else if (size >= 2)
        newSize = size - 1;
    if (edits) {
        // An unchanged size adds no step to the history.
        if (newSize == size)
            return;
        EditorDocument next = m_document;
        next.lines[k].fontSize = newSize;
        editDocument(std::move(next), {QStringLiteral("Font Size"), EditStep::FontSize, k + 1});
        return;
    }
    // The label-only path; the size box follows only when this label is the current line's.
    FHoverLabel->SetFontSize(newSize);
    SyncLineSize(FHoverLabel);
}

#include "app/DataObject.h"
#include "app/ImagePanel.h"
#include "app/MainUnit.h"
#include "composition/BandLayout.h"
#include "controls/ColorComboBox.h"
#include "controls/ComboBox.h"
#include "controls/Edit.h"
#include "controls/FontComboBox.h"
#include "controls/LineSplitter.h"
#include "controls/RadioButton.h"
#include "controls/TextLabel.h"

#include <QAction>

#include <algorithm>

namespace {

constexpr int MinBandHeight = 10;

} // namespace

void TMainForm::BuildLines()
{
    FHoverLabel = nullptr;
    FCurrentLine = nullptr;
    FLines.clear();

    const int i = LineCountComboBox->ItemIndex();
    const int n = i + 3;
    if (n <= 0)
        return;
    const QList<CompositionLine> fresh
        = EditorDocument::freshLines(n, m_document.masterFontName, m_document.masterColor);

    TTextLabel *fillLabel = nullptr;
    for (int k = 1; k <= n; ++k) {
        auto record = std::make_unique<TDataObject>(ImagePanel);
        auto *label = new TTextLabel(ImagePanel);
        record->TextLabel = label;
        connect(label, &TTextLabel::MouseEnter, this, [this, label] { TextLabelMouseEnter(label); });
        connect(label, &TTextLabel::MouseLeave, this, [this, label] { TextLabelMouseLeave(label); });
        connect(label, &TTextLabel::Click, this, [this, label] { TextLabelClick(label); });
        label->setObjectName(QStringLiteral("TextLabel%1").arg(k));
        const CompositionLine &line = fresh.at(k - 1);
        label->SetCaption(m_document.editTexts[size_t(k - 1)]);
        label->resize(ImagePanel->width(), k == n ? fresh.at(0).bandHeight : line.bandHeight);
        label->SetFontSize(line.fontSize);
        label->SetFontName(line.fontName);
        label->SetFontColor(line.color);

        const TDock dock = k == n ? TDock::Bottom : (k == n - 1 ? TDock::Fill : TDock::Top);
        if (dock == TDock::Fill)
            fillLabel = label;
        label->show();
        label->raise();
        ImagePanel->Dock(label, dock);

        if (label != fillLabel) {
            auto *splitter = new TLineSplitter(ImagePanel);
            record->Splitter = splitter;
            splitter->setObjectName(QStringLiteral("Splitter%1").arg(k));
            splitter->resize(ImagePanel->width(), TLineSplitter::BarHeight);
            TDataObject *owner = record.get();
            splitter->SetMoveRange([this, owner] { return splitterMoveRange(owner); });
            connect(splitter, &TLineSplitter::Moved, this, [this, owner](int delta) { splitterMoved(owner, delta); });
            splitter->show();
            splitter->raise();
            ImagePanel->Dock(splitter, dock == TDock::Top ? TDock::Top : TDock::Bottom);
        }

        TDataObject *added = record.get();
        FLines.push_back(std::move(record));

        if (k == n && fillLabel)
            added->SetLabelHeight(line.bandHeight);
    }
    refreshTextFinish(m_document.wreathStyle);
    placeTopMarginHandle();
    describeCanvas();
}

void TMainForm::EnableLineEdits()
{
    const int count = static_cast<int>(FLines.size());
    for (int k = 1; k <= 10; ++k) {
        const bool enabled = k <= count;
        LineEdit[k - 1]->setEnabled(enabled);
        LineRadioButton[k - 1]->setEnabled(enabled);
    }
}

void TMainForm::LineCountComboBoxChange(QObject *)
{
    if (m_historyBlocked == 0) {
        // The user's choice: lines built afresh in the master font and colour, starting at the top as in a new
        // window, each with the text its edit holds.
        const int count = LineCountComboBox->ItemIndex() + 3;
        if (!FLinesCreated || count < 3 || count > EditorDocument::MaxLines)
            return;
        EditorDocument next = m_document;
        next.lines = EditorDocument::freshLines(count, next.masterFontName, next.masterColor);
        for (int k = 0; k < count; ++k)
            next.lines[k].text = next.editTexts[size_t(k)];
        next.topMargin = 0;
        next.currentLine = 1;
        applyLineCountEdit(next);
        return;
    }
    // A document being shown: its lines are built here and then shown.
    if (PreviewAction->isChecked())
        PreviewAction->setChecked(false);
    BuildLines();
    EnableLineEdits();
    SelectLine(1);
    ShowLineProperties();
}

void TMainForm::PreviewActionExecute(QObject *)
{
    if (!FLinesCreated)
        return;
    PreviewAction->setChecked(!PreviewAction->isChecked());
    const bool preview = PreviewAction->isChecked();
    const int count = int(FLines.size());
    for (int k = 0; k < count; ++k) {
        TDataObject *record = FLines[size_t(k)].get();
        if (!record->Splitter)
            continue;
        record->Splitter->setVisible(!preview);
        const int growth = Composition::bandGrowth(Composition::Layout::Preview, k, count);
        record->SetLabelHeight(record->LabelHeight() + (preview ? growth : -growth));
    }
    ImagePanel->Realign();
    placeTopMarginHandle();
    // The fill line's height, which the project file keeps, is the shown layout's; no edit.
    m_document.layOutFillLine(shownLayout());
}

TDataObject *TMainForm::lineOfLabel(const TTextLabel *label) const
{
    for (const auto &record : FLines) {
        if (record->TextLabel == label)
            return record.get();
    }
    return nullptr;
}

std::pair<int, int> TMainForm::splitterMoveRange(const TDataObject *record) const
{
    // The band may shrink to 10 pixels and grow until the fill line is down to 10 pixels.
    const TTextLabel *fill = nullptr;
    if (FLines.size() >= 2)
        fill = FLines[FLines.size() - 2]->TextLabel;
    const int band = record->LabelHeight();
    const int fillHeight = fill ? fill->height() : 0;
    const int shrink = qMin(0, MinBandHeight - band);
    const int grow = qMax(0, fillHeight - MinBandHeight);
    const bool bottom = !FLines.empty() && FLines.back().get() == record;
    // The bottom splitter sits above its band: moving it up grows the band.
    return bottom ? std::make_pair(-grow, -shrink) : std::make_pair(shrink, grow);
}

void TMainForm::splitterMoved(TDataObject *record, int delta)
{
    const bool bottom = !FLines.empty() && FLines.back().get() == record;
    const auto range = splitterMoveRange(record);
    delta = qBound(range.first, delta, range.second);
    // The heights are saved with the project: a drag is an edit like any other.
    const int k = int(std::find_if(FLines.begin(), FLines.end(), [record](const auto &line) {
        return line.get() == record;
    }) - FLines.begin());
    if (!editsDocument() || k >= m_document.lineCount()) {
        record->SetLabelHeight(record->LabelHeight() + (bottom ? -delta : delta));
        return;
    }
    EditorDocument next = m_document;
    next.lines[k].bandHeight += bottom ? -delta : delta;
    editDocument(next);
}

void TMainForm::showTopMargin(int margin)
{
    ImagePanel->SetChildHeight(TopMarginSpace, qBound(0, margin, Composition::MaxBandHeight));
    placeTopMarginHandle();
}

void TMainForm::placeTopMarginHandle()
{
    // The bar lies over the margin's last rows; a margin too low to hold it leaves an unseen handle over the first
    // band's top edge. The preview shows no bars.
    const int margin = TopMarginSpace->height();
    TopMarginSplitter->setGeometry(
        0, qMax(0, margin - TLineSplitter::BarHeight), ImagePanel->width(), TLineSplitter::BarHeight);
    TopMarginSplitter->SetBarShown(margin >= TLineSplitter::BarHeight);
    TopMarginSplitter->setVisible(!PreviewAction->isChecked());
    TopMarginSplitter->raise();
}

std::pair<int, int> TMainForm::topMarginMoveRange() const
{
    // Up to the canvas's top edge, down until the fill line is down to 10 pixels.
    const TTextLabel *fill = FLines.size() >= 2 ? FLines[FLines.size() - 2]->TextLabel : nullptr;
    const int fillHeight = fill ? fill->height() : 0;
    return {-TopMarginSpace->height(), qMax(0, fillHeight - MinBandHeight)};
}

void TMainForm::topMarginMoved(int delta)
{
    const auto range = topMarginMoveRange();
    delta = qBound(range.first, delta, range.second);
    if (delta == 0 || !FLinesCreated || FLines.empty())
        return;
    EditorDocument after = m_document;
    after.topMargin = qMax(0, after.topMargin + delta);
    applyCommandEdit(after, QStringLiteral("Top Margin"));
}

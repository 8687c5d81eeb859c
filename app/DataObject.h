#pragma once

class TImagePanel;
class TLineSplitter;
class TTextLabel;

// One text line on the canvas: the label and splitter that show it, which the record owns. The line's text and
// formatting are the window's document's (EditorDocument::lines); the label shows them.
class TDataObject
{
public:
    explicit TDataObject(TImagePanel *panel);
    ~TDataObject();

    TDataObject(const TDataObject &) = delete;
    TDataObject &operator=(const TDataObject &) = delete;

    int LabelHeight() const;
    void SetLabelHeight(int height);

    TTextLabel *TextLabel = nullptr;
    TLineSplitter *Splitter = nullptr;

private:
    TImagePanel *m_panel;
};

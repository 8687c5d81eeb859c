#pragma once

#include "model/CorvantaType.h"

class TImagePanel;
class TLineSplitter;
class TTextLabel;

// One text line of the composition: its formatting, and the label and splitter that show it on the canvas, which
// the record owns.
class TDataObject : public TLineRecord
{
public:
    explicit TDataObject(TImagePanel *panel);
    ~TDataObject() override;

    TDataObject(const TDataObject &) = delete;
    TDataObject &operator=(const TDataObject &) = delete;

    int LabelHeight() const override;
    void SetLabelHeight(int height) override;
    QString LabelCaption() const override;
    void SetLabelCaption(const QString &caption) override;

    TTextLabel *TextLabel = nullptr;
    TLineSplitter *Splitter = nullptr;

private:
    TImagePanel *m_panel;
};

#pragma once

#include "model/CorvantaImageUnit.h"

#include <QString>

// A line record without a window: the label's height and caption are plain fields.
class PlainLine : public TLineRecord
{
public:
    int LabelHeight() const override { return height; }
    void SetLabelHeight(int value) override { height = value; }
    QString LabelCaption() const override { return caption; }
    void SetLabelCaption(const QString &value) override { caption = value; }

    int height = 0;
    QString caption;
};

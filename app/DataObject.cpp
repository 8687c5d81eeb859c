/*
 * Owns one line's label and splitter and deletes both with the record. The label's height is set
 * through the panel, so the other bands restack.
 */
#include "app/DataObject.h"
#include "app/ImagePanel.h"
#include "controls/LineSplitter.h"
#include "controls/TextLabel.h"

TDataObject::TDataObject(TImagePanel *panel)
    : m_panel(panel)
{
}

TDataObject::~TDataObject()
{
    delete TextLabel;
    delete Splitter;
}

int TDataObject::LabelHeight() const
{
    return TextLabel ? TextLabel->height() : 0;
}

void TDataObject::SetLabelHeight(int height)
{
    if (TextLabel)
        m_panel->SetChildHeight(TextLabel, height);
}

#pragma once

#include "model/ProjectTemplates.h"

#include <QDialog>
#include <QList>

class QDialogButtonBox;
class QListWidget;

// File > New from Template: every installed template as a picture of its laurel, drawn by the renderer, with its
// name under it. Enter, a double click or Open chooses one; the dialog only says which (ChosenPath()).
class TTemplateGalleryDialog : public QDialog
{
    Q_OBJECT

public:
    static constexpr QSize ThumbnailSize {240, 133};

    explicit TTemplateGalleryDialog(const QList<ProjectTemplate> &templates, QWidget *parent = nullptr);

    // The chosen template's file, or empty.
    QString ChosenPath() const;

    QListWidget *TemplateList = nullptr;
    QDialogButtonBox *Buttons = nullptr;

private:
    QList<ProjectTemplate> m_templates;
};

#pragma once

#include <QImage>
#include <QString>
#include <QStringList>

class QPainter;

// Flat glyphs for the nine commands of the main window, drawn on a 16-unit grid so that the 16 x 16 images
// stay crisp and the 32 x 32 ones are the same drawing at twice the scale.
class IconPainter
{
public:
    // save, save-as, open, preview, export, help, about, exit, options: the order of the window's icon list.
    static QStringList names();

    // A transparent size x size picture of the named glyph; a null image for an unknown name.
    static QImage render(const QString &name, int size);

    // The program's own icon: a small gilt wreath around a star, transparent around it.
    static QImage renderProgramIcon(int size);
    // The icon of a project file: a sheet of paper bearing the program's medallion.
    static QImage renderProjectIcon(int size);

    // The same two drawings on a 32-unit square at the painter's origin, for any other surface (a vector file).
    static void paintProgramIcon(QPainter &painter);
    static void paintProjectIcon(QPainter &painter);

private:
    static QImage renderOnGrid(int size, void (*paint)(QPainter &));
};

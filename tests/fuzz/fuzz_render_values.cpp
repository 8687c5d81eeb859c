// Draws what a project file's bytes load into, as the window and the batch tool do: any font size, band height, line
// count, wreath look and finish code the file holds. Nothing may crash, hang or draw outside the picture.
#include "FuzzDrawing.h"
#include "composition/CompositionRenderer.h"
#include "composition/ProjectLoader.h"
#include "tests/PlainLine.h"

#include <QFontDatabase>
#include <QImage>
#include <QPainter>

#include <cstdint>
#include <memory>
#include <vector>

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    startGuiApplication(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const QStringList fonts = QFontDatabase::families();
    std::vector<std::unique_ptr<PlainLine>> owned;
    QList<TLineRecord *> records;
    ProjectLoader project;
    const bool loaded
        = project.loadData(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)), fonts, [&](int count) {
              for (int i = 0; i < count; ++i) {
                  owned.push_back(std::make_unique<PlainLine>());
                  records.append(owned.back().get());
              }
              return records;
          });
    check(loaded == project.lineCountInRange(), "a project loads exactly when its line count is 3 to 10");
    if (!loaded)
        return 0;
    check(project.wreathStyle >= -1, "a wreath style or none");
    const Composition composition = project.composition(records);
    check(composition.lineCount() == project.lineCount, "one line a record");
    // A small picture: the values, not the pixels, are what is tried here.
    QImage picture(100, 56, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    {
        QPainter painter(&picture);
        PaintComposition(painter, composition, 0.125);
    }
    for (const Composition::Layout layout : {Composition::Layout::Editing, Composition::Layout::Preview}) {
        Composition laid = composition;
        laid.layout = layout;
        const Composition::Places places = laid.places();
        check(places.bands.size() == laid.lineCount(), "a band a line");
    }
    return 0;
}

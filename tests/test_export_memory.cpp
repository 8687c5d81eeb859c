// The memory the print export takes at the largest size: it paints and encodes in strips, so a 9999 x 9999
// transparent PNG, whose picture alone would take 400 MB (800 MB at the 16 bits a channel of its strips), must stay
// far below that. Runs alone in its process, so that the peak it measures is this export's.
#include "composition/Composition.h"
#include "export/PrintExport.h"

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <sys/resource.h>

namespace {

long peakKilobytes()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

CompositionLine line(const char *text, int size, int band)
{
    CompositionLine result;
    result.text = QString::fromLatin1(text);
    result.fontName = QStringLiteral("DejaVu Sans");
    result.fontSize = size;
    result.color = 0x37AFD4;
    result.bandHeight = band;
    return result;
}

TEST(ExportMemory, LargestTransparentPngStaysInStrips)
{
    Composition composition;
    composition.wreathStyle = 2;
    composition.lines = {line("OFFICIAL SELECTION", 20, 120), line("Film Festival", 50, 60), line("2025", 22, 120)};
    TPrintExportOptions options;
    options.format = FileFormat::Png;
    options.size = TPrintSize {9999, 9999, TSizeUnit::Pixels, 300};
    options.background = TPrintBackground::Transparent;

    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("largest.png"));
    const long before = peakKilobytes();
    const Result<> written = ExportForPrint(composition, options, file);
    const long grown = peakKilobytes() - before;
    ASSERT_TRUE(written.ok()) << written.message().toStdString();
    EXPECT_GT(QFileInfo(file).size(), 0);
    // Two strips of 16 MB, libpng's rows and the output buffer come to about 60 MB; the sanitizer's red zones and
    // its small quarantine (set in the test's environment) add some. A picture held whole would pass 400 MB.
    EXPECT_LT(grown, 200 * 1024) << "the export's peak grew by " << grown / 1024 << " MB";
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

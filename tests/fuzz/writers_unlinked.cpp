// The parser targets link the format table for its names and suffixes, not the writers it points to: parsing never
// writes a picture, so these stand in for the real writers and stop the run if that ever changes.
#include "export/BmpWriter.h"
#include "export/ColorProfiles.h"
#include "export/GifWriter.h"
#include "export/ImageLibrary.h"
#include "export/PrintExport.h"

#include <cstdlib>

namespace {

[[noreturn]] void writerReached()
{
    std::abort();
}

} // namespace

Result<> WriteBmp(TRowSource &, int, QIODevice &)
{
    writerReached();
}

Result<> WriteGif(TRowSource &, bool, QIODevice &)
{
    writerReached();
}

Result<> PictureToJPEG(int, TRowSource &, QIODevice &, int)
{
    writerReached();
}

Result<> WriteDrawnPicture(const Composition &, const TPrintExportOptions &, QIODevice &, const TProgressCallback &)
{
    writerReached();
}

Result<> WriteSvgDrawing(const Composition &, const TPrintExportOptions &, QIODevice &, const TProgressCallback &)
{
    writerReached();
}

Result<> WritePdfDocument(const Composition &, const TPrintExportOptions &, QIODevice &, const TProgressCallback &)
{
    writerReached();
}

// The command line checks a named CMYK profile by reading it; the parser targets read no files: every profile is
// refused as missing.
Result<TCmykProfile> CmykProfile(const QString &)
{
    return Result<TCmykProfile>::failure(QStringLiteral("no such file"));
}

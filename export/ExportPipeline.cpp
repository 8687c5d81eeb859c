#include "export/ExportPipeline.h"
#include "model/CorvantaError.h"

void ExportPicture(const QImage &, const TExportOptions &, const QString &, const TProgressCallback &)
{
    throw ECorvantaError(QStringLiteral("Export is not available yet."));
}

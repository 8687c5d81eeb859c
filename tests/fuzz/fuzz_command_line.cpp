// The batch tool's command line from argument vectors (the input cut at NULs): parsing never fails without a
// message, and what it accepts is within the documented ranges.
#include "FuzzCheck.h"
#include "render/RenderCommandLine.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    QStringList arguments;
    if (!bytes.isEmpty()) {
        for (const QByteArray &argument : bytes.split('\0'))
            arguments.append(QString::fromUtf8(argument));
    }
    RenderCommandLine commandLine;
    if (!commandLine.parse(arguments)) {
        check(!commandLine.errorString.isEmpty(), "a refusal says why");
        return 0;
    }
    if (commandLine.helpRequested)
        return 0;
    check(!commandLine.projectFile.isEmpty() && !commandLine.output.isEmpty(), "a project and an output");
    check(commandLine.jobs >= 1 && commandLine.jobs <= 64, "jobs in range");
    if (commandLine.printExport)
        check(PrintSizeError(commandLine.printOptions.size).message().isEmpty(),
            "an accepted print size can be exported");
    else
        check(commandLine.options.width >= 1 && commandLine.options.width <= 9999 && commandLine.options.height >= 1
                && commandLine.options.height <= 9999,
            "an accepted size is within the limit");
    return 0;
}

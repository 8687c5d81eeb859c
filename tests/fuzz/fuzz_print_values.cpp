// The size, dpi, background and colour values of the print export's command line: no input crashes them, a
// refusal always says why, and what they accept is within range.
#include "FuzzCheck.h"
#include "export/PrintSize.h"

#include <cmath>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // The same text goes to all four parsers; bytes that are not UTF-8 become replacement
    // characters.
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));

    const Result<TPrintSize> printSize = ParsePrintSize(text);
    if (printSize.ok()) {
        check(printSize.value().width > 0 && printSize.value().height > 0, "a size is positive");
        check(std::isfinite(printSize.value().width) && std::isfinite(printSize.value().height), "a size is finite");
        (void)PrintSizeError(printSize.value());
        // The size is tried at both ends of the dpi range; only where PrintSizeError has no
        // message must each pixel side lie between 1 and PrintMaxPixels.
        for (const int dpi : {PrintMinDpi, PrintMaxDpi}) {
            TPrintSize at = printSize.value();
            at.dpi = dpi;
            if (PrintSizeError(at).message().isEmpty()) {
                check(at.pixelWidth() >= 1 && at.pixelWidth() <= PrintMaxPixels && at.pixelHeight() >= 1
                        && at.pixelHeight() <= PrintMaxPixels,
                    "an exportable size is 1 to the largest pixels a side");
            }
        }
    } else {
        check(!printSize.message().isEmpty(), "size refusal");
    }

    const Result<int> dpi = ParseDpi(text);
    // An accepted dpi lies within PrintMinDpi to PrintMaxDpi, and a refused one carries a message.
    check(dpi.ok() ? dpi.value() >= PrintMinDpi && dpi.value() <= PrintMaxDpi : !dpi.message().isEmpty(), "dpi");
    const Result<TPrintBackground> background = ParseBackground(text);
    // Background and colour have no range to check, only a message when they refuse.
    check(background.ok() || !background.message().isEmpty(), "background");
    const Result<TColor> color = ParseWreathColor(text);
    check(color.ok() || !color.message().isEmpty(), "colour");
    return 0;
}

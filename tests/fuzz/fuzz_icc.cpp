// Checks arbitrary bytes as the CMYK press profile, in memory, as every CMYK PDF does before it embeds the profile
// and converts its colours: damaged profiles are refused with a reason, and none crashes or hangs Little CMS.
#include "FuzzCheck.h"
#include "export/ColorProfiles.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const Result<TCmykProfile> profile = CmykProfileFromData(bytes);
    if (profile.value().isNull()) {
        check(!profile.message().isEmpty(), "a refusal says why");
        return 0;
    }
    check(profile.message().isEmpty(), "an accepted profile has no error");
    check(profile.value().data == bytes, "the profile embedded is the file");
    const auto *header = reinterpret_cast<const uchar *>(bytes.constData());
    const quint32 declared = quint32(header[0]) << 24 | quint32(header[1]) << 16 | quint32(header[2]) << 8 | header[3];
    check(declared == quint32(size), "an accepted profile is as long as it says");
    return 0;
}

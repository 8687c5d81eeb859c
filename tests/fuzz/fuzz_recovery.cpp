// Reads arbitrary bytes as a recovery file, in memory, as the next run does before it offers the changes: a file that
// holds no composition says why, and what a usable one says about the document's file survives a round trip.
#include "FuzzCheck.h"
#include "model/FileIdentity.h"
#include "model/RecoveryStore.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const TRecoveryStore::Orphan orphan = TRecoveryStore::ReadOrphan(bytes);
    if (!orphan.failure.isEmpty()) {
        check(orphan.documentPath.isEmpty(), "a refused file names no document");
        return 0;
    }
    check(!orphan.documentPath.isEmpty() || !orphan.original.isKnown(), "an untitled document has no file");
    if (orphan.original.isKnown()) {
        const FileIdentity again = FileIdentity::fromText(orphan.original.toText());
        check(again.state == orphan.original.state && again.size == orphan.original.size
                && again.modified == orphan.original.modified && again.hash == orphan.original.hash,
            "an identity reads back as written");
        check(!orphan.original.differsFrom(again), "an identity is its own");
    }
    // The identity text itself, from any part of the input.
    const FileIdentity any = FileIdentity::fromText(QString::fromUtf8(bytes.left(512)));
    if (any.isKnown())
        check(!any.differsFrom(FileIdentity::fromText(any.toText())), "any identity that reads, reads back");
    return 0;
}

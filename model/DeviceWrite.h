#pragma once

#include <QIODevice>

// Writes all of data, going on after a short write: a file system that fills up takes part of a block before the
// next write fails with the reason ("No space left on device"), which then stands in the device's errorString().
// Returns false when the device refused the rest.
bool writeAll(QIODevice &device, const char *data, qint64 size);

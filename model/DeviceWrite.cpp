/*
 * Loops on QIODevice::write, advancing past partial writes; a write returning zero or less ends
 * it.
 */
#include "model/DeviceWrite.h"

bool writeAll(QIODevice &device, const char *data, qint64 size)
{
    while (size > 0) {
        const qint64 written = device.write(data, size);
        if (written <= 0)
            return false;
        data += written;
        size -= written;
    }
    return true;
}

#pragma once

#include <QByteArray>
#include <QList>

#include <cstdio>
#include <cstdlib>

// A property every input must keep; a violation ends the run so that libFuzzer keeps the input.
inline void check(bool condition, const char *what)
{
    if (!condition) {
        std::fprintf(stderr, "property violated: %s\n", what);
        std::abort();
    }
}

// The input cut at NUL bytes into the parts a target needs (the last part takes the rest, NULs and all).
inline QList<QByteArray> splitInput(const QByteArray &bytes, int parts)
{
    QList<QByteArray> result;
    qsizetype start = 0;
    while (result.size() + 1 < parts) {
        const qsizetype end = bytes.indexOf('\0', start);
        if (end < 0)
            break;
        result.append(bytes.mid(start, end - start));
        start = end + 1;
    }
    result.append(bytes.mid(start));
    while (result.size() < parts)
        result.append(QByteArray());
    return result;
}

#pragma once

#include <QProcess>
#include <QString>

// The family fontconfig's own matcher (fc-match) gives for a family name: what a missing font resolves to.
inline QString fontconfigMatch(const QString &family)
{
    QProcess match;
    match.start(QStringLiteral("fc-match"), {QStringLiteral("-f"), QStringLiteral("%{family[0]}"), family});
    match.waitForFinished();
    return QString::fromUtf8(match.readAllStandardOutput()).trimmed();
}

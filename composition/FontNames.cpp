#include "composition/FontNames.h"

#include <QCollator>
#include <QFont>
#include <QFontDatabase>
#include <QFontInfo>
#include <QRegularExpression>

#include <algorithm>

QStringList ScreenFontNames()
{
    QStringList families = QFontDatabase::families();
    families.erase(std::remove_if(families.begin(), families.end(), &QFontDatabase::isPrivateFamily), families.end());
    return SortFontNames(families);
}

QStringList SortFontNames(const QStringList &families, const QLocale &locale)
{
    // Matches a trailing bracketed foundry and the spaces before it, so "Sans [Acme]" becomes
    // "Sans"; a family that is only the bracket becomes empty and is skipped below.
    static const QRegularExpression foundrySuffix(QStringLiteral("\\s*\\[[^\\]]*\\]$"));

    QStringList names;
    names.reserve(families.size() + 1);
    names.append(QStringLiteral("Default"));
    for (const QString &family : families) {
        QString name = family;
        name.remove(foundrySuffix);
        if (!name.isEmpty())
            names.append(name);
    }

    QCollator collator(locale);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    // Stable, so names the collator ranks equal keep their order: "Default", appended first, stays
    // ahead of an installed family spelled "default", which the next loop then drops.
    std::stable_sort(names.begin(), names.end(),
        [&collator](const QString &a, const QString &b) { return collator.compare(a, b) < 0; });

    QStringList result;
    result.reserve(names.size());
    for (const QString &name : names) {
        // Only neighbours are compared, so the first spelling of a name is kept and later case
        // variants next to it are dropped.
        if (result.isEmpty() || result.constLast().compare(name, Qt::CaseInsensitive) != 0)
            result.append(name);
    }
    return result;
}

int IndexOfFontName(const QStringList &names, const QString &name)
{
    for (int i = 0; i < names.size(); ++i) {
        if (names.at(i).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

bool WritesText(const QString &family)
{
    const QList<QFontDatabase::WritingSystem> systems = QFontDatabase::writingSystems(family);
    return systems.contains(QFontDatabase::Latin) && !systems.contains(QFontDatabase::Symbol);
}

QString FallbackFontName(const QString &missing, const QStringList &offered)
{
    const auto usable = [&offered](const QString &family) {
        const int index = IndexOfFontName(offered, family);
        if (index < 0 || family.compare(QLatin1String("Default"), Qt::CaseInsensitive) == 0)
            return QString();
        return WritesText(family) ? offered.at(index) : QString();
    };
    QFont wanted(missing);
    wanted.setStyleHint(QFont::AnyStyle, QFont::PreferMatch);
    if (const QString matched = usable(QFontInfo(wanted).family()); !matched.isEmpty())
        return matched;
    if (const QString general = usable(QFontDatabase::systemFont(QFontDatabase::GeneralFont).family());
        !general.isEmpty())
        return general;
    for (const QString &name : offered) {
        if (const QString latin = usable(name); !latin.isEmpty())
            return latin;
    }
    // An empty string when offered is empty.
    return offered.value(0);
}

QString FontFallbackMessage(const QString &missing, const QString &replacement)
{
    return QStringLiteral("The font named \"%1\" could not be found.  Resorting to the \"%2\" font.")
        .arg(missing, replacement);
}

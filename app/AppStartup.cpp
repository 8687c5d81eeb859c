/*
 * Prepares the process before the QApplication is made. It keeps only the program's name for the
 * toolkit's argv, picks a project path out of the real arguments, and clears the environment's
 * scaling variables.
 */
#include "app/AppStartup.h"

#include <QDir>
#include <QFile>
#include <QUrl>

namespace {

char programName[] = "corvanta";

} // namespace

AppStartup::AppStartup(int argc, char **argv)
{
    // If argv[0] is absent, the built-in name is used. m_qtArgv[1] stays null and ends the list.
    m_qtArgv[0] = argc > 0 && argv[0] ? argv[0] : programName;
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QFile::decodeName(argv[i]));
    m_projectFile = projectFileArgument(arguments);
    clearScalingEnvironment();
}

QString AppStartup::projectFileArgument(const QStringList &arguments)
{
    bool options = true;
    // The loop starts at 1, which skips the program's name.
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        QString name = arguments.at(i);
        if (options && name == QLatin1String("--")) {
            options = false;
            continue;
        }
        if (options && name.startsWith(QLatin1Char('-')))
            continue;
        if (name.startsWith(QLatin1String("file:"), Qt::CaseInsensitive))
            name = QUrl(name).toLocalFile();
        if (name.endsWith(QLatin1String(".cva"), Qt::CaseInsensitive))
            return QDir::cleanPath(QDir::current().absoluteFilePath(name));
    }
    return {};
}

void AppStartup::clearScalingEnvironment()
{
    for (const char *name : {"QT_SCALE_FACTOR", "QT_SCREEN_SCALE_FACTORS", "QT_AUTO_SCREEN_SCALE_FACTOR",
             "QT_SCALE_FACTOR_ROUNDING_POLICY", "QT_USE_PHYSICAL_DPI", "QT_DEVICE_PIXEL_RATIO"})
        qunsetenv(name);
    // Unsetting the variables alone would leave high-DPI scaling on by default, so it is also
    // switched off explicitly.
    qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
}

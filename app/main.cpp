#include "app/AppStartup.h"
#include "app/GuardedApplication.h"
#include "app/MainUnit.h"
#include "controls/MessageBoxes.h"
#include "model/CorvantaType.h"

#include <QApplication>
#include <QDir>
#include <QStandardPaths>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <exception>

namespace {

// Qt aborts with a terse message when it cannot reach a display; say what is wrong instead.
bool displayAvailable()
{
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    if (!platform.isEmpty() && !platform.startsWith("xcb") && !platform.startsWith("wayland"))
        return true;
    return !qgetenv("DISPLAY").isEmpty() || !qgetenv("WAYLAND_DISPLAY").isEmpty();
}

// The settings store outlives the window: created before it, flushed once more after it has closed.
struct SettingsStoreScope
{
    SettingsStoreScope() { InitializeSettingsStore(SettingsFilePath()); }
    ~SettingsStoreScope() { FinalizeSettingsStore(); }
};

} // namespace

int main(int argc, char *argv[])
{
#ifdef SIGXFSZ
    // A file-size limit then fails the write with "File too large", which is reported, instead of ending the program.
    std::signal(SIGXFSZ, SIG_IGN);
#endif
    if (!displayAvailable()) {
        std::fputs("Corvanta needs a graphical display, and none was found (DISPLAY is not set).\n"
                   "Start it from a desktop session, or under a virtual display: xvfb-run ./build/release/corvanta\n",
            stderr);
        return EXIT_FAILURE;
    }
    // The window is laid out in pixels and exported pixel for pixel: Qt gets neither the command line nor the
    // environment's scaling to the screen's density.
    AppStartup startup(argc, argv);
    TGuardedApplication app(startup.qtArgc(), startup.qtArgv());
    Q_INIT_RESOURCE(resources);
    QApplication::setApplicationName(QStringLiteral("Corvanta"));
    QGuiApplication::setDesktopFileName(QStringLiteral("app.corvanta.Corvanta"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/app/corvanta.png")));
    InstallMessageBoxes();
    const SettingsStoreScope settings;
    int result = EXIT_SUCCESS;
    // Errors inside the event loop are reported by the application; this catches what fails while the window is
    // built or torn down.
    try {
        TMainForm form;
        form.SetStartupProject(startup.projectFile());
        form.EnableRecovery(QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation))
                                .filePath(QStringLiteral("recovery")));
        form.show();
        result = QApplication::exec();
    } catch (const std::exception &error) {
        std::fprintf(stderr, "Corvanta: %s\n", error.what());
        result = EXIT_FAILURE;
    }
    return result;
}

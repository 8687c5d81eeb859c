#include "model/CorvantaLib.h"
#include "model/CorvantaType.h"
#include "render/RenderCommandLine.h"
#include "render/RenderRunner.h"

#include <QGuiApplication>

#include <csignal>
#include <cstdio>
#include <exception>

#ifdef Q_OS_WIN
#include <io.h>
#else
#include <unistd.h>
#endif

namespace {

bool stderrIsTerminal()
{
#ifdef Q_OS_WIN
    return _isatty(_fileno(stderr)) != 0;
#else
    return isatty(fileno(stderr)) != 0;
#endif
}

void printLine(const QString &text)
{
    std::fputs(text.toLocal8Bit().constData(), stderr);
    std::fputc('\n', stderr);
}

// Qt's own remarks about the platform (no runtime folder, window hints the offscreen platform ignores) are noise
// in a script's error stream; only its critical messages get through.
void qtMessage(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (type == QtCriticalMsg || type == QtFatalMsg)
        printLine(QStringLiteral("warning: %1").arg(message));
}

// A settings document bound to no file: rendering neither reads the user's settings nor records a last project.
struct SettingsStoreScope
{
    SettingsStoreScope() { InitializeSettingsStore(QString()); }
    ~SettingsStoreScope() { FinalizeSettingsStore(); }
};

int render(int argc, char *argv[])
{
    // Never a window, with or without a display; the fonts need a platform, the offscreen one does.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qInstallMessageHandler(qtMessage);
    QGuiApplication app(argc, argv);
    QGuiApplication::setApplicationName(QStringLiteral("Corvanta"));

    RenderCommandLine commandLine;
    if (!commandLine.parse(QGuiApplication::arguments().mid(1))) {
        printLine(QStringLiteral("corvanta-render: %1").arg(commandLine.errorString));
        printLine(QStringLiteral("Try 'corvanta-render --help' for more information."));
        return 2;
    }
    if (commandLine.helpRequested) {
        std::fputs(RenderCommandLine::helpText().toLocal8Bit().constData(), stdout);
        return 0;
    }

    const SettingsStoreScope settings;
    const bool terminal = stderrIsTerminal();
    bool progressShown = false;
    // The progress line is rewritten in place; a message first clears it.
    const auto clearProgress = [&] {
        if (progressShown)
            std::fputs("\r\033[K", stderr);
        progressShown = false;
    };
    const auto warn = [&](const QString &message) {
        clearProgress();
        printLine(QStringLiteral("warning: %1").arg(message));
    };
    SetMessageHandler({warn, {}, warn});

    RenderRunner runner(commandLine);
    runner.reportFailure = [&](const QString &message) {
        clearProgress();
        printLine(message);
    };
    if (terminal) {
        runner.reportProgress = [&](int row, int rows) {
            if (rows > 0)
                std::fprintf(stderr, "\rrendering row %d of %d", row, rows);
            else
                std::fprintf(stderr, "\rrendering row %d", row);
            std::fflush(stderr);
            progressShown = true;
        };
    }
    const int result = runner.run();
    clearProgress();
    SetMessageHandler({});
    return result;
}

} // namespace

int main(int argc, char *argv[])
{
#ifdef SIGXFSZ
    // A file-size limit then fails the write with "File too large", which is reported, instead of ending the program.
    std::signal(SIGXFSZ, SIG_IGN);
#endif
    // Nothing may end the program with an uncaught exception: running out of memory is an error like any other.
    try {
        return render(argc, argv);
    } catch (const std::exception &error) {
        printLine(QStringLiteral("error: %1").arg(ErrorReportText(error)));
    } catch (...) {
        printLine(QStringLiteral("error: unexpected failure"));
    }
    return 1;
}

#include "model/CorvantaLib.h"
#include "model/CorvantaType.h"
#include "render/RenderCommandLine.h"
#include "render/RenderRunner.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QRegularExpression>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <exception>

#ifdef Q_OS_WIN
#include <io.h>
#else
#include <sys/ioctl.h>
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

// The terminal's width in columns, for a progress line that must not wrap.
int terminalColumns()
{
#ifndef Q_OS_WIN
    winsize size {};
    if (ioctl(fileno(stderr), TIOCGWINSZ, &size) == 0 && size.ws_col > 0)
        return size.ws_col;
#endif
    return 80;
}

QString plural(int count, const char *noun)
{
    return QStringLiteral("%1 %2%3").arg(count).arg(QLatin1String(noun)).arg(count == 1 ? "" : "s");
}

// "[37/300] out/037-Best_Director.png  12.5/s, 0:21 left", shortened in the middle of the name to fit the terminal.
// It counts the pictures written and shows the last one; failed rows are counted apart ("2 failed") and are not in
// the rate.
QString progressLine(int written, int failed, int rows, const QString &fileName, qint64 elapsedMs, int columns)
{
    const QString count = QStringLiteral("[%1/%2] ").arg(written).arg(rows);
    QString rate;
    if (failed > 0)
        rate = QStringLiteral("  %1 failed").arg(failed);
    if (elapsedMs > 0) {
        const double perSecond = written * 1000.0 / double(elapsedMs);
        const double finishedPerSecond = (written + failed) * 1000.0 / double(elapsedMs);
        rate += QStringLiteral("  %1/s").arg(perSecond, 0, 'f', perSecond < 10 ? 1 : 0);
        if (finishedPerSecond > 0) {
            const qint64 left = qint64((rows - written - failed) / finishedPerSecond + 0.5);
            rate += QStringLiteral(", %1:%2 left").arg(left / 60).arg(left % 60, 2, 10, QLatin1Char('0'));
        }
    }
    QString name = fileName;
    const int room = columns - 1 - int(count.size() + rate.size());
    if (name.size() > room) {
        const int keep = qMax(0, room - 1);
        name = name.left(keep / 2) + QChar(0x2026) + name.right(keep - keep / 2);
    }
    return (count + name + rate).left(qMax(1, columns - 1));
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
    if (commandLine.listLooks) {
        std::fputs(RenderCommandLine::lookList().toUtf8().constData(), stdout);
        return 0;
    }
    if (commandLine.listTemplates) {
        std::fputs(RenderCommandLine::templateList().toUtf8().constData(), stdout);
        return 0;
    }

    const SettingsStoreScope settings;
    const bool terminal = stderrIsTerminal() && !commandLine.quiet;
    bool progressShown = false;
    std::atomic<int> warnings {0};
    QElapsedTimer clock;
    clock.start();
    // The progress line is rewritten in place; a message first clears it.
    const auto clearProgress = [&] {
        if (progressShown)
            std::fputs("\r\033[K", stderr);
        progressShown = false;
    };
    const auto warn = [&](const QString &message) {
        ++warnings;
        clearProgress();
        printLine(QStringLiteral("warning: %1").arg(message));
    };
    SetMessageHandler({warn, {}, warn});

    RenderRunner runner(commandLine);
    runner.reportFailure = [&](const QString &message) {
        // "warning: ..." for the run, "row 7: warning: ..." for a row of a table.
        static const QRegularExpression warning(QStringLiteral("^(row \\d+: )?warning:"));
        if (warning.match(message).hasMatch())
            ++warnings;
        clearProgress();
        printLine(message);
    };
    if (terminal) {
        const int columns = terminalColumns();
        runner.reportProgress = [&, columns](int written, int failed, int rows, const QString &fileName) {
            const QString line = progressLine(written, failed, rows, fileName, clock.elapsed(), columns);
            std::fputs(("\r\033[K" + line).toLocal8Bit().constData(), stderr);
            std::fflush(stderr);
            progressShown = true;
        };
    }
    const int result = runner.run();
    clearProgress();
    SetMessageHandler({});
    if (runner.rendered && !commandLine.quiet) {
        printLine(QStringLiteral("%1 written, %2 failed, %3 in %4 s")
                      .arg(runner.written)
                      .arg(runner.failed)
                      .arg(plural(warnings, "warning"))
                      .arg(double(clock.elapsed()) / 1000.0, 0, 'f', 1));
    }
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

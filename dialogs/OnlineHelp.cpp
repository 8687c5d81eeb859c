/*
 * Finds the local manual, either from a test override or by trying two paths relative to the
 * program's folder. It opens the manual through OpenUrl and falls back to a single shared help
 * window. With no manual it hands the web help page to OpenUrl and falls back to a notice. Each
 * fallback is both passed to OpenUrl, for a failure it reports later, and run at once when OpenUrl
 * returns false.
 */
#include "dialogs/OnlineHelp.h"

#include "controls/Choosers.h"
#include "dialogs/HelpWindow.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QPointer>

namespace {

const char *const HelpHost = "help.corvanta.app";

std::optional<QString> &manualOverride()
{
    // A function-local static is made on first use, so tests can set it before any other code has
    // run.
    static std::optional<QString> file;
    return file;
}

void showHelpWindow(const QString &manual)
{
    // The QPointer clears itself when the window deletes itself on close. While one window is
    // open, later calls only raise it and keep its current page, whatever manual path they pass.
    static QPointer<THelpWindow> window;
    if (!window)
        window = new THelpWindow(manual);
    window->show();
    window->raise();
    window->activateWindow();
}

} // namespace

QUrl OnlineHelpUrl()
{
    return QUrl(QStringLiteral("http://") + QLatin1String(HelpHost) + QStringLiteral("/Corvanta/help.htm"));
}

QString ManualFile()
{
    // An override that names no existing file gives the empty result that stands for no manual,
    // and the normal search is skipped.
    if (manualOverride())
        return QFileInfo(*manualOverride()).isFile() ? *manualOverride() : QString();
    const QDir programFolder(QCoreApplication::applicationDirPath());
    for (const QString &candidate : {programFolder.filePath(QStringLiteral("../share/doc/corvanta/index.html")),
             programFolder.filePath(QStringLiteral("doc/index.html"))}) {
        if (QFileInfo(candidate).isFile())
            return QDir::cleanPath(candidate);
    }
    return {};
}

void OpenOnlineHelp()
{
    const QString manual = ManualFile();
    if (!manual.isEmpty()) {
        const auto inHelpWindow = [manual] { showHelpWindow(manual); };
        // A false return is an immediate failure. The same lambda is also handed to OpenUrl for a
        // failure that the opener reports only later.
        if (!OpenUrl(QUrl::fromLocalFile(manual), inHelpWindow))
            inHelpWindow();
        return;
    }
    const auto sayNoBrowser = [] {
        QString title = QApplication::applicationDisplayName();
        // An empty display name falls back to a fixed title, so the notice always has one.
        if (title.isEmpty())
            title = QStringLiteral("Corvanta");
        ShowNotice(title,
            QStringLiteral("Unable to start web browser. Make sure you have it properly configured on your "
                           "system."),
            QStringLiteral("OnlineHelpMessageBox"));
    };
    if (!OpenUrl(OnlineHelpUrl(), sayNoBrowser))
        sayNoBrowser();
}

void SetManualFileForTesting(std::optional<QString> file)
{
    manualOverride() = std::move(file);
}

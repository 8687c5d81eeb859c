#include "dialogs/OnlineHelp.h"

#include "dialogs/HelpWindow.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QPointer>
#include <QProcess>
#include <QStandardPaths>

namespace {

const char *const HelpHost = "help.corvanta.app";

std::function<bool(const QUrl &)> &urlOpener()
{
    static std::function<bool(const QUrl &)> opener;
    return opener;
}

std::optional<QString> &manualOverride()
{
    static std::optional<QString> file;
    return file;
}

// Whether handing a local page to the desktop can start a browser. Where xdg-open has no application for HTML
// and no browser of its own list is installed, it starts nothing and still reports success.
bool browserAvailable()
{
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
    if (!qEnvironmentVariableIsEmpty("BROWSER"))
        return true;
    if (QStandardPaths::findExecutable(QStringLiteral("xdg-open")).isEmpty())
        return false;
    for (const char *browser : {"x-www-browser", "gnome-www-browser", "firefox", "firefox-esr", "chromium",
             "chromium-browser", "google-chrome", "epiphany", "konqueror", "falkon"}) {
        if (!QStandardPaths::findExecutable(QLatin1String(browser)).isEmpty())
            return true;
    }
    QProcess query;
    query.start(
        QStringLiteral("xdg-mime"), {QStringLiteral("query"), QStringLiteral("default"), QStringLiteral("text/html")});
    if (!query.waitForFinished(3000)) {
        query.kill();
        query.waitForFinished();
        return false;
    }
    return !query.readAllStandardOutput().trimmed().isEmpty();
#else
    return true;
#endif
}

bool openUrl(const QUrl &url)
{
    if (urlOpener())
        return urlOpener()(url);
    if (url.isLocalFile() && !browserAvailable())
        return false;
    return QDesktopServices::openUrl(url);
}

void showHelpWindow(const QString &manual)
{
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
        if (!openUrl(QUrl::fromLocalFile(manual)))
            showHelpWindow(manual);
        return;
    }
    if (openUrl(OnlineHelpUrl()))
        return;
    QString title = QApplication::applicationDisplayName();
    if (title.isEmpty())
        title = QStringLiteral("Corvanta");
    QMessageBox box(QMessageBox::NoIcon, title,
        QStringLiteral("Unable to start web browser. Make sure you have it properly configured on your "
                       "system."),
        QMessageBox::Ok);
    box.setObjectName(QStringLiteral("OnlineHelpMessageBox"));
    box.exec();
}

void SetUrlOpenerForTesting(std::function<bool(const QUrl &)> opener)
{
    urlOpener() = std::move(opener);
}

void SetManualFileForTesting(std::optional<QString> file)
{
    manualOverride() = std::move(file);
}

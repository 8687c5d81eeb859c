#include "controls/Choosers.h"

#include <QApplication>
#include <QColorDialog>
#include <QDesktopServices>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QProcess>
#include <QStandardPaths>

#include <cstdio>

namespace {

ChooserHandler &handler()
{
    static ChooserHandler current;
    return current;
}

QString platformFile(QWidget *parent, const TFileDialogRequest &request)
{
    const std::unique_ptr<QFileDialog> dialog = FileDialogs::Create(parent, request);
    if (dialog->exec() != QDialog::Accepted || dialog->selectedFiles().isEmpty())
        return QString();
    return QFileInfo(dialog->selectedFiles().constFirst()).absoluteFilePath();
}

QColor platformColor(QWidget *parent, const QColor &initial, const QString &title)
{
    return QColorDialog::getColor(initial, parent, title);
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

#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
// xdg-open reports a failure only in its exit status (3 when it finds no program for the address), which Qt's own
// hand-off, starting it detached, never sees. It runs under a small shell that gives its status when it ends within
// a few seconds, and success when it is still running then: a browser xdg-open started in the foreground. The
// shell alone is this program's child, so ending the program never takes the browser with it.
const char *const OpenerScript = R"(
"$1" "$2" &
opener=$!
waited=0
while kill -0 "$opener" 2>/dev/null; do
    [ "$waited" -ge 100 ] && exit 0
    sleep 0.1 2>/dev/null || sleep 1
    waited=$((waited + 1))
done
wait "$opener"
)";

bool startDesktopOpener(const QString &opener, const QUrl &url, const std::function<void()> &failed)
{
    auto *process = new QProcess(qApp);
    process->setProgram(QStringLiteral("/bin/sh"));
    process->setArguments({QStringLiteral("-c"), QString::fromLatin1(OpenerScript), QStringLiteral("sh"), opener,
        QString::fromUtf8(url.toEncoded())});
    process->setStandardInputFile(QProcess::nullDevice());
    QObject::connect(process, &QProcess::finished, process, [process, failed](int code, QProcess::ExitStatus status) {
        process->deleteLater();
        if ((status != QProcess::NormalExit || code != 0) && failed)
            failed();
    });
    process->start();
    if (!process->waitForStarted()) {
        delete process;
        return false;
    }
    return true;
}
#endif

bool platformOpenUrl(const QUrl &url, const std::function<void()> &failed)
{
    if (url.isLocalFile() && !browserAvailable())
        return false;
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
    const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (!opener.isEmpty() && QFileInfo(QStringLiteral("/bin/sh")).isExecutable())
        return startDesktopOpener(opener, url, failed);
#else
    Q_UNUSED(failed)
#endif
    return QDesktopServices::openUrl(url);
}

void platformNotice(const QString &title, const QString &text, const QString &name)
{
    QMessageBox box(QMessageBox::NoIcon, title, text, QMessageBox::Ok);
    box.setObjectName(name);
    box.exec();
}

} // namespace

ChooserHandler SetChooserHandler(ChooserHandler replacement)
{
    ChooserHandler previous = std::move(handler());
    handler() = std::move(replacement);
    return previous;
}

ChooserHandler PlatformChoosers()
{
    return {platformFile, platformColor, platformOpenUrl, platformNotice};
}

QString ChooseFile(QWidget *parent, const TFileDialogRequest &request)
{
    return handler().chooseFile ? handler().chooseFile(parent, request) : QString();
}

QColor ChooseColor(QWidget *parent, const QColor &initial, const QString &title)
{
    return handler().chooseColor ? handler().chooseColor(parent, initial, title) : QColor();
}

bool OpenUrl(const QUrl &url, const std::function<void()> &failed)
{
    return handler().openUrl ? handler().openUrl(url, failed) : false;
}

void ShowNotice(const QString &title, const QString &text, const QString &name)
{
    if (handler().showNotice) {
        handler().showNotice(title, text, name);
        return;
    }
    std::fprintf(stderr, "%s\n", qPrintable(text));
}

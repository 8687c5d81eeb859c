#include "dialogs/OnlineHelp.h"

#include <QApplication>
#include <QDesktopServices>
#include <QMessageBox>

namespace {

const char *const HelpHost = "help.corvanta.app";

std::function<bool(const QUrl &)> &urlOpener()
{
    static std::function<bool(const QUrl &)> opener;
    return opener;
}

} // namespace

QUrl OnlineHelpUrl()
{
    return QUrl(QStringLiteral("http://") + QLatin1String(HelpHost) + QStringLiteral("/Corvanta/help.htm"));
}

void OpenOnlineHelp()
{
    const QUrl url = OnlineHelpUrl();
    const bool opened = urlOpener() ? urlOpener()(url) : QDesktopServices::openUrl(url);
    if (opened)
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

#include "dialogs/OnlineHelp.h"

#include "controls/Choosers.h"

#include <QApplication>

namespace {

const char *const HelpHost = "help.corvanta.app";

} // namespace

QUrl OnlineHelpUrl()
{
    return QUrl(QStringLiteral("http://") + QLatin1String(HelpHost) + QStringLiteral("/Corvanta/help.htm"));
}

void OpenOnlineHelp()
{
    const QUrl url = OnlineHelpUrl();
    if (OpenUrl(url))
        return;
    QString title = QApplication::applicationDisplayName();
    if (title.isEmpty())
        title = QStringLiteral("Corvanta");
    ShowNotice(title,
        QStringLiteral("Unable to start web browser. Make sure you have it properly configured on your "
                       "system."),
        QStringLiteral("OnlineHelpMessageBox"));
}

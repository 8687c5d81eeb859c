#pragma once

#include <QUrl>

#include <functional>

// The product's help page: HTTP, path "/Corvanta/help.htm" on our help host.
QUrl OnlineHelpUrl();

// Hands the help page to the user's web browser; when that fails, says so in a plain message box.
void OpenOnlineHelp();

// Replaces the browser hand-off (QDesktopServices::openUrl); an empty function restores it.
void SetUrlOpenerForTesting(std::function<bool(const QUrl &)> opener);

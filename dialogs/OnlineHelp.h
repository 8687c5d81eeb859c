#pragma once

#include <QUrl>

#include <functional>

// The product's help page: HTTP, path "/Corvanta/help.htm" on our help host.
QUrl OnlineHelpUrl();

// Hands the help page to the user's web browser (OpenUrl, controls/Choosers.h); when that fails, says so in a plain
// notice.
void OpenOnlineHelp();

#pragma once

#include <QUrl>

#include <functional>
#include <optional>

// The product's help page: HTTP, path "/Corvanta/help.htm" on our help host.
QUrl OnlineHelpUrl();

// The user manual on this machine: share/doc/corvanta/index.html beside the program's bin folder, or doc/index.html
// in the program's own folder (a build or a portable copy); empty when there is none.
QString ManualFile();

// Opens the user manual in the user's web browser, or in the program's help window when no browser starts. Without
// a manual it hands the help page on the web to the browser (OpenUrl, controls/Choosers.h), and when that fails says so
// in a plain notice. A failure the desktop's opener reports only when it ends is dealt with then, from the event loop.
void OpenOnlineHelp();

// Replaces the manual's lookup with the given file (a missing one stands for no manual); nullopt restores it.
void SetManualFileForTesting(std::optional<QString> file);

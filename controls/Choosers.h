#pragma once

#include "controls/FileDialogs.h"

#include <QColor>
#include <QString>
#include <QUrl>

#include <functional>

class QWidget;

// The platform's choosers, the browser hand-off and plain notices pass through one replaceable handler, in the
// pattern of the messages (SetMessageHandler, model/CorvantaLib.h): a member left empty falls back to the default.
// The defaults need no window: every chooser is cancelled, no URL is opened and a notice goes to stderr. The window
// installs the platform's own (InstallMessageBoxes, controls/MessageBoxes.h); tests install answers.
struct ChooserHandler
{
    // A file or folder; empty when cancelled.
    std::function<QString(QWidget *parent, const TFileDialogRequest &request)> chooseFile;
    // A colour; invalid when cancelled.
    std::function<QColor(QWidget *parent, const QColor &initial, const QString &title)> chooseColor;
    // Hands a URL to the user's browser; false when that failed at once. An opener that can only tell later (a
    // desktop opener that exits with an error after looking for a browser) returns true and calls failed then, on
    // the calling thread.
    std::function<bool(const QUrl &url, const std::function<void()> &failed)> openUrl;
    // A plain modal notice: no icon, one OK button; name is the box's object name.
    std::function<void(const QString &title, const QString &text, const QString &name)> showNotice;
};
// Installs a handler and returns the one it replaces.
ChooserHandler SetChooserHandler(ChooserHandler handler);
// The platform's choosers, browser and notice box; needs a QApplication.
ChooserHandler PlatformChoosers();

QString ChooseFile(QWidget *parent, const TFileDialogRequest &request);
QColor ChooseColor(QWidget *parent, const QColor &initial, const QString &title);
bool OpenUrl(const QUrl &url, const std::function<void()> &failed = {});
void ShowNotice(const QString &title, const QString &text, const QString &name);

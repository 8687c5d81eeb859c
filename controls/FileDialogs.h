#pragma once

#include <QString>
#include <QStringList>

#include <memory>

class QFileDialog;
class QWidget;

// What a file chooser is asked for. The filter is written as the program's file dialogs name it, "Name|pattern"
// pairs separated by "|" (for example "Corvanta File|*.cva").
struct TFileDialogRequest
{
    enum Kind { Open, Save, Folder };
    Kind kind = Open;
    QString title;
    QString filter;
    QString defaultExt;
    QString initialDir; // empty: the platform's choice
    QString initialName; // a save dialog's offered file name, without a folder; empty: none
};

// The file and folder choosers. Run passes the request to the chooser handler (ChooseFile, controls/Choosers.h),
// whose platform default is the chooser Create makes; tests answer through that handler (tests/FileAnswers.h).
namespace FileDialogs {

// The chooser the platform default shows, set up for the request (for tests of its set-up and rules).
std::unique_ptr<QFileDialog> Create(QWidget *parent, const TFileDialogRequest &request);

// Returns the chosen path, or an empty string when the user cancelled.
QString Run(QWidget *parent, const TFileDialogRequest &request);

// The folder an export's save chooser opens in: the settings' default folder when it exists, else the last export's,
// else the open project's (empty: the platform's choice).
QString ExportFolder(const QString &defaultFolder, const QString &lastFolder, const QString &projectFolder);

// Turns "Name|*.a, *.b|Other|*.c" into Qt's "Name (*.a *.b)" filters, matching either letter case.
QStringList QtFilters(const QString &filter);

} // namespace FileDialogs

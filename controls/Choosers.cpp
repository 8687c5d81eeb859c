#include "controls/Choosers.h"

#include <QColorDialog>
#include <QDesktopServices>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>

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
    return {
        platformFile, platformColor, [](const QUrl &url) { return QDesktopServices::openUrl(url); }, platformNotice};
}

QString ChooseFile(QWidget *parent, const TFileDialogRequest &request)
{
    return handler().chooseFile ? handler().chooseFile(parent, request) : QString();
}

QColor ChooseColor(QWidget *parent, const QColor &initial, const QString &title)
{
    return handler().chooseColor ? handler().chooseColor(parent, initial, title) : QColor();
}

bool OpenUrl(const QUrl &url)
{
    return handler().openUrl ? handler().openUrl(url) : false;
}

void ShowNotice(const QString &title, const QString &text, const QString &name)
{
    if (handler().showNotice) {
        handler().showNotice(title, text, name);
        return;
    }
    std::fprintf(stderr, "%s\n", qPrintable(text));
}

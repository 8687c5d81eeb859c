#include "app/ImagePanel.h"
#include "app/MainUnit.h"
#include "dialogs/About.h"
#include "dialogs/OnlineHelp.h"
#include "dialogs/OptionsUnit.h"
#include "export/SaveImageUnit.h"
#include "model/CorvantaLib.h"

#include <QAction>
#include <QPainter>

#include <memory>

void TMainForm::ExportActionExecute(QObject *)
{
    RunGuarded([this] { ExportImage(); });
}

void TMainForm::ExportImage()
{
    auto dialog = std::make_unique<TSaveImageForm>(nullptr);
    dialog->LastDir = FLastExportDir;
    const bool switchedOn = !PreviewAction->isChecked();
    if (switchedOn)
        PreviewActionExecute(this);
    QImage capture;
    try {
        capture = CaptureComposition();
    } catch (...) {
        if (switchedOn)
            PreviewActionExecute(this);
        throw;
    }
    if (switchedOn)
        PreviewActionExecute(this);
    dialog->SourceImage = capture;
    dialog->exec();
    FLastExportDir = dialog->LastDir;
}

QImage TMainForm::CaptureComposition()
{
    // The window renders its client area off screen, so covered or off-screen parts come out complete.
    QWidget *client = centralWidget();
    QImage form(client->size(), QImage::Format_RGB32);
    if (form.isNull())
        throw std::bad_alloc();
    form.setDevicePixelRatio(1.0);
    form.fill(client->palette().color(QPalette::Window));
    client->render(&form, QPoint(), QRegion(), QWidget::DrawWindowBackground | QWidget::DrawChildren);

    // Source 8,9 .. 807,451 (799 x 442) onto 800 x 443: a nearest-pixel stretch sampling at pixel centres, which
    // duplicates one column and one row in the middle.
    constexpr int srcLeft = 8, srcTop = 9, srcWidth = 799, srcHeight = 442;
    constexpr int dstWidth = 800, dstHeight = 443;
    QImage picture(dstWidth, dstHeight, QImage::Format_RGB32);
    if (picture.isNull())
        throw std::bad_alloc();
    int columns[dstWidth];
    for (int x = 0; x < dstWidth; ++x)
        columns[x] = srcLeft + (2 * x + 1) * srcWidth / (2 * dstWidth);
    for (int y = 0; y < dstHeight; ++y) {
        const int sy = srcTop + (2 * y + 1) * srcHeight / (2 * dstHeight);
        const auto *src = reinterpret_cast<const QRgb *>(form.constScanLine(sy));
        auto *dst = reinterpret_cast<QRgb *>(picture.scanLine(y));
        for (int x = 0; x < dstWidth; ++x)
            dst[x] = src[columns[x]];
    }
    return picture;
}

void TMainForm::OptionsActionExecute(QObject *)
{
    RunGuarded([this] { ShowOptionsDialog(this); });
}

void TMainForm::AboutActionExecute(QObject *)
{
    RunGuarded([this] { ShowAboutBox(this); });
}

void TMainForm::OnlineHelpActionExecute(QObject *)
{
    OpenOnlineHelp();
}

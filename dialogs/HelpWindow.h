#pragma once

#include <QUrl>
#include <QWidget>

class QPushButton;
class QTextBrowser;

// The user manual in a window of the program's own, for a desktop without a web browser: the manual's pages with
// their pictures, Back, Forward and Contents. Links to the web go to the browser, if any.
class THelpWindow : public QWidget
{
    Q_OBJECT

public:
    explicit THelpWindow(const QString &manualFile, QWidget *parent = nullptr);

    QTextBrowser *Browser = nullptr;
    QPushButton *BackButton = nullptr;
    QPushButton *ForwardButton = nullptr;
    QPushButton *ContentsButton = nullptr;

private:
    QUrl m_home;
};

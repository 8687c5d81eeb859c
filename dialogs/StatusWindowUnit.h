#pragma once

#include <QWidget>

class QLabel;
class QProgressBar;

// The small window shown while a picture is resized. It is painted once when the work starts and again only
// through SetProgress; it processes no user input, so nothing else can change while the work runs.
class TStatusWindowForm : public QWidget
{
    Q_OBJECT

public:
    explicit TStatusWindowForm(QWidget *parent = nullptr);

    // Sets the caption and the message, shows the window if needed and paints it before the work starts.
    void ShowStatus(const QString &caption, const QString &message);
    // Moves the bar and repaints the bar only.
    void SetProgress(int percent);

    QLabel *MessageLabel = nullptr;
    QProgressBar *ProgressBar = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
};

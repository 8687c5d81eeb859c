#pragma once

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <functional>

// Acts on the next modal window of type Window (a message box, one of our dialogs) once it is up. The call returns
// at once: the action runs from the event loop that the window's exec() turns. While no such window is the active
// modal one, it looks again every 10 ms, `attempts` more times (0: only once, from the next turn of the loop).
template <typename Window = QWidget>
void AnswerNextModal(const std::function<void(Window *)> &act, int attempts = 300, int delay = 0)
{
    QTimer::singleShot(delay, qApp, [act, attempts] {
        if (auto *window = qobject_cast<Window *>(QApplication::activeModalWidget()))
            act(window);
        else if (attempts > 0)
            AnswerNextModal<Window>(act, attempts - 1, 10);
    });
}

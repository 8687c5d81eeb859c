#pragma once

#include "controls/Choosers.h"

#include <QList>
#include <QQueue>
#include <QString>

// Answers the program's file and folder choosers for tests, through the chooser handler: queued answers are given
// in order (an empty string answers "cancelled"), every request is recorded, and a request with no answer queued
// goes on to the handler that was installed before (the platform's choosers once InstallMessageBoxes ran).
namespace FileAnswers {

struct State
{
    QQueue<QString> answers;
    QList<TFileDialogRequest> requests;
};

inline State &state()
{
    static State s;
    return s;
}

// The chooseFile member of the installed handler; a named type so that it can be told apart from any other.
struct QueuedChooser
{
    std::function<QString(QWidget *, const TFileDialogRequest &)> next;

    QString operator()(QWidget *parent, const TFileDialogRequest &request) const
    {
        state().requests.append(request);
        if (!state().answers.isEmpty())
            return state().answers.dequeue();
        return next ? next(parent, request) : QString();
    }
};

// Puts the queue in front of the installed handler unless it is there already (installing the message boxes
// replaces it).
inline void Install()
{
    ChooserHandler handler = SetChooserHandler(ChooserHandler());
    if (!handler.chooseFile.target<QueuedChooser>())
        handler.chooseFile = QueuedChooser {handler.chooseFile};
    SetChooserHandler(handler);
}

inline void SetNextAnswer(const QString &answer)
{
    Install();
    state().answers.enqueue(answer);
}

inline void ClearAnswers()
{
    Install();
    state().answers.clear();
    state().requests.clear();
}

// The requests the choosers have seen, newest last.
inline QList<TFileDialogRequest> Requests()
{
    return state().requests;
}

} // namespace FileAnswers

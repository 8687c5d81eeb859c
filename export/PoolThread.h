#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

// A long task on a thread of Qt's global thread pool, which grows by one thread for it while it runs, so that it never
// takes a thread Qt's own work would wait for. Qt's raster fills and image conversions, called from a thread outside
// that pool, hand their work to the pool in pieces and wait for them: on a thread of the pool they run at once, which
// spares a painting thread the waking and waiting. Where the pool cannot take the task, it runs on a thread of its own.
class TPoolThread
{
public:
    TPoolThread() = default;
    ~TPoolThread() { join(); }
    TPoolThread(const TPoolThread &) = delete;
    TPoolThread &operator=(const TPoolThread &) = delete;

    // Starts work once; false when no thread could be had (work has then not run).
    bool start(std::function<void()> work);
    // Waits until the work has ended; at once when it was never started.
    void join();
    bool started() const { return m_started; }

private:
    std::mutex m_mutex;
    std::condition_variable m_ended;
    bool m_started = false;
    bool m_finished = false;
    std::thread m_ownThread;
};

/*
 * Runs a task on a thread of Qt's global pool, raising the pool's maximum by one while it runs, or
 * on a std::thread when there is no pool or the pool's start throws. join() then joins that
 * thread, or waits on m_ended until the pool task sets m_finished.
 */
#include "export/PoolThread.h"

#include <QThreadPool>

#include <exception>

namespace {

// One lock across every TPoolThread, so two concurrent read-then-set steps never lose an
// increment.
std::mutex poolSizeGuard;

void growPool(QThreadPool *pool, int by)
{
    const std::lock_guard<std::mutex> lock(poolSizeGuard);
    pool->setMaxThreadCount(pool->maxThreadCount() + by);
}

} // namespace

bool TPoolThread::start(std::function<void()> work)
{
    if (m_started)
        return false;
    QThreadPool *pool = QThreadPool::globalInstance();
    if (pool) {
        // Grown before start() and undone if it throws, so the count matches the running tasks.
        growPool(pool, 1);
        try {
            pool->start([this, pool, work] {
                work();
                growPool(pool, -1);
                // Under the lock: join() may return, and this object end, as soon as it sees the flag.
                const std::lock_guard<std::mutex> lock(m_mutex);
                m_finished = true;
                m_ended.notify_all();
            });
            m_started = true;
            return true;
        } catch (const std::exception &) {
            growPool(pool, -1);
        }
    }
    try {
        m_ownThread = std::thread(std::move(work));
        m_started = true;
        m_finished = true; // join() joins the thread
        return true;
    } catch (const std::exception &) {
        return false;
    }
}

void TPoolThread::join()
{
    if (!m_started)
        return;
    if (m_ownThread.joinable()) {
        m_ownThread.join();
        return;
    }
    std::unique_lock<std::mutex> lock(m_mutex);
    // The predicate also covers a task that finished before the wait began.
    m_ended.wait(lock, [this] { return m_finished; });
}

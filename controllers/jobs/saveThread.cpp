// The job store's save thread: a queue of writes under a standard mutex, served in order.
#include "saveThread.h"

#include "threadEndOrder.h"

namespace {

// Each hand-over (a write queued, the end asked for, a write done) is released by the thread
// that makes it and acquired by the one that takes it up, under the mutex that orders it: the
// order the mutex gives, stated so that ThreadSanitizer holds to it however it models the
// condition variable's waits. Nothing outside a sanitizer build.
void released(const void *handOver)
{
#ifdef ORBELANT_THREAD_SANITIZER
    __tsan_release(const_cast<void *>(handOver));
#else
    (void)handOver;
#endif
}

void acquired(const void *handOver)
{
#ifdef ORBELANT_THREAD_SANITIZER
    __tsan_acquire(const_cast<void *>(handOver));
#else
    (void)handOver;
#endif
}

} // namespace

SaveThread::~SaveThread()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_ending = true;
        released(&m_queue);
    }
    m_changed.notify_all();
    if (m_thread.joinable())
        m_thread.join();
}

void SaveThread::start(std::function<void()> write)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_queue.push_back(std::move(write));
        released(&m_queue);
        if (!m_thread.joinable())
            m_thread = std::thread([this] { serve(); });
    }
    m_changed.notify_all();
}

void SaveThread::waitForDone()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    m_changed.wait(lock, [this] {
        acquired(&m_busy);
        return m_queue.empty() && !m_busy;
    });
}

void SaveThread::serve()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
        m_changed.wait(lock, [this] {
            acquired(&m_queue);
            return m_ending || !m_queue.empty();
        });
        if (m_queue.empty())
            return;
        std::function<void()> write = std::move(m_queue.front());
        m_queue.pop_front();
        m_busy = true;
        lock.unlock();
        write();
        // The write and what it captured end on this thread, before the waiter hears of it.
        write = nullptr;
        lock.lock();
        m_busy = false;
        released(&m_busy);
        m_changed.notify_all();
    }
}

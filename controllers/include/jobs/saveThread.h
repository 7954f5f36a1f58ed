// The one thread that writes a job's files in the background, in the order the writes were
// handed to it.
#pragma once

#include <QString>

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

// A copy of `text` in storage of its own, shared with no other string: what a write takes along.
inline QString ownedCopy(const QString &text)
{
    return QString(text.constData(), text.size());
}

// Runs the writes handed to `start` one after another on a thread of its own, started with the
// first write and joined by the destructor. The queue is ordered by a standard mutex, which
// ThreadSanitizer sees (a QThreadPool hands its tasks over under Qt's own lock, which it cannot
// see), so each write's data is visibly the save thread's from the moment it is queued. A write
// takes only data made for it and owned by it (bytes, paths), never a Qt container the caller
// keeps too: the two copies would share one store whose reference count Qt changes where the
// sanitizer cannot look. A write must not throw. `start` and `waitForDone` are for the thread
// that owns the object.
class SaveThread
{
public:
    SaveThread() = default;
    ~SaveThread()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_ending = true;
        }
        m_changed.notify_all();
        if (m_thread.joinable())
            m_thread.join();
    }
    SaveThread(const SaveThread &) = delete;
    SaveThread &operator=(const SaveThread &) = delete;

    void start(std::function<void()> write)
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_queue.push_back(std::move(write));
            if (!m_thread.joinable())
                m_thread = std::thread([this] { serve(); });
        }
        m_changed.notify_all();
    }

    // Returns once every write handed over so far has ended.
    void waitForDone()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_changed.wait(lock, [this] { return m_queue.empty() && !m_busy; });
    }

    // Writes queued or running now.
    bool busy()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return !m_queue.empty() || m_busy;
    }

private:
    void serve()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        for (;;) {
            m_changed.wait(lock, [this] { return m_ending || !m_queue.empty(); });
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
            m_changed.notify_all();
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<std::function<void()>> m_queue;
    bool m_busy = false;
    bool m_ending = false;
    std::thread m_thread;
};

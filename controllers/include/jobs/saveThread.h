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
// first write and joined by the destructor. Each write's data is the save thread's from the
// moment it is queued: a write takes only data made for it and owned by it (bytes, paths), never
// a Qt container the caller keeps too, whose shared store Qt's reference count would tie to the
// caller's where ThreadSanitizer cannot look (a QThreadPool hands its tasks over under Qt's own
// lock, which it cannot see either). The queue is ordered by a standard mutex, and the hand-overs
// are also stated to the sanitizer (saveThread.cpp). A write must not throw. `start` and
// `waitForDone` are for the thread that owns the object.
class SaveThread
{
public:
    SaveThread() = default;
    ~SaveThread();
    SaveThread(const SaveThread &) = delete;
    SaveThread &operator=(const SaveThread &) = delete;

    void start(std::function<void()> write);

    // Returns once every write handed over so far has ended.
    void waitForDone();

private:
    void serve();

    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<std::function<void()>> m_queue;
    bool m_busy = false;
    bool m_ending = false;
    std::thread m_thread;
};

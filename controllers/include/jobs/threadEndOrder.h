// Makes the end of a QThread visible to ThreadSanitizer as the ordering QThread::wait() promises.
//
// QThread::wait() returns once the thread has run its last line, and everything the thread did
// comes before that return. Debian's Qt is not built with the sanitizer, though, and when the
// thread has already ended, wait() learns so through Qt's own futex lock, which the sanitizer
// cannot see. Memory that Qt made on the thread (the argument table and the call it queues when
// `finished` is emitted, the thread's event-loop list) then looks unordered against its deletion
// by the waiting thread. No suppression can name that hand-over: the Qt frames involved are
// internal and have no symbols. These two calls state the ordering instead; in a build without
// the sanitizer they do nothing.
#pragma once

#include <QThread>

#if defined(__SANITIZE_THREAD__)
#define ORBELANT_THREAD_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define ORBELANT_THREAD_SANITIZER 1
#endif
#endif

#ifdef ORBELANT_THREAD_SANITIZER
#include <sanitizer/tsan_interface.h>
#endif

// Connects, directly, a last handler to `thread`'s `finished` signal that releases everything the
// thread has done so far. Call it after every other connection to `finished` and before the
// thread starts: handlers run in connection order, so the queued calls the earlier connections
// post are made before it runs.
inline void releaseAtThreadEnd(QThread &thread)
{
#ifdef ORBELANT_THREAD_SANITIZER
    QThread *ending = &thread;
    QObject::connect(ending, &QThread::finished, ending, [ending] { __tsan_release(ending); },
                     Qt::DirectConnection);
#else
    Q_UNUSED(thread);
#endif
}

// Takes over what `thread` released at its end. Call it only after `thread.wait()` returned true,
// on the thread that waited, before deleting the QThread or any object that lived in it.
inline void acquireThreadEnd(QThread &thread)
{
#ifdef ORBELANT_THREAD_SANITIZER
    __tsan_acquire(&thread);
#else
    Q_UNUSED(thread);
#endif
}

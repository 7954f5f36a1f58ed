// Ending the program on SIGTERM, SIGHUP and SIGINT (a `kill`, a logout, a shutdown, Ctrl+C) the
// way closing its window ends it, instead of at once.
#pragma once

#include <QObject>

#include <functional>

class QSocketNotifier;

// While an object of this class exists, SIGTERM, SIGHUP and SIGINT no longer end the process:
// the handler only writes the signal's number to a pipe (all it may safely do), and a notifier
// on that pipe hands the first signal to `onSignal` on the GUI thread's event loop; later ones
// are ignored. The dispositions that were there before come back when the object goes. At most
// one object at a time per process; GUI thread.
class QuitSignals : public QObject
{
    Q_OBJECT
public:
    explicit QuitSignals(std::function<void(int signal)> onSignal);
    ~QuitSignals() override;
    QuitSignals(const QuitSignals &) = delete;
    QuitSignals &operator=(const QuitSignals &) = delete;

    // The first signal received, also one that no event loop has handed on yet (it is then
    // taken from the pipe here, and `onSignal` is not called for it); 0 before any. For the
    // moments before an event loop runs, when a request to quit it would be lost.
    int received();

    // `received()` of the object that exists, or 0 when there is none.
    static int pending();

private:
    void readPipe();

    std::function<void(int)> m_onSignal;
    QSocketNotifier *m_notifier = nullptr;
    int m_received = 0;
};

// The self-pipe behind QuitSignals: an async-signal-safe handler that writes one byte, read on
// the GUI thread through a socket notifier.
#include "quitSignals.h"

#include <QSocketNotifier>
#include <QtDebug>

#include <array>
#include <cerrno>
#include <csignal>

#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr std::array<int, 3> kQuitSignals = {SIGTERM, SIGHUP, SIGINT};

// The handler can reach nothing but globals; they are set before it is installed and cleared
// after it is removed.
int g_pipe[2] = {-1, -1};
QuitSignals *g_instance = nullptr;
struct sigaction g_previous[kQuitSignals.size()];

extern "C" void writeSignalToPipe(int signal)
{
    const int savedErrno = errno;
    const unsigned char byte = static_cast<unsigned char>(signal);
    // A full pipe already holds a signal to act on; the first one is all that counts.
    [[maybe_unused]] const ssize_t written = ::write(g_pipe[1], &byte, 1);
    errno = savedErrno;
}

} // namespace

QuitSignals::QuitSignals(std::function<void(int)> onSignal) : m_onSignal(std::move(onSignal))
{
    Q_ASSERT(!g_instance);
    if (::pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        qWarning("No pipe for the quit signals; they end the program at once.");
        g_pipe[0] = g_pipe[1] = -1;
        return;
    }
    g_instance = this;
    m_notifier = new QSocketNotifier(g_pipe[0], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &QuitSignals::readPipe);
    struct sigaction action {};
    action.sa_handler = writeSignalToPipe;
    sigemptyset(&action.sa_mask);
    // Interrupted system calls in other threads carry on as if nothing had happened.
    action.sa_flags = SA_RESTART;
    for (size_t i = 0; i < kQuitSignals.size(); ++i)
        ::sigaction(kQuitSignals[i], &action, &g_previous[i]);
}

QuitSignals::~QuitSignals()
{
    if (g_instance != this)
        return;
    for (size_t i = 0; i < kQuitSignals.size(); ++i)
        ::sigaction(kQuitSignals[i], &g_previous[i], nullptr);
    delete m_notifier;
    ::close(g_pipe[0]);
    ::close(g_pipe[1]);
    g_pipe[0] = g_pipe[1] = -1;
    g_instance = nullptr;
}

int QuitSignals::received()
{
    if (!m_received && g_pipe[0] >= 0) {
        unsigned char byte = 0;
        if (::read(g_pipe[0], &byte, 1) == 1)
            m_received = byte;
    }
    return m_received;
}

int QuitSignals::pending()
{
    return g_instance ? g_instance->received() : 0;
}

void QuitSignals::readPipe()
{
    const bool first = m_received == 0;
    unsigned char byte = 0;
    while (::read(g_pipe[0], &byte, 1) == 1) {
        if (!m_received)
            m_received = byte;
    }
    if (first && m_received && m_onSignal)
        m_onSignal(m_received);
}

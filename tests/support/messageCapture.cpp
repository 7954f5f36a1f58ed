// Message capture for tests.
#include "messageCapture.h"

#include <QMutexLocker>
#include <QStringList>

#include <atomic>

namespace {
// Qt's message handler is a plain function without a context argument, so the static handler finds
// its capture here; null means none is active.
std::atomic<MessageCapture *> g_active{nullptr};
}

MessageCapture::MessageCapture()
{
    MessageCapture *expected = nullptr;
    // Succeeds only from null, so a second live capture ends in qFatal before it touches the
    // installed handler.
    if (!g_active.compare_exchange_strong(expected, this))
        qFatal("MessageCapture: only one capture may be active at a time");
    m_previous = qInstallMessageHandler(&MessageCapture::handler);
}

MessageCapture::~MessageCapture()
{
    // The previous handler returns first: with the pointer cleared earlier, messages arriving in
    // between would be dropped by handler().
    qInstallMessageHandler(m_previous);
    g_active.store(nullptr);
}

void MessageCapture::handler(QtMsgType type, const QMessageLogContext &, const QString &text)
{
    MessageCapture *self = g_active.load();
    if (!self)
        return;
    QMutexLocker lock(&self->m_mutex);
    self->m_messages.append({type, text});
}

QList<MessageCapture::Message> MessageCapture::messages() const
{
    QMutexLocker lock(&m_mutex);
    return m_messages;
}

QStringList MessageCapture::lines() const
{
    QStringList out;
    // Loops over the copy messages() returns. The mutex is not recursive, so holding it around
    // this call would deadlock.
    for (const Message &m : messages())
        out.append(m.text);
    return out;
}

QStringList MessageCapture::lines(QtMsgType type) const
{
    QStringList out;
    for (const Message &m : messages()) {
        if (m.type == type)
            out.append(m.text);
    }
    return out;
}

QStringList MessageCapture::linesStartingWith(const QString &prefix) const
{
    QStringList out;
    for (const Message &m : messages()) {
        if (m.text.startsWith(prefix))
            out.append(m.text);
    }
    return out;
}

bool MessageCapture::contains(const QString &line) const
{
    return lines().contains(line);
}

void MessageCapture::clear()
{
    QMutexLocker lock(&m_mutex);
    m_messages.clear();
}

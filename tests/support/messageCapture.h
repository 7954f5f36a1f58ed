// Records Qt log messages while it lives, for tests that compare exact debug lines.
#pragma once

#include <QList>
#include <QMutex>
#include <QString>
#include <QtGlobal>

// Installs itself as the Qt message handler on construction and restores the previous handler
// on destruction. Messages from any thread are recorded in arrival order. One at a time.
class MessageCapture
{
public:
    struct Message {
        QtMsgType type;
        QString text;
    };

    MessageCapture();
    ~MessageCapture();
    MessageCapture(const MessageCapture &) = delete;
    MessageCapture &operator=(const MessageCapture &) = delete;

    QList<Message> messages() const;
    // The texts only, optionally of one message type.
    QStringList lines() const;
    QStringList lines(QtMsgType type) const;
    // Lines that start with `prefix`.
    QStringList linesStartingWith(const QString &prefix) const;
    bool contains(const QString &line) const;
    void clear();

private:
    static void handler(QtMsgType type, const QMessageLogContext &context, const QString &text);

    mutable QMutex m_mutex;
    QList<Message> m_messages;
    QtMessageHandler m_previous = nullptr;
};

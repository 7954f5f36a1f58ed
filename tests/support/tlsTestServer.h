// A scripted HTTPS/1.1 server on the loopback address for tests and benchmarks, with a
// self-signed certificate made at run time by the openssl command.
#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QSslCertificate>
#include <QSslKey>
#include <QString>
#include <QTemporaryDir>

#include <optional>

class QSslServer;
class QSslSocket;

// One request as the server read it. Header names are stored in lower case.
struct RecordedRequest {
    QByteArray method;
    QByteArray target;
    QByteArray version;
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;

    QByteArray header(const QByteArray &lowerCaseName) const;
};

// What the server answers on a path.
struct ScriptedReply {
    int status = 200;
    // Extra header lines, e.g. {"Location", "https://…"}.
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;
    // When not negative, the body is this many bytes of `TlsTestServer::generatedByte` instead
    // of `body`, produced while the client reads them.
    qint64 generatedSize = -1;
    // False: no Content-Length; the body ends when the server closes the connection.
    bool sendLength = true;
    // When not negative, the server stops after this many body bytes and holds the connection.
    qint64 stallAfter = -1;
    // True: the request is recorded but answered only by `releaseHeld`.
    bool held = false;
};

// Listens on 127.0.0.1 only, on a free port. Answers at most `maxRequests` requests; later
// ones are recorded in no list and get their connection closed, so a client loop cannot keep
// it busy. Every connection ends when the server is destroyed. GUI thread only.
class TlsTestServer : public QObject
{
    Q_OBJECT

public:
    // A certificate for "localhost" and 127.0.0.1 with its private key, made by
    // `openssl req -x509` in a folder of the process; nullopt (and `error`) when that fails.
    struct Credentials {
        QSslCertificate certificate;
        QSslKey key;
    };
    static std::optional<Credentials> makeCredentials(QString *error);

    // Adds the certificate to the process's default TLS configuration as a trusted authority,
    // so clients of this process (and no other) accept the server.
    static void trustInThisProcess(const QSslCertificate &certificate);

    explicit TlsTestServer(const Credentials &credentials, int maxRequests = 32,
                           QObject *parent = nullptr);
    ~TlsTestServer() override;

    bool listen();
    quint16 port() const;
    // "https://<host>:<port>"; the certificate is valid for "localhost" and "127.0.0.1".
    QString origin(const QString &host = QStringLiteral("localhost")) const;

    // Sets the reply for a path (the request target without a query). Unknown paths get 404.
    void route(const QByteArray &path, const ScriptedReply &reply);
    // Answers the held requests for `path` with the reply the path has now.
    void releaseHeld(const QByteArray &path);

    QList<RecordedRequest> requests() const { return m_requests; }
    int requestCount(const QByteArray &path) const;

    // Byte `index` of a generated body, and the SHA-256 (lower-case hex) of the first `size`.
    static char generatedByte(qint64 index);
    static QByteArray generatedSha256(qint64 size);

signals:
    void requestReceived(const QByteArray &path);
    // The last byte of a reply body went to the socket.
    void replySent(const QByteArray &path);

private:
    struct Connection;
    void accept();
    void readRequests(Connection *connection);
    void answer(Connection *connection, const QByteArray &path);
    void pump(Connection *connection);

    QSslServer *m_server = nullptr;
    QHash<QByteArray, ScriptedReply> m_routes;
    QList<RecordedRequest> m_requests;
    QList<Connection *> m_connections;
    int m_maxRequests;
    int m_seen = 0;
};

// The scripted loopback HTTPS server: request parsing, scripted and generated replies.
#include "tlsTestServer.h"

#include <QCryptographicHash>
#include <QFile>
#include <QProcess>
#include <QSslConfiguration>
#include <QSslServer>
#include <QSslSocket>

#include <algorithm>

namespace {

// The step in which `pump` writes a body and `generatedSha256` hashes one.
constexpr qint64 chunkSize = 64 * 1024;
// `pump` writes no further chunk once this much waits in the socket, so a large generated body is
// made at the client's pace and not all in memory. The test comes before each chunk, so the
// backlog can pass this mark by about one chunk.
constexpr qint64 socketBacklog = 256 * 1024;

QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 200: return "OK";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 307: return "Temporary Redirect";
    case 308: return "Permanent Redirect";
    case 404: return "Not Found";
    case 500: return "Internal Server Error";
    default: return "Status";
    }
}

} // namespace

// One client connection and the reply under way on it. It is freed only in the server's
// destructor, so the pointers captured by the signal handlers stay valid; the socket may go
// earlier, hence the QPointer.
struct TlsTestServer::Connection {
    QPointer<QSslSocket> socket;
    QByteArray buffer;
    // Holds at most one path, since `readRequests` parses nothing more while it is filled.
    QList<QByteArray> heldPaths;
    bool sending = false;
    QByteArray path;
    ScriptedReply reply;
    qint64 sent = 0;
    qint64 total = 0;
    // Keeps sent <= limit <= total. With a body of 10 bytes and stallAfter 4, limit is 4 and total
    // 10: sending stops at 4 and the reply never counts as finished. With stallAfter 20, limit is
    // 10 and the reply completes.
    qint64 limit = 0;
};

// Compares exactly, so a name with capitals never matches. The first match wins, and a missing
// header looks the same as an empty one.
QByteArray RecordedRequest::header(const QByteArray &lowerCaseName) const
{
    for (const auto &[name, value] : headers) {
        if (name == lowerCaseName)
            return value;
    }
    return {};
}

// The first success is kept for the life of the process; a failure is not, so the next call tries
// again. `error` is written unchecked on failure and must not be null.
std::optional<TlsTestServer::Credentials> TlsTestServer::makeCredentials(QString *error)
{
    static std::optional<Credentials> made;
    if (made)
        return made;
    // The folder is deleted on return, so both files are read into memory before that.
    QTemporaryDir dir;
    if (!dir.isValid()) {
        *error = QStringLiteral("no temporary folder");
        return std::nullopt;
    }
    QProcess openssl;
    openssl.setProcessChannelMode(QProcess::MergedChannels);
    // -nodes leaves the key unencrypted, so it loads without a passphrase. The subjectAltName
    // carries both hosts because clients check the host they asked for against it.
    openssl.start(QStringLiteral("openssl"),
                  {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"),
                   QStringLiteral("ec"), QStringLiteral("-pkeyopt"),
                   QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes"),
                   QStringLiteral("-keyout"), dir.filePath(QStringLiteral("key.pem")),
                   QStringLiteral("-out"), dir.filePath(QStringLiteral("cert.pem")),
                   QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-subj"),
                   QStringLiteral("/CN=localhost"), QStringLiteral("-addext"),
                   QStringLiteral("subjectAltName=DNS:localhost,IP:127.0.0.1")});
    if (!openssl.waitForFinished(60000) || openssl.exitStatus() != QProcess::NormalExit
        || openssl.exitCode() != 0) {
        *error = QStringLiteral("openssl failed: ") + openssl.errorString() + u' '
                 + QString::fromLocal8Bit(openssl.readAll());
        return std::nullopt;
    }
    QFile certFile(dir.filePath(QStringLiteral("cert.pem")));
    QFile keyFile(dir.filePath(QStringLiteral("key.pem")));
    if (!certFile.open(QIODevice::ReadOnly) || !keyFile.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("openssl wrote no certificate");
        return std::nullopt;
    }
    Credentials credentials{QSslCertificate(certFile.readAll(), QSsl::Pem),
                            QSslKey(keyFile.readAll(), QSsl::Ec, QSsl::Pem)};
    if (credentials.certificate.isNull() || credentials.key.isNull()) {
        *error = QStringLiteral("the certificate or key does not load");
        return std::nullopt;
    }
    made = credentials;
    return made;
}

void TlsTestServer::trustInThisProcess(const QSslCertificate &certificate)
{
    // The default is copied, extended and set again, which affects only connections made
    // afterwards: call this before the client connects.
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.addCaCertificate(certificate);
    QSslConfiguration::setDefaultConfiguration(configuration);
}

TlsTestServer::TlsTestServer(const Credentials &credentials, int maxRequests, QObject *parent)
    : QObject(parent)
    , m_server(new QSslServer(this))
    , m_maxRequests(maxRequests)
{
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.setLocalCertificate(credentials.certificate);
    configuration.setPrivateKey(credentials.key);
    configuration.setPeerVerifyMode(QSslSocket::VerifyNone);
    m_server->setSslConfiguration(configuration);
    // This signal comes once a connection is in the queue, after the TLS handshake, so `accept`
    // finds it there.
    connect(m_server, &QTcpServer::pendingConnectionAvailable, this, &TlsTestServer::accept);
}

TlsTestServer::~TlsTestServer()
{
    m_server->close();
    for (Connection *connection : std::as_const(m_connections)) {
        if (connection->socket) {
            // Disconnected first, so that aborting cannot call back into `readRequests` or `pump`
            // during destruction.
            connection->socket->disconnect(this);
            connection->socket->abort();
            delete connection->socket;
        }
        delete connection;
    }
}

bool TlsTestServer::listen()
{
    return m_server->listen(QHostAddress::LocalHost, 0);
}

quint16 TlsTestServer::port() const
{
    return m_server->serverPort();
}

QString TlsTestServer::origin(const QString &host) const
{
    return QStringLiteral("https://%1:%2").arg(host).arg(port());
}

void TlsTestServer::route(const QByteArray &path, const ScriptedReply &reply)
{
    m_routes.insert(path, reply);
}

int TlsTestServer::requestCount(const QByteArray &path) const
{
    // Held requests count too, and the query is cut off: "/a?x=1" counts for "/a".
    return int(std::count_if(m_requests.cbegin(), m_requests.cend(), [&](const RecordedRequest &r) {
        return r.target.split('?').constFirst() == path;
    }));
}

char TlsTestServer::generatedByte(qint64 index)
{
    // Depends on the index alone, so the sender and the hash agree wherever they start. The shifts
    // keep blocks of 256 from repeating: index 0 gives 0, while index 256 gives (256 ^ 1) * 131 =
    // 33667, whose low byte is 131.
    const quint64 x = quint64(index);
    return char(((x ^ (x >> 8) ^ (x >> 17)) * 131u) & 0xffu);
}

QByteArray TlsTestServer::generatedSha256(qint64 size)
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    QByteArray chunk;
    for (qint64 at = 0; at < size; at += chunkSize) {
        // The last step is shorter: a size of 100000 is hashed as 65536 and then 34464 bytes.
        const qint64 n = std::min(chunkSize, size - at);
        chunk.resize(n);
        for (qint64 i = 0; i < n; ++i)
            chunk[i] = generatedByte(at + i);
        hash.addData(chunk);
    }
    return hash.result().toHex();
}

void TlsTestServer::accept()
{
    while (QTcpSocket *pending = m_server->nextPendingConnection()) {
        auto *socket = qobject_cast<QSslSocket *>(pending);
        if (!socket) {
            pending->abort();
            pending->deleteLater();
            continue;
        }
        auto *connection = new Connection;
        connection->socket = socket;
        m_connections.append(connection);
        connect(socket, &QIODevice::readyRead, this, [this, connection] { readRequests(connection); });
        connect(socket, &QIODevice::bytesWritten, this, [this, connection] { pump(connection); });
        // `pump` pauses on the plain and the encrypted backlog together, so the draining of either
        // must wake it.
        connect(socket, &QSslSocket::encryptedBytesWritten, this, [this, connection] { pump(connection); });
        // Data that arrived before the handlers were connected raises no new signal, so it is read
        // here.
        readRequests(connection);
    }
}

void TlsTestServer::readRequests(Connection *connection)
{
    QSslSocket *socket = connection->socket;
    if (!socket)
        return;
    connection->buffer.append(socket->readAll());
    // One request at a time: while a reply is being sent or held, later bytes stay in the buffer,
    // which keeps replies in request order.
    while (!connection->sending && connection->heldPaths.isEmpty()) {
        const qsizetype end = connection->buffer.indexOf("\r\n\r\n");
        if (end < 0)
            return;
        const QList<QByteArray> lines = connection->buffer.left(end).split('\n');
        RecordedRequest request;
        const QList<QByteArray> first = lines.constFirst().trimmed().split(' ');
        if (first.size() == 3) {
            request.method = first.at(0);
            request.target = first.at(1);
            request.version = first.at(2);
        }
        qint64 length = 0;
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const qsizetype colon = lines.at(i).indexOf(':');
            if (colon < 0)
                continue;
            const QByteArray name = lines.at(i).left(colon).trimmed().toLower();
            const QByteArray value = lines.at(i).mid(colon + 1).trimmed();
            request.headers.append({name, value});
            if (name == "content-length")
                length = value.toLongLong();
        }
        // The 4 is the blank line's length: with end 50 and length 10, 64 bytes are needed. Until
        // then nothing is removed or recorded, and the head is parsed again when more arrives.
        if (connection->buffer.size() < end + 4 + length)
            return;
        request.body = connection->buffer.mid(end + 4, length);
        connection->buffer.remove(0, end + 4 + length);

        // Counted over all connections: with a maximum of 2, the third request is cut off.
        if (++m_seen > m_maxRequests) {
            socket->abort();
            return;
        }
        const QByteArray path = request.target.split('?').constFirst();
        m_requests.append(request);
        emit requestReceived(path);
        // A slot on the signal may have caused the socket to go.
        if (!connection->socket)
            return;
        // An unknown path yields a default reply, which is not held, and so goes on to the 404 in
        // `answer`.
        if (m_routes.value(path).held) {
            connection->heldPaths.append(path);
            return;
        }
        answer(connection, path);
    }
}

void TlsTestServer::releaseHeld(const QByteArray &path)
{
    for (Connection *connection : std::as_const(m_connections)) {
        // The path is removed before answering, since `pump` may go straight on to `readRequests`,
        // which stops while one is held.
        if (!connection->heldPaths.removeOne(path))
            continue;
        answer(connection, path);
    }
}

void TlsTestServer::answer(Connection *connection, const QByteArray &path)
{
    if (!connection->socket)
        return;
    ScriptedReply reply;
    if (auto it = m_routes.constFind(path); it != m_routes.cend()) {
        reply = *it;
    } else {
        reply.status = 404;
        reply.body = "not found";
    }
    // A copy, so a later `route` for this path does not change a reply under way.
    connection->reply = reply;
    connection->path = path;
    connection->sent = 0;
    connection->total = reply.generatedSize >= 0 ? reply.generatedSize : reply.body.size();
    connection->limit = reply.stallAfter >= 0 ? std::min(reply.stallAfter, connection->total)
                                              : connection->total;
    connection->sending = true;

    QByteArray head = "HTTP/1.1 " + QByteArray::number(reply.status) + ' '
                      + reasonPhrase(reply.status) + "\r\n";
    // The length is the full total even when the reply will stall, so the client goes on waiting
    // for the rest.
    if (reply.sendLength)
        head += "Content-Length: " + QByteArray::number(connection->total) + "\r\n";
    else
        head += "Connection: close\r\n";
    for (const auto &[name, value] : reply.headers)
        head += name + ": " + value + "\r\n";
    head += "\r\n";
    connection->socket->write(head);
    pump(connection);
}

void TlsTestServer::pump(Connection *connection)
{
    // Called by `answer` and then whenever the socket drains; each call resumes at `sent`. An
    // empty body skips the loop and completes at once.
    QSslSocket *socket = connection->socket;
    if (!socket || !connection->sending)
        return;
    const ScriptedReply &reply = connection->reply;
    // Encrypted bytes wait in a buffer of their own; both count against the backlog.
    while (connection->sent < connection->limit
           && socket->bytesToWrite() + socket->encryptedBytesToWrite() < socketBacklog) {
        const qint64 n = std::min(chunkSize, connection->limit - connection->sent);
        QByteArray chunk;
        if (reply.generatedSize >= 0) {
            chunk.resize(n);
            for (qint64 i = 0; i < n; ++i)
                chunk[i] = generatedByte(connection->sent + i);
        } else {
            chunk = reply.body.mid(connection->sent, n);
        }
        socket->write(chunk);
        connection->sent += n;
    }
    if (connection->sent < connection->total)
        return; // still sending, or stalled on purpose
    // Cleared before `readRequests` below, which would otherwise do nothing.
    connection->sending = false;
    emit replySent(connection->path);
    if (!reply.sendLength) {
        socket->disconnectFromHost();
        return;
    }
    // Requests that came during the reply are already in the buffer and raise no further
    // readyRead.
    if (!connection->buffer.isEmpty())
        readRequests(connection);
}

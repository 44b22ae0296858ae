/*
 * Runs a small SMTP server on a local port in its own thread, so that mail-sending code can be
 * tested over real sockets. The constructor starts the thread and waits for the port; a Listener
 * there accepts connections and gives each a Session, which answers line by line and records what
 * it receives. Log and options sit in one Shared block, and a mutex guards the log because the
 * worker writes it while the test takes copies. With a certificate configured, STARTTLS is offered
 * first and AUTH is announced after encryption.
 */
#include "SmtpTestServer.h"

#include <QFile>
#include <QMutex>
#include <QProcess>
#include <QSslCertificate>
#include <QSslKey>
#include <QSslSocket>
#include <QTcpServer>
#include <QThread>
#include <future>

struct SmtpTestServer::Shared {
    mutable QMutex mutex;
    SmtpLog log;
    SmtpOptions options;
    quint16 port = 0;
};

namespace {

class Session {
public:
    Session(QSslSocket* socket, std::shared_ptr<SmtpTestServer::Shared> shared)
        : socket_(socket), shared_(std::move(shared))
    {
        QObject::connect(socket_, &QSslSocket::readyRead, socket_, [this] { readLines(); });
        QObject::connect(socket_, &QSslSocket::encrypted, socket_, [this] {
            QMutexLocker lock(&shared_->mutex);
            shared_->log.tls = true;
        });
        QObject::connect(socket_, &QSslSocket::disconnected, socket_, [this] { socket_->deleteLater(); });
        // The session is not a QObject and has no other owner, so it ends with its socket, whether
        // that goes after a disconnect or as a child of the listener.
        QObject::connect(socket_, &QObject::destroyed, [this] { delete this; });
        send("220 test.invalid ESMTP ready");
    }

private:
    void send(const QByteArray& line) { socket_->write(line + "\r\n"); }

    void readLines()
    {
        // Several lines may arrive at once or one in pieces; an incomplete line stays buffered
        // until the next readyRead.
        while (socket_->canReadLine()) {
            const QByteArray line = socket_->readLine();
            if (inData_)
                dataLine(line);
            else
                command(line.trimmed());
        }
    }

    void dataLine(const QByteArray& line)
    {
        if (line == ".\r\n") {
            inData_ = false;
            QMutexLocker lock(&shared_->mutex);
            // The message is stored before the 250 goes out, so a client that has its answer can
            // find the data in the log.
            shared_->log.data = data_;
            lock.unlock();
            send("250 2.0.0 queued");
            return;
        }
        // SMTP clients double a leading dot so that text cannot look like the end mark; ..x is
        // stored as .x.
        data_ += line.startsWith("..") ? line.mid(1) : line;
    }

    void command(const QByteArray& line)
    {
        const QByteArray verb = line.split(' ').value(0).toUpper();
        const QByteArray argument = line.mid(verb.size()).trimmed();
        QMutexLocker lock(&shared_->mutex);
        SmtpLog& log = shared_->log;
        // Becomes false once the socket is encrypted, so EHLO then offers AUTH and a second
        // STARTTLS gets 502.
        const bool canTls = !shared_->options.certificateFile.isEmpty() && !socket_->isEncrypted();
        const bool reject = shared_->options.rejectRecipients;
        lock.unlock();
        // The line after a 334 is the bare credential, so it has to be taken here before it is
        // read as a verb.
        if (awaitingAuth_) {
            awaitingAuth_ = false;
            lock.relock();
            log.auth = QByteArray::fromBase64(line);
            lock.unlock();
            send("235 2.7.0 accepted");
            return;
        }
        if (verb == "EHLO" || verb == "HELO") {
            lock.relock();
            log.ehlo << QString::fromLatin1(argument);
            lock.unlock();
            if (canTls)
                send("250-test.invalid\r\n250-STARTTLS\r\n250 8BITMIME");
            else
                send("250-test.invalid\r\n250-AUTH PLAIN\r\n250 8BITMIME");
        } else if (verb == "STARTTLS" && canTls) {
            send("220 2.0.0 go ahead");
            // The go-ahead must leave as plain text before the handshake begins, since the client
            // waits for it.
            socket_->flush();
            socket_->startServerEncryption();
        } else if (verb == "AUTH") {
            const QList<QByteArray> parts = argument.split(' ');
            if (parts.size() > 1) {
                lock.relock();
                log.auth = QByteArray::fromBase64(parts[1]);
                lock.unlock();
                send("235 2.7.0 accepted");
            } else {
                awaitingAuth_ = true;
                send("334 ");
            }
        } else if (verb == "MAIL") {
            lock.relock();
            // FROM:<x> becomes <x>: the brackets stay, as do parameters after them. Without a
            // colon indexOf gives -1 and the whole argument is taken.
            log.mailFrom = QString::fromLatin1(argument.mid(argument.indexOf(':') + 1).trimmed());
            lock.unlock();
            send("250 2.1.0 ok");
        } else if (verb == "RCPT") {
            if (reject) {
                send("550 5.1.1 no such mailbox");
                return;
            }
            lock.relock();
            log.recipients << QString::fromLatin1(argument.mid(argument.indexOf(':') + 1).trimmed());
            lock.unlock();
            send("250 2.1.5 ok");
        } else if (verb == "DATA") {
            inData_ = true;
            data_.clear();
            send("354 end with <CRLF>.<CRLF>");
        } else if (verb == "QUIT") {
            send("221 2.0.0 bye");
            socket_->disconnectFromHost();
        } else if (verb == "RSET" || verb == "NOOP") {
            send("250 2.0.0 ok");
        } else {
            send("502 5.5.2 not here");
        }
    }

    QSslSocket* socket_;
    std::shared_ptr<SmtpTestServer::Shared> shared_;
    QByteArray data_;
    bool inData_ = false;
    bool awaitingAuth_ = false;
};

class Listener : public QTcpServer {
public:
    explicit Listener(std::shared_ptr<SmtpTestServer::Shared> shared) : shared_(std::move(shared))
    {
        const SmtpOptions& o = shared_->options;
        if (!o.certificateFile.isEmpty()) {
            certificate_ = QSslCertificate::fromPath(o.certificateFile).value(0);
            QFile keyFile(o.keyFile);
            // The key is read as an elliptic-curve one, the kind MakeTestCertificate produces.
            if (keyFile.open(QIODevice::ReadOnly))
                key_ = QSslKey(keyFile.readAll(), QSsl::Ec);
        }
    }

protected:
    void incomingConnection(qintptr descriptor) override
    {
        auto* socket = new QSslSocket(this);
        if (!socket->setSocketDescriptor(descriptor)) {
            delete socket;
            return;
        }
        if (!certificate_.isNull()) {
            socket->setLocalCertificate(certificate_);
            socket->setPrivateKey(key_);
        }
        {
            QMutexLocker lock(&shared_->mutex);
            ++shared_->log.connections;
        }
        new Session(socket, shared_);
    }

private:
    std::shared_ptr<SmtpTestServer::Shared> shared_;
    QSslCertificate certificate_;
    QSslKey key_;
};

} // namespace

class SmtpTestServer::Thread : public QThread {
public:
    explicit Thread(std::shared_ptr<Shared> shared) : shared_(std::move(shared)) {}
    std::promise<quint16> started;

protected:
    void run() override
    {
        // Created inside run, so that the listener and its sockets belong to this thread and its
        // event loop.
        Listener listener(shared_);
        // Port 0 lets the system pick a free one. A failed listen reports 0, so the waiting
        // constructor is released either way.
        started.set_value(listener.listen(QHostAddress::LocalHost, 0) ? listener.serverPort() : 0);
        exec();
    }

private:
    std::shared_ptr<Shared> shared_;
};

SmtpTestServer::SmtpTestServer(const SmtpOptions& options) : shared_(std::make_shared<Shared>())
{
    shared_->options = options;
    thread_ = std::make_unique<Thread>(shared_);
    std::future<quint16> port = thread_->started.get_future();
    thread_->start();
    shared_->port = port.get();
}

SmtpTestServer::~SmtpTestServer()
{
    // Leaving the event loop destroys the listener and its remaining sockets; the wait lets that
    // finish before the thread object goes.
    thread_->quit();
    thread_->wait();
}

quint16 SmtpTestServer::port() const { return shared_->port; }

SmtpLog SmtpTestServer::log() const
{
    QMutexLocker lock(&shared_->mutex);
    return shared_->log;
}

bool MakeTestCertificate(const QString& folder, QString& certificateFile, QString& keyFile)
{
    certificateFile = folder + "/cert.pem";
    keyFile = folder + "/key.pem";
    QProcess openssl;
    openssl.start("openssl",
        {"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes", "-keyout", keyFile,
            "-out", certificateFile, "-days", "2", "-subj", "/CN=localhost", "-addext",
            "subjectAltName=DNS:localhost,IP:127.0.0.1"});
    // Waits up to 30 seconds. A failed start, a timeout, a crash, an error code or an absent file
    // gives false, though both paths are already filled in by then.
    return openssl.waitForFinished(30000) && openssl.exitStatus() == QProcess::NormalExit &&
        openssl.exitCode() == 0 && QFile::exists(certificateFile) && QFile::exists(keyFile);
}

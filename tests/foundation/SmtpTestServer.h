// A small SMTP server on 127.0.0.1 for the mail tests, running in its own
// thread so that a blocking client on the test's thread can talk to it. It
// offers STARTTLS when given a certificate, takes AUTH PLAIN, and records
// what the client sent.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <memory>

struct SmtpOptions {
    QString certificateFile;  // PEM; STARTTLS is offered only with one
    QString keyFile;
    bool rejectRecipients = false;
};

struct SmtpLog {
    int connections = 0;
    bool tls = false;
    QStringList ehlo;  // EHLO/HELO names, in order
    QString mailFrom;
    QStringList recipients;
    QByteArray auth;  // decoded AUTH PLAIN response
    QByteArray data;  // the message, dot-stuffing removed
};

class SmtpTestServer {
public:
    explicit SmtpTestServer(const SmtpOptions& options);
    ~SmtpTestServer();
    quint16 port() const;
    SmtpLog log() const;

    struct Shared;

private:
    std::shared_ptr<Shared> shared_;
    class Thread;
    std::unique_ptr<Thread> thread_;
};

// A throw-away self-signed certificate for 127.0.0.1 and localhost, made
// with the openssl tool; false when it could not be made.
bool MakeTestCertificate(const QString& folder, QString& certificateFile, QString& keyFile);

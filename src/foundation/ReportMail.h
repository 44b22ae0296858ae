// Error reports by mail. The endpoint (server, port, mailbox, sender and any
// log-on) is a setting, never part of the program; the connection must be
// TLS (STARTTLS, or TLS from the start on port 465) with the server's
// certificate checked. The address a user types is only a Reply-To: the
// envelope and the From line carry the configured sender.
#pragma once

#include <QString>
#include <QStringList>

struct TReportMailSettings {
    QString Server;
    int Port = 587;
    QString HeloName;
    QString Mailbox;  // where reports go
    QString Sender;  // envelope sender and From address; the mailbox when not set
    QString User;  // log-on, when the server asks for one
    QString Password;
    QString CAFile;  // certificates to trust besides the system's
    int TimeoutSeconds = 120;

    // Section "ErrorReport" of Configuration.ini, each key falling back to
    // the same key of the registry's "ErrorReport".
    static TReportMailSettings Read();
    // A server, a port and valid mailbox and sender addresses.
    bool IsComplete() const;
};

struct TReportMessage {
    QString SenderName;  // shown with the sender address on the From line
    QString ReplyTo;  // empty for none; must pass IsValidMailAddress
    QString Subject;
    QString Body;  // UTF-8 text, sent quoted-printable
    QStringList Attachments;  // full paths, attached under their file names
};

struct TReportMailResult {
    bool Sent = false;
    QString Error;  // what failed, for the log; never holds the password
};

// One plain address (local@domain.tld): no display name, no list, no blanks
// or line breaks, at most 254 characters.
bool IsValidMailAddress(const QString& address);

TReportMailResult SendReportMail(const TReportMailSettings& settings, const TReportMessage& message);

/*
 * Sends one report as a MIME mail over SMTP with libcurl. Read collects the settings, and
 * SendReportMail refuses incomplete ones or a bad reply address before it touches the library. It
 * then loads libcurl on first use, puts connection options, headers, body and attachments on one
 * handle, and blocks until the transfer ends. A failure it detects returns early with a text in
 * Error; Sent becomes true only after a successful transfer. The address checks also keep line
 * breaks and angle brackets out of values that go unescaped into the envelope and headers.
 */
#include "foundation/ReportMail.h"

#include "foundation/Configuration.h"
#include "platform/IniFile.h"
#include "platform/RegistryIniFile.h"
#include "platform/SharedLibrary.h"

#include <QDateTime>
#include <QFileInfo>
#include <QUrl>
// Its functions are called through pointers, which its type checks cannot follow.
#define CURL_DISABLE_TYPECHECK
#include <curl/curl.h>
#include <memory>
#include <mutex>

namespace {

const QString Section = QStringLiteral("ErrorReport");

// Blanks, double quotes, angle brackets and non-ASCII letters are not accepted, so quoted local
// parts are refused as well.
bool localPartChar(QChar c)
{
    if ((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9'))
        return true;
    return QStringLiteral("!#$%&'*+/=?^_`{|}~.-").contains(c);
}

bool validDomain(const QString& domain)
{
    // split keeps empty parts, so a doubled or trailing dot yields an empty label and fails below.
    // A single label such as "localhost" is refused too.
    const QStringList labels = domain.split(u'.');
    if (labels.size() < 2)
        return false;
    for (const QString& label : labels) {
        if (label.isEmpty() || label.size() > 63 || label.startsWith(u'-') || label.endsWith(u'-'))
            return false;
        for (QChar c : label) {
            if (!((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'-'))
                return false;
        }
    }
    return true;
}

// Control characters would end a MIME header line early.
QString headerSafe(QString text)
{
    for (QChar& c : text) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            c = u'_';
    }
    return text;
}

QString crlf(QString text)
{
    // The order matters: pairs are joined first, or the next step would turn each into two line
    // ends. "a\r\nb\rc" becomes "a\nb\nc" and then has CRLF at both breaks.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\r', u'\n');
    text.replace(u'\n', QStringLiteral("\r\n"));
    return text;
}

// libcurl, and the TLS and log-on libraries it pulls in, are loaded when the
// first report is sent, not with the program; its functions are looked up
// by name.
#define REPORT_MAIL_CURL_FUNCTIONS(X) \
    X(global_init) X(easy_init) X(easy_cleanup) X(easy_setopt) X(easy_perform) X(easy_strerror) \
    X(mime_init) X(mime_free) X(mime_addpart) X(mime_data) X(mime_type) X(mime_encoder) X(mime_filedata) \
    X(mime_filename) X(slist_append) X(slist_free_all)

// Each member takes its type from the declaration in curl.h, so adding a function means adding
// only its name to the list above.
struct CurlFunctions {
#define REPORT_MAIL_CURL_MEMBER(f) decltype(&::curl_##f) f = nullptr;
    REPORT_MAIL_CURL_FUNCTIONS(REPORT_MAIL_CURL_MEMBER)
#undef REPORT_MAIL_CURL_MEMBER
};

// Set once libcurl is loaded and started.
const CurlFunctions* curl = nullptr;

const CurlFunctions* loadCurl()
{
    // Static, so the library stays loaded while the function pointers into it are in use.
    static const platform::TSharedLibrary library(LUMORA_CURL_LIBRARY);
    static CurlFunctions functions;
    bool found = library.IsLoaded();
// The first name that is not found stops the lookups after it, and global_init is then not called.
#define REPORT_MAIL_CURL_RESOLVE(f) found = found && library.Resolve(functions.f, "curl_" #f);
    REPORT_MAIL_CURL_FUNCTIONS(REPORT_MAIL_CURL_RESOLVE)
#undef REPORT_MAIL_CURL_RESOLVE
    return found && functions.global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK ? &functions : nullptr;
}

// False when libcurl cannot be loaded or started.
bool initialiseCurl()
{
    static std::once_flag once;
    // A failed load is remembered too: later calls return false without another try until the
    // program restarts.
    std::call_once(once, [] { curl = loadCurl(); });
    return curl != nullptr;
}

// unique_ptr calls these only for non-null pointers, and those come from libcurl itself, so curl
// is set by then.
struct CurlDeleter {
    void operator()(CURL* c) const { curl->easy_cleanup(c); }
    void operator()(curl_mime* m) const { curl->mime_free(m); }
    void operator()(curl_slist* l) const { curl->slist_free_all(l); }
};

QString serverUrl(const TReportMailSettings& s)
{
    // Port 465 speaks TLS from the first byte; any other port must upgrade
    // with STARTTLS, which CURLUSESSL_ALL demands.
    const QString scheme = s.Port == 465 ? QStringLiteral("smtps") : QStringLiteral("smtp");
    QString url = scheme + QStringLiteral("://") + s.Server + u':' + QString::number(s.Port);
    // libcurl takes the path of an SMTP URL as the name it greets the server with. Encoding keeps
    // special characters inside that one path part: a blank becomes %20.
    if (!s.HeloName.isEmpty())
        url += u'/' + QString::fromLatin1(QUrl::toPercentEncoding(s.HeloName));
    return url;
}

} // namespace

TReportMailSettings TReportMailSettings::Read()
{
    const platform::TIniFile config(ConfigurationFileName());
    const platform::TRegistryIniFile registry(RegistryRoot);
    auto read = [&](const char* key, const QString& fallback) {
        const QString name = QString::fromLatin1(key);
        // The registry's value is passed as the file's default, so a key in the file wins.
        return config.ReadString(Section, name, registry.ReadString(Section, name, fallback)).trimmed();
    };
    TReportMailSettings s;
    s.Server = read("Server", QString());
    bool ok = false;
    const int port = read("Port", QStringLiteral("587")).toInt(&ok);
    // Text that is not a number, such as "58x", gives port 0, which IsComplete refuses.
    s.Port = ok ? port : 0;
    s.HeloName = read("HeloName", QString());
    s.Mailbox = read("Mailbox", QString());
    s.Sender = read("Sender", s.Mailbox);
    s.User = read("User", QString());
    // Read without trimming, since blanks at either end can belong to a password.
    s.Password = config.ReadString(Section, QStringLiteral("Password"),
        registry.ReadString(Section, QStringLiteral("Password"), QString()));
    s.CAFile = read("CAFile", QString());
    return s;
}

bool TReportMailSettings::IsComplete() const
{
    static const QString hostChars = QStringLiteral("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789.-");
    if (Server.isEmpty() || Port <= 0 || Port > 65535)
        return false;
    // The server goes into the URL as it stands, so '/', ':' or '@', which would change how the
    // URL is split, are refused. That rules out IPv6 literals as well.
    for (QChar c : Server) {
        if (!hostChars.contains(c))
            return false;
    }
    return IsValidMailAddress(Mailbox) && IsValidMailAddress(Sender);
}

bool IsValidMailAddress(const QString& address)
{
    if (address.isEmpty() || address.size() > 254)
        return false;
    const qsizetype at = address.indexOf(u'@');
    // indexOf gives -1 without an '@' and 0 when nothing stands before it; a second '@' makes the
    // first and last positions differ.
    if (at <= 0 || at != address.lastIndexOf(u'@'))
        return false;
    const QString local = address.left(at);
    if (local.size() > 64 || local.startsWith(u'.') || local.endsWith(u'.') || local.contains(QStringLiteral("..")))
        return false;
    for (QChar c : local) {
        if (!localPartChar(c))
            return false;
    }
    return validDomain(address.mid(at + 1));
}

TReportMailResult SendReportMail(const TReportMailSettings& settings, const TReportMessage& message)
{
    TReportMailResult result;
    if (!settings.IsComplete()) {
        result.Error = QStringLiteral("The report mail settings are missing or invalid");
        return result;
    }
    if (!message.ReplyTo.isEmpty() && !IsValidMailAddress(message.ReplyTo)) {
        result.Error = QStringLiteral("Invalid reply address");
        return result;
    }
    std::unique_ptr<CURL, CurlDeleter> handle(initialiseCurl() ? curl->easy_init() : nullptr);
    if (!handle) {
        result.Error = QStringLiteral("The mail library could not start");
        return result;
    }
    CURL* c = handle.get();
    const QByteArray url = serverUrl(settings).toUtf8();
    const QByteArray from = ('<' + settings.Sender + '>').toUtf8();
    const QByteArray to = ('<' + settings.Mailbox + '>').toUtf8();
    curl->easy_setopt(c, CURLOPT_URL, url.constData());
    // easy_setopt is variadic and reads numeric options as long, so the casts and L suffixes here
    // and below are needed: an int would not be converted.
    curl->easy_setopt(c, CURLOPT_USE_SSL, long(CURLUSESSL_ALL));
    curl->easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
    curl->easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
    const QByteArray caFile = settings.CAFile.toLocal8Bit();
    if (!caFile.isEmpty())
        curl->easy_setopt(c, CURLOPT_CAINFO, caFile.constData());
    const QByteArray user = settings.User.toUtf8();
    const QByteArray password = settings.Password.toUtf8();
    if (!user.isEmpty()) {
        curl->easy_setopt(c, CURLOPT_USERNAME, user.constData());
        curl->easy_setopt(c, CURLOPT_PASSWORD, password.constData());
    }
    curl->easy_setopt(c, CURLOPT_MAIL_FROM, from.constData());
    // libcurl keeps only the pointer to this list, so it must live until the transfer is over; the
    // same holds for the headers below.
    std::unique_ptr<curl_slist, CurlDeleter> recipients(curl->slist_append(nullptr, to.constData()));
    curl->easy_setopt(c, CURLOPT_MAIL_RCPT, recipients.get());
    curl->easy_setopt(c, CURLOPT_CONNECTTIMEOUT, long(std::min(settings.TimeoutSeconds, 30)));
    // Together with the next option this ends a transfer that stays below one byte a second for
    // TimeoutSeconds. There is no limit on the total time, so large attachments may take longer.
    curl->easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl->easy_setopt(c, CURLOPT_LOW_SPEED_TIME, long(settings.TimeoutSeconds));
    // Keeps libcurl from using signals for its timeouts, which matters in a program with several
    // threads.
    curl->easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl->easy_setopt(c, CURLOPT_PROTOCOLS_STR, "smtp,smtps");

    QList<QByteArray> headerLines;
    headerLines << "Date: " + QDateTime::currentDateTime().toString(Qt::RFC2822Date).toLatin1();
    // The name stands inside a quoted string, which a quote or backslash would end or alter, so
    // both are removed.
    headerLines << "From: \"" + headerSafe(message.SenderName).remove(u'"').remove(u'\\').toUtf8() + "\" " + from;
    headerLines << "To: " + to;
    if (!message.ReplyTo.isEmpty())
        headerLines << ("Reply-To: <" + message.ReplyTo + '>').toUtf8();
    headerLines << "Subject: " + headerSafe(message.Subject).toUtf8();
    std::unique_ptr<curl_slist, CurlDeleter> headers;
    // release() gives up the list before reset() stores the returned head; otherwise reset() would
    // free the list just extended.
    for (const QByteArray& line : headerLines)
        headers.reset(curl->slist_append(headers.release(), line.constData()));
    // With a MIME body on an SMTP transfer, libcurl writes these lines as the headers of the mail
    // itself.
    curl->easy_setopt(c, CURLOPT_HTTPHEADER, headers.get());

    std::unique_ptr<curl_mime, CurlDeleter> mime(curl->mime_init(c));
    curl_mimepart* text = curl->mime_addpart(mime.get());
    const QByteArray body = crlf(message.Body).toUtf8();
    curl->mime_data(text, body.constData(), size_t(body.size()));
    curl->mime_type(text, "text/plain; charset=utf-8");
    curl->mime_encoder(text, "quoted-printable");
    for (const QString& path : message.Attachments) {
        curl_mimepart* part = curl->mime_addpart(mime.get());
        const QByteArray local = QFileInfo(path).absoluteFilePath().toLocal8Bit();
        const QByteArray name = headerSafe(QFileInfo(path).fileName()).toUtf8();
        // An unreadable file stops the report here, before anything is sent; the smart pointers
        // free what was built so far.
        if (curl->mime_filedata(part, local.constData()) != CURLE_OK) {
            result.Error = QStringLiteral("Cannot attach ") + path;
            return result;
        }
        // mime_filedata has already set a name taken from the path, so the cleaned one must be set
        // after it.
        curl->mime_filename(part, name.constData());
        curl->mime_type(part, "application/octet-stream");
        curl->mime_encoder(part, "base64");
    }
    curl->easy_setopt(c, CURLOPT_MIMEPOST, mime.get());

    char errorBuffer[CURL_ERROR_SIZE] = {};
    curl->easy_setopt(c, CURLOPT_ERRORBUFFER, errorBuffer);
    const CURLcode code = curl->easy_perform(c);
    if (code != CURLE_OK) {
        // libcurl does not fill the buffer for every error; when it is empty, the general text for
        // the code is used.
        result.Error = QString::fromUtf8(errorBuffer[0] ? errorBuffer : curl->easy_strerror(code));
        return result;
    }
    result.Sent = true;
    return result;
}

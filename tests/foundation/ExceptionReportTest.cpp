// The error report: which files it offers, Delete and Cancel, and sending
// through a local SMTP server that the test starts: the message as it
// arrives, TLS required, and what happens to the files on success and
// failure.
#include "FoundationFixture.h"
#include "PrintQt.h"
#include "SmtpTestServer.h"
#include "foundation/Configuration.h"
#include "foundation/ExceptionReportForm.h"
#include "foundation/MessageCode.h"
#include "foundation/ReportMail.h"
#include "platform/IniFile.h"
#include "platform/RegistryIniFile.h"
#include "support/WithoutLibrary.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSslSocket>
#include <QTest>

namespace {

// A received mail cut into its headers, text and attachments.
struct Mail {
    QByteArray headers;
    QString text;
    // Keyed by the file name in Content-Disposition, with the content already decoded from base64.
    std::map<QString, QByteArray> attachments;

    QString header(const QByteArray& name) const { return headerIn(headers, name); }

    // Joins folded lines first, so a boundary on a continuation line is found as part of its
    // Content-Type header. Names match in any case and the first match wins. A missing header and
    // an empty one both give an empty string.
    static QString headerIn(const QByteArray& block, const QByteArray& name)
    {
        QByteArray unfolded = block;
        unfolded.replace("\r\n ", " ").replace("\r\n\t", " ");
        for (const QByteArray& line : unfolded.split('\n')) {
            const QByteArray l = line.trimmed();
            // The colon belongs to the comparison. Without it "To" would match any header that
            // merely begins with those letters.
            if (l.toLower().startsWith(name.toLower() + ':'))
                return QString::fromUtf8(l.mid(name.size() + 1).trimmed());
        }
        return QString();
    }

    // Decodes quoted-printable text: "=3D" becomes "=", and "=" at the end of a line joins it to
    // the next. An "=" with fewer than two bytes after it is copied as it stands.
    static QByteArray quotedPrintable(const QByteArray& in)
    {
        QByteArray out;
        for (qsizetype i = 0; i < in.size(); ++i) {
            // The soft line break has to be tested before the hex form. Otherwise its CR LF would
            // be read as a hex number, which fails and yields a zero byte.
            if (in[i] == '=' && i + 2 < in.size() && in[i + 1] == '\r' && in[i + 2] == '\n') {
                i += 2;
            } else if (in[i] == '=' && i + 2 < in.size()) {
                out += char(in.mid(i + 1, 2).toInt(nullptr, 16));
                i += 2;
            } else {
                out += in[i];
            }
        }
        return out;
    }

    // Splits the mail at its first blank line, then walks from one boundary marker to the next
    // until the closing one, which ends in two dashes. It expects a multipart mail whose boundary
    // is the last parameter of Content-Type, because everything after "boundary=" is taken as the
    // boundary.
    static Mail parse(const QByteArray& data)
    {
        Mail mail;
        const qsizetype split = data.indexOf("\r\n\r\n");
        mail.headers = data.left(split);
        const QString type = mail.header("Content-Type");
        const qsizetype b = type.indexOf("boundary=");
        QByteArray boundary = type.mid(b + 9).toLatin1();
        boundary.replace("\"", "");
        const QByteArray body = data.mid(split + 4);
        const QByteArray marker = "--" + boundary;
        qsizetype at = body.indexOf(marker);
        while (at >= 0) {
            const qsizetype start = at + marker.size();
            if (body.mid(start, 2) == "--")
                break;
            const qsizetype next = body.indexOf(marker, start);
            // With start at 10 and next at 50 this takes 36 bytes, 12 to 47: the CRLF after the
            // marker and the one before the next marker are left out.
            const QByteArray part = body.mid(start + 2, next - start - 2 - 2);  // drop CRLFs around
            const qsizetype headEnd = part.indexOf("\r\n\r\n");
            const QByteArray head = part.left(headEnd);
            const QByteArray content = part.mid(headEnd + 4);
            const QString disposition = headerIn(head, "Content-Disposition");
            if (disposition.startsWith("attachment")) {
                QString name = disposition.mid(disposition.indexOf("filename=") + 9);
                name.remove('"');
                // The base64 text is broken into lines. fromBase64 skips characters outside its
                // alphabet by default, so the line breaks do no harm.
                mail.attachments[name] = QByteArray::fromBase64(content);
            } else {
                // A part that is not an attachment counts as the text, and a later one would
                // replace an earlier one.
                mail.text = QString::fromUtf8(quotedPrintable(content));
            }
            at = next;
        }
        return mail;
    }
};

struct ExceptionReportTest : FoundationFixture {
    void SetUp() override
    {
        FoundationFixture::SetUp();
        // The wording the tests expect comes from here: 9 is the message for a failed send, 11 the
        // one for a bad address, 12 the label above the file list and 13 the hint when no mail
        // server is set.
        writeText(resources() + "/Bin/English.duv",
            "[ExceptionReport]\nLength=14\n0=Report\n9=Cannot send\n11=Bad address\n12=Files:\n13=No mail server\n");
        InitProgramPaths();
        LoadConfiguration();
        // Messages are recorded and answered with OK, so no dialog waits for a user.
        previous = SetMessageDialogHandler([this](const TMessageRequest& r) {
            shown.push_back(r.Text);
            return mrOk;
        });
        folder = UserFolder + "/Exception";
        QDir().mkpath(folder + "/Cancel");
        writeText(folder + "/a.log", "log of a\r\n");
        // The length is given because the data starts with a zero byte. It counts nine characters
        // and the literal's closing zero. The literal is split after \x01 because the d and e of
        // "design" would otherwise be read as further hex digits.
        writeText(folder + "/b.vaz", QByteArray("\x00\x01" "design\xff", 10));
        // This extension is not a report type, so the file must survive sending, deleting and
        // cancelling. The file in Cancel stands for a report that was put aside earlier.
        writeText(folder + "/c.bmp", "not a report");
        writeText(folder + "/Cancel/d.log", "cancelled before");
    }
    void TearDown() override
    {
        // The handler captures this fixture, so it must be gone before the fixture is destroyed.
        SetMessageDialogHandler(previous);
        FoundationFixture::TearDown();
    }

    // Points the report mail at a server on this machine. An empty caFile leaves the test
    // certificate untrusted, so a TLS connection to the test server is refused.
    void configureMail(quint16 port, const QString& caFile)
    {
        platform::TIniFile config(ConfigurationFileName());
        config.WriteString("ErrorReport", "Server", "127.0.0.1");
        config.WriteInteger("ErrorReport", "Port", port);
        config.WriteString("ErrorReport", "HeloName", "lumora-test");
        config.WriteString("ErrorReport", "Mailbox", "reports@lumora.example");
        config.WriteString("ErrorReport", "Sender", "reporter@lumora.example");
        config.WriteString("ErrorReport", "User", "reporter");
        config.WriteString("ErrorReport", "Password", "s3cret");
        config.WriteString("ErrorReport", "CAFile", caFile);
        ASSERT_TRUE(config.UpdateFile());
    }
    // The form with the network check answering yes.
    std::unique_ptr<TExceptionReportForm> makeForm()
    {
        auto form = std::make_unique<TExceptionReportForm>();
        form->NetworkAlive = [] { return true; };
        return form;
    }
    // Lists the files directly in the folder, not those in Cancel, and sorts them so that the
    // order on disk does not matter.
    QStringList reportNames() const
    {
        QStringList names = QDir(folder).entryList(QDir::Files);
        names.sort();
        return names;
    }
    // Fills in certificate and key. It gives false when TLS or the tool that makes the certificate
    // is not available, and the tests that need it are then skipped.
    bool makeCertificate()
    {
        if (!QSslSocket::supportsSsl())
            return false;
        return MakeTestCertificate(scratch.path(), certificate, key);
    }

    QString folder;
    QString certificate, key;
    std::vector<QString> shown;
    TMessageDialogHandler previous;
};

TEST_F(ExceptionReportTest, CollectsReportFilesOfTheFolderOnly)
{
    writeText(folder + "/UPPER.LOG", "x");
    writeText(folder + "/d.TFC", "x");
    writeText(folder + "/noext", "x");
    // A folder whose name ends like a report must not be offered.
    QDir().mkpath(folder + "/dir.log");
    auto form = makeForm();
    QStringList names;
    for (const QString& path : form->ReportFiles) {
        EXPECT_EQ(QFileInfo(path).absolutePath(), folder);
        names << QFileInfo(path).fileName();
    }
    // The sort goes by character code, which puts upper case first, hence UPPER.LOG before a.log.
    names.sort();
    EXPECT_EQ(names, QStringList({"UPPER.LOG", "a.log", "b.vaz", "d.TFC"}));
    // The user sees the same list.
    ASSERT_EQ(form->lstReportFiles->count(), 4);
    EXPECT_EQ(form->rzlbFiles->text(), "Files:");

    // Collecting again replaces the list: a missing folder leaves it empty instead of keeping the
    // four earlier entries.
    form->CollectReportFiles(folder + "/missing", form->Extensions);
    EXPECT_TRUE(form->ReportFiles.isEmpty());

    // Only the last extension counts, in any case, and it needs its dot: "log" does not match,
    // while ".log" does with nothing before the dot.
    const struct {
        const char* name;
        bool matches;
    } cases[] = {{"x.log", true}, {"x.LoG", true}, {"x.vaz", true}, {"x.tfc", true}, {"x.bmp", false},
        {"log", false}, {"x.log.bak", false}, {".log", true}};
    for (const auto& c : cases)
        EXPECT_EQ(TExceptionReportForm::MatchesExtension(c.name, form->Extensions), c.matches) << c.name;
}

TEST_F(ExceptionReportTest, DeleteRemovesTheReportAndTheTickStopsFutureOffers)
{
    auto form = makeForm();
    form->rzchkbxErrorReport->setChecked(true);
    QTest::mouseClick(form->rzbitbtnDelete, Qt::LeftButton);
    EXPECT_EQ(reportNames(), QStringList{"c.bmp"});
    EXPECT_TRUE(QFile::exists(folder + "/Cancel/d.log"));
    EXPECT_EQ(form->result(), QDialog::Accepted);
    const platform::TIniFile config(ConfigurationFileName());
    // The default passed here is "true", so reading "false" proves that the key was written.
    EXPECT_EQ(config.ReadString("Common", "ErrorReport", "true"), "false");
}

TEST_F(ExceptionReportTest, CancelMovesTheReportAsideWithoutReplacing)
{
    // This name is already taken in Cancel. The newer file has to stay where it is, and the one
    // put aside earlier must keep its content.
    writeText(folder + "/d.log", "newer d");
    auto form = makeForm();
    QTest::mouseClick(form->rzbitbtnCancel, Qt::LeftButton);
    EXPECT_EQ(reportNames(), QStringList({"c.bmp", "d.log"}));
    QStringList moved = QDir(folder + "/Cancel").entryList(QDir::Files);
    moved.sort();
    EXPECT_EQ(moved, QStringList({"a.log", "b.vaz", "d.log"}));
    QFile old(folder + "/Cancel/d.log");
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), "cancelled before");
    // Without the tick the offer stays on.
    EXPECT_FALSE(platform::TIniFile(ConfigurationFileName()).ValueExists("Common", "ErrorReport"));
}

TEST_F(ExceptionReportTest, CancelMakesTheCancelFolder)
{
    // SetUp creates this folder, so it is removed to make the form create it.
    QDir(folder + "/Cancel").removeRecursively();
    auto form = makeForm();
    form->rzbitbtnCancelClick();
    EXPECT_TRUE(QFile::exists(folder + "/Cancel/a.log"));
    EXPECT_TRUE(QFile::exists(folder + "/Cancel/b.vaz"));
}

TEST_F(ExceptionReportTest, SendsThroughTlsAndDeletesTheSentFiles)
{
    if (!makeCertificate())
        GTEST_SKIP() << "no TLS support or openssl tool to make a test certificate";
    SmtpTestServer server({certificate, key});
    ASSERT_NE(server.port(), 0);
    // The server's own certificate is also given as the trusted one, which lets the client's check
    // succeed.
    configureMail(server.port(), certificate);
    auto form = makeForm();
    form->edPosition->setText("Haldmere School");
    form->edPart->setText("Print design");
    // The spaces around the address must not reach the Reply-To header.
    form->edEmail->setText(" designer@example.com ");
    form->memoWork->setPlainText("Fill\nStipple");
    const QByteArray design = QByteArray("\x00\x01" "design\xff", 10);
    QTest::mouseClick(form->rzbitbtnSendMail, Qt::LeftButton);

    EXPECT_TRUE(shown.empty()) << (shown.empty() ? "" : shown[0].toStdString());
    const SmtpLog log = server.log();
    EXPECT_TRUE(log.tls);
    EXPECT_EQ(log.ehlo.value(0), "lumora-test");
    EXPECT_EQ(log.mailFrom, "<reporter@lumora.example>");
    EXPECT_EQ(log.recipients, QStringList{"<reports@lumora.example>"});
    // The log-on is a zero byte, the user, another zero byte and the password: 1 + 8 + 1 + 6 = 16
    // bytes. The length is given because a plain string would end at the first zero.
    EXPECT_EQ(log.auth, QByteArray("\0reporter\0s3cret", 16));

    const Mail mail = Mail::parse(log.data);
    // The subject, the sender's display name and the text all use the name of the running
    // executable followed by the program version.
    const QString program = QFileInfo(QCoreApplication::applicationFilePath()).fileName() + " 11.0";
    EXPECT_EQ(mail.header("Subject"), "[EXCEPTION] " + program);
    // The mail comes from the configured sender. The address the user typed appears only in
    // Reply-To.
    EXPECT_EQ(mail.header("From"), "\"" + program + " User\" <reporter@lumora.example>");
    EXPECT_EQ(mail.header("To"), "<reports@lumora.example>");
    EXPECT_EQ(mail.header("Reply-To"), "<designer@example.com>");
    EXPECT_TRUE(mail.header("Content-Type").startsWith("multipart/mixed")) << mail.header("Content-Type").toStdString();
    // Each filled field gives one labelled line, and the line break typed in the work box is sent
    // as CRLF.
    EXPECT_EQ(mail.text,
        "[Exception]\r\n" + program +
            " User\r\n\r\nCompany(School) name : Haldmere School\r\nDivision(major) : Print design\r\nWork : "
            "Fill\r\nStipple");
    ASSERT_EQ(mail.attachments.size(), 2u);
    EXPECT_EQ(mail.attachments.at("a.log"), "log of a\r\n");
    EXPECT_EQ(mail.attachments.at("b.vaz"), design);

    EXPECT_EQ(reportNames(), QStringList{"c.bmp"});
    EXPECT_TRUE(QFile::exists(folder + "/Cancel/d.log"));
    EXPECT_EQ(form->result(), QDialog::Accepted);
}

TEST_F(ExceptionReportTest, EmptyFieldsLeaveTheirLinesOutAndNoReplyTo)
{
    if (!makeCertificate())
        GTEST_SKIP() << "no TLS support or openssl tool to make a test certificate";
    SmtpTestServer server({certificate, key});
    configureMail(server.port(), certificate);
    auto form = makeForm();
    form->rzbitbtnSendMailClick();
    const Mail mail = Mail::parse(server.log().data);
    const QString program = QFileInfo(QCoreApplication::applicationFilePath()).fileName() + " 11.0";
    // With all fields empty the text ends after the User line, without the blank line that
    // otherwise comes before the fields.
    EXPECT_EQ(mail.text, "[Exception]\r\n" + program + " User\r\n");
    EXPECT_EQ(mail.header("Reply-To"), "");
    EXPECT_EQ(mail.header("From"), "\"" + program + " User\" <reporter@lumora.example>");
}

// A Qt message handler is a plain function pointer and cannot capture anything, so the warnings
// are gathered in a static list. It outlives a test and has to be cleared before use.
QStringList& warnings()
{
    static QStringList list;
    return list;
}

void collectWarning(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    if (type == QtWarningMsg)
        warnings() << message;
}

TEST_F(ExceptionReportTest, WithoutMailSettingsSendIsOffAndSaysWhy)
{
    {
        auto form = makeForm();
        EXPECT_FALSE(form->rzbitbtnSendMail->isEnabled());
        EXPECT_EQ(form->rzbitbtnSendMail->toolTip(), "No mail server");
        // The form is never shown, so isVisible would be false in any case. isVisibleTo tells
        // whether the label would appear together with the form.
        EXPECT_TRUE(form->lbMailSettings->isVisibleTo(form.get()));
        EXPECT_EQ(form->lbMailSettings->text(), "No mail server");
        // Delete and Do Not Send stay.
        EXPECT_TRUE(form->rzbitbtnDelete->isEnabled());
        EXPECT_TRUE(form->rzbitbtnCancel->isEnabled());
    }
    configureMail(2525, QString());
    // A new form is made after the settings are written. An empty CAFile does not keep the send
    // button off.
    auto form = makeForm();
    EXPECT_TRUE(form->rzbitbtnSendMail->isEnabled());
    EXPECT_FALSE(form->lbMailSettings->isVisibleTo(form.get()));
}

struct FailureCase {
    const char* what;
    bool startTls;  // the server offers STARTTLS
    bool trustServer;  // the test certificate is configured as trusted
    bool rejectRecipient;
    bool serverRunning;
    bool configured;
};

// GoogleTest finds this function through the namespace of FailureCase and prints the description
// instead of the raw bytes of the struct.
void PrintTo(const FailureCase& c, std::ostream* out) { *out << c.what; }

class ReportSendFailures : public ExceptionReportTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(ReportSendFailures, KeepTheFilesAndSayTheReportCannotBeSent)
{
    const FailureCase& c = GetParam();
    if (!makeCertificate())
        GTEST_SKIP() << "no TLS support or openssl tool to make a test certificate";
    SmtpOptions options;
    // A server without a certificate does not offer STARTTLS.
    if (c.startTls)
        options = {certificate, key};
    // This has to follow the assignment above, which replaces the whole struct and would reset the
    // flag.
    options.rejectRecipients = c.rejectRecipient;
    auto server = std::make_unique<SmtpTestServer>(options);
    // The port is read before the server may be stopped, so the "nothing listening" case still has
    // a real port number to try.
    const quint16 port = server->port();
    if (!c.serverRunning)
        server.reset();
    if (c.configured)
        configureMail(port, c.trustServer ? certificate : QString());
    auto form = makeForm();
    form->edEmail->setText("designer@example.com");
    warnings().clear();
    // The handler is replaced only for the duration of the send and put back before the checks, so
    // only warnings from sending are counted.
    const QtMessageHandler previousHandler = qInstallMessageHandler(collectWarning);
    form->rzbitbtnSendMailClick();
    qInstallMessageHandler(previousHandler);
    EXPECT_EQ(shown, std::vector<QString>{"Cannot send"});
    EXPECT_EQ(reportNames(), QStringList({"a.log", "b.vaz", "c.bmp"}));
    EXPECT_EQ(form->result(), QDialog::Rejected);
    // Why it failed is in the program's log, without the log-on.
    ASSERT_EQ(warnings().size(), 1);
    EXPECT_TRUE(warnings()[0].startsWith("Error report not sent: ")) << warnings()[0].toStdString();
    // The text must be longer than the fixed prefix, which means that a reason follows it.
    EXPECT_GT(warnings()[0].size(), QString("Error report not sent: ").size());
    EXPECT_FALSE(warnings()[0].contains("s3cret"));
    // There is no server to ask in the "nothing listening" case.
    if (server) {
        const SmtpLog log = server->log();
        EXPECT_TRUE(log.data.isEmpty());
        // When TLS and the certificate are both in order, as with the refused recipient, the
        // log-on and the sender may already have been sent. Only the mail itself must then be
        // absent.
        if (!c.startTls || !c.trustServer) {
            // Nothing of the mail crossed an unprotected or unchecked link.
            EXPECT_TRUE(log.mailFrom.isEmpty());
            EXPECT_TRUE(log.auth.isEmpty());
        }
    }
}

// The flags follow the order of the struct. A send that works would be true, true, false, true,
// true, and each row changes exactly one of them, so each failure has a single cause.
const FailureCase failureCases[] = {
    {"server without STARTTLS", false, true, false, true, true},
    {"certificate not trusted", true, false, false, true, true},
    {"recipient refused", true, true, true, true, true},
    {"nothing listening", true, true, false, false, true},
    {"no mail settings", true, true, false, true, false},
};

INSTANTIATE_TEST_SUITE_P(Table, ReportSendFailures, ::testing::ValuesIn(failureCases));

TEST_F(ExceptionReportTest, NoNetworkSaysSoAndTouchesNothing)
{
    SmtpTestServer server({});
    configureMail(server.port(), QString());
    auto form = makeForm();
    // The mail settings are complete, so only this answer can stop the report. Having no
    // connections shows that the server was not even tried.
    form->NetworkAlive = [] { return false; };
    form->rzbitbtnSendMailClick();
    EXPECT_EQ(shown, std::vector<QString>{"Cannot send"});
    EXPECT_EQ(server.log().connections, 0);
    EXPECT_EQ(reportNames(), QStringList({"a.log", "b.vaz", "c.bmp"}));
}

// libcurl is opened when the first report goes out. Without it the program
// still starts, nothing is sent or lost, and the user is told the report
// cannot be sent.
TEST_F(ExceptionReportTest, WithoutTheMailLibraryTheReportIsKept)
{
    // The first run only starts this same test again in a child process that cannot load libcurl.
    // The child passes this check and runs the rest.
    if (!lumora::test::InChildWithoutLibrary()) {
        lumora::test::RunCurrentTestWithoutLibrary(LUMORA_CURL_LIBRARY);
        return;
    }
    SmtpTestServer server({});
    configureMail(server.port(), QString());
    const TReportMailSettings settings = TReportMailSettings::Read();
    // Complete settings make sure that the failure below comes from the library and not from a
    // missing server or mailbox.
    ASSERT_TRUE(settings.IsComplete());
    // The second attempt must fail in the same way, so a failed start of the library may not be
    // remembered as a good one.
    for (int attempt = 0; attempt < 2; ++attempt) {
        const TReportMailResult result = SendReportMail(settings, TReportMessage { "User", "", "Subject", "Text", {} });
        EXPECT_FALSE(result.Sent);
        EXPECT_EQ(result.Error, "The mail library could not start");
    }
    auto form = makeForm();
    form->rzbitbtnSendMailClick();
    EXPECT_EQ(shown, std::vector<QString>{"Cannot send"});
    EXPECT_EQ(reportNames(), QStringList({"a.log", "b.vaz", "c.bmp"}));
    EXPECT_EQ(server.log().connections, 0);
}

TEST_F(ExceptionReportTest, TypedAddressMustBeOnePlainAddress)
{
    // A line break in the address would start a new header line in the mail, and a comma would add
    // a second recipient. The domain needs a dot, and neither the local part may begin with a dot
    // nor the domain with a hyphen.
    const struct {
        const char* address;
        bool valid;
    } cases[] = {
        {"designer@example.com", true},
        {"first.last+tag@mail.example.co", true},
        {"designer@example.com\r\nBcc: all@example.com", false},
        {"designer@example.com\nX: y", false},
        {"a@example.com, b@example.com", false},
        {"Designer <designer@example.com>", false},
        {"<designer@example.com>", false},
        {"de signer@example.com", false},
        {"designer@@example.com", false},
        {"designer@example", false},
        {".designer@example.com", false},
        {"designer@-example.com", false},
        {"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsValidMailAddress(c.address), c.valid) << c.address;

    SmtpTestServer server({});
    configureMail(server.port(), QString());
    auto form = makeForm();
    form->edEmail->setText("designer@example.com\r\nBcc: all@example.com");
    form->rzbitbtnSendMailClick();
    EXPECT_EQ(shown, std::vector<QString>{"Bad address"});
    EXPECT_EQ(server.log().connections, 0);
    EXPECT_EQ(reportNames(), QStringList({"a.log", "b.vaz", "c.bmp"}));
    EXPECT_EQ(form->result(), 0);  // still open for the user to mend the address
}

TEST_F(ExceptionReportTest, OfferedAtShutdownOnlyWithLogsNetworkAndConsent)
{
    const auto online = [] { return true; };
    // No ErrorReport key has been written yet, and a missing key counts as consent.
    EXPECT_TRUE(TExceptionReportForm::ShouldOfferReport(online));
    EXPECT_FALSE(TExceptionReportForm::ShouldOfferReport([] { return false; }));
    platform::TIniFile config(ConfigurationFileName());
    // The value is compared without regard to case.
    config.WriteString("Common", "ErrorReport", "TRUE");
    ASSERT_TRUE(config.UpdateFile());
    EXPECT_TRUE(TExceptionReportForm::ShouldOfferReport(online));
    config.WriteString("Common", "ErrorReport", "false");
    ASSERT_TRUE(config.UpdateFile());
    EXPECT_FALSE(TExceptionReportForm::ShouldOfferReport(online));
    config.WriteString("Common", "ErrorReport", "true");
    ASSERT_TRUE(config.UpdateFile());
    // Designs alone, or logs only in "Cancel", are no reason to ask.
    QFile::remove(folder + "/a.log");
    // Only b.vaz and c.bmp are left in the folder now. The next check removes the folder itself,
    // which must also give a plain no.
    EXPECT_FALSE(TExceptionReportForm::ShouldOfferReport(online));
    QDir(folder).removeRecursively();
    EXPECT_FALSE(TExceptionReportForm::ShouldOfferReport(online));
}

TEST_F(ExceptionReportTest, MailSettingsComeFromConfigurationThenRegistry)
{
    TReportMailSettings none = TReportMailSettings::Read();
    EXPECT_FALSE(none.IsComplete());
    {
        platform::TRegistryIniFile registry(RegistryRoot);
        registry.WriteString("ErrorReport", "Server", "smtp.registry.example");
        registry.WriteString("ErrorReport", "Mailbox", "reports@registry.example");
        registry.WriteString("ErrorReport", "Port", "2525");
        ASSERT_TRUE(registry.UpdateFile());
    }
    platform::TIniFile config(ConfigurationFileName());
    config.WriteString("ErrorReport", "Server", "smtp.config.example");
    ASSERT_TRUE(config.UpdateFile());
    const TReportMailSettings s = TReportMailSettings::Read();
    // Each key is looked up by itself: Server comes from Configuration.ini, while Port and Mailbox
    // still come from the registry although that file exists. The language and similar settings
    // behave differently, because there the registry is ignored once Configuration.ini is present.
    EXPECT_EQ(s.Server, "smtp.config.example");
    EXPECT_EQ(s.Port, 2525);
    EXPECT_EQ(s.Mailbox, "reports@registry.example");
    // No sender is configured in either place, so the mailbox address is used as the sender too.
    EXPECT_EQ(s.Sender, "reports@registry.example");
    EXPECT_TRUE(s.IsComplete());
    TReportMailSettings bad = s;
    // Being complete also means being well formed: a server name with a path, or a mailbox with a
    // line break that would end the SMTP command early, is refused.
    bad.Server = "smtp.example.com/evil";
    EXPECT_FALSE(bad.IsComplete());
    bad = s;
    bad.Mailbox = "a@b.example\r\nRCPT TO:<x@y.example>";
    EXPECT_FALSE(bad.IsComplete());
}

} // namespace

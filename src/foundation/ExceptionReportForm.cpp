/*
 * Lets the user send, delete or set aside the files gathered in the report folder.
 * ShouldOfferReport decides beforehand, without a form, whether there is anything to ask. The
 * constructor then builds the controls, fills in their texts and collects ReportFiles, the list
 * that the three button handlers work from. The handlers look again at which of those files still
 * exist, act on them and end in done, which stores the user's wish for no more reports before the
 * dialog closes.
 */
#include "foundation/ExceptionReportForm.h"

#include "foundation/Configuration.h"
#include "foundation/ErrorLog.h"
#include "foundation/MessageCode.h"
#include "foundation/ProgramFont.h"
#include "foundation/ReportMail.h"
#include "platform/IniFile.h"
#include "platform/NetworkAlive.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>

TExceptionReportForm* ExceptionReportForm = nullptr;

namespace {

// Makes a control as a child of the parent, which therefore owns and deletes it, and gives it an
// object name so that it can be found by that name.
template <typename T>
T* named(QWidget* parent, const char* name)
{
    auto* control = new T(parent);
    control->setObjectName(QString::fromLatin1(name));
    return control;
}

} // namespace

// The order matters: the texts must be loaded and the controls built before SetTexts, and
// FormCreate needs both because it fills the list and may show the text about missing mail
// settings.
TExceptionReportForm::TExceptionReportForm(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("ExceptionReportForm"));
    texts_.LoadStrings(BinFolder, LanguageName, QStringLiteral("ExceptionReport"));
    BuildControls();
    SetTexts();
    for (QWidget* w : std::initializer_list<QWidget*>{edPosition, edPart, edEmail, memoWork})
        ApplyProgramFont(w);
    NetworkAlive = platform::IsNetworkAlive;
    FormCreate();
}

TExceptionReportForm::~TExceptionReportForm()
{
    // The global is cleared only if it points at this form, so destroying another instance leaves
    // the shown one registered.
    if (ExceptionReportForm == this)
        ExceptionReportForm = nullptr;
}

void TExceptionReportForm::BuildControls()
{
    imgErrorReport = named<QLabel>(this, "imgErrorReport");
    rzlbNotice = named<QLabel>(this, "rzlbNotice");
    rzlbNotice->setWordWrap(true);
    rzlbPosition = named<QLabel>(this, "rzlbPosition");
    rzlbPart = named<QLabel>(this, "rzlbPart");
    rzlbEmail = named<QLabel>(this, "rzlbEmail");
    rzlbWork = named<QLabel>(this, "rzlbWork");
    rzlbFiles = named<QLabel>(this, "rzlbFiles");
    lbMailSettings = named<QLabel>(this, "lbMailSettings");
    lbMailSettings->setWordWrap(true);
    // Hidden until FormCreate finds the mail settings incomplete; a hidden widget takes no room in
    // the grid.
    lbMailSettings->hide();
    edPosition = named<QLineEdit>(this, "edPosition");
    edPart = named<QLineEdit>(this, "edPart");
    edEmail = named<QLineEdit>(this, "edEmail");
    memoWork = named<QPlainTextEdit>(this, "memoWork");
    lstReportFiles = named<QListWidget>(this, "lstReportFiles");
    rzbitbtnSendMail = named<QPushButton>(this, "rzbitbtnSendMail");
    rzbitbtnDelete = named<QPushButton>(this, "rzbitbtnDelete");
    rzbitbtnCancel = named<QPushButton>(this, "rzbitbtnCancel");
    rzchkbxErrorReport = named<QCheckBox>(this, "rzchkbxErrorReport");

    auto* grid = new QGridLayout(this);
    grid->addWidget(imgErrorReport, 0, 0);
    grid->addWidget(rzlbNotice, 0, 1);
    grid->addWidget(rzlbPosition, 1, 0);
    grid->addWidget(edPosition, 1, 1);
    grid->addWidget(rzlbPart, 2, 0);
    grid->addWidget(edPart, 2, 1);
    grid->addWidget(rzlbEmail, 3, 0);
    grid->addWidget(edEmail, 3, 1);
    grid->addWidget(rzlbWork, 4, 0, 1, 2);
    grid->addWidget(memoWork, 5, 0, 1, 2);
    grid->addWidget(rzlbFiles, 6, 0, 1, 2);
    grid->addWidget(lstReportFiles, 7, 0, 1, 2);
    grid->addWidget(rzchkbxErrorReport, 8, 0, 1, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(rzbitbtnSendMail);
    buttons->addWidget(rzbitbtnDelete);
    buttons->addWidget(rzbitbtnCancel);
    grid->addLayout(buttons, 9, 0, 1, 2);
    grid->addWidget(lbMailSettings, 10, 0, 1, 2);
    resize(520, 480);

    connect(rzbitbtnSendMail, &QPushButton::clicked, this, &TExceptionReportForm::rzbitbtnSendMailClick);
    connect(rzbitbtnDelete, &QPushButton::clicked, this, &TExceptionReportForm::rzbitbtnDeleteClick);
    connect(rzbitbtnCancel, &QPushButton::clicked, this, &TExceptionReportForm::rzbitbtnCancelClick);
}

void TExceptionReportForm::SetTexts()
{
    setWindowTitle(texts_.GetString(rtCaption));
    rzlbNotice->setText(texts_.GetString(rtNotice));
    rzlbPosition->setText(texts_.GetString(rtPosition));
    rzlbPart->setText(texts_.GetString(rtPart));
    rzlbEmail->setText(texts_.GetString(rtEmail));
    rzlbWork->setText(texts_.GetString(rtWork));
    rzlbFiles->setText(texts_.GetString(rtFiles));
    rzbitbtnSendMail->setText(texts_.GetString(rtSend));
    rzbitbtnDelete->setText(texts_.GetString(rtDelete));
    rzbitbtnCancel->setText(texts_.GetString(rtCancel));
    rzchkbxErrorReport->setText(texts_.GetString(rtNoMoreReports));
}

void TExceptionReportForm::FormCreate()
{
    // The entries carry their leading dot, as MatchesExtension compares them with the dot
    // included.
    Extensions = {QStringLiteral(".vaz"), QStringLiteral(".tfc"), QStringLiteral(".log")};
    const QString picture = InstallFolder + QStringLiteral("/Bin/error_report.bmp");
    if (QFileInfo(picture).isFile())
        imgErrorReport->setPixmap(QPixmap(picture));
    // The user sees what would be sent before anything leaves the machine.
    CollectReportFiles(ReportFolder(), Extensions);
    ShowFileList();
    // Without the mail settings a send can only fail: Send is off and says why.
    if (!TReportMailSettings::Read().IsComplete()) {
        rzbitbtnSendMail->setEnabled(false);
        rzbitbtnSendMail->setToolTip(texts_.GetString(rtNoMailSettings));
        lbMailSettings->setText(texts_.GetString(rtNoMailSettings));
        lbMailSettings->show();
    }
}

// The tests run in order and stop at the first failure, so the network is asked only when reports
// are wanted and a log exists. A folder holding only a ".vaz" file gives no offer, although the
// form would list that file. An empty networkAlive counts as a reachable network.
bool TExceptionReportForm::ShouldOfferReport(const std::function<bool()>& networkAlive)
{
    const platform::TIniFile config(ConfigurationFileName());
    if (config.ReadString(QStringLiteral("Common"), QStringLiteral("ErrorReport"), QStringLiteral("true")).toLower() !=
        QStringLiteral("true"))
        return false;
    const QDir folder(ReportFolder());
    if (!folder.exists() || folder.entryList({QStringLiteral("*.log")}, QDir::Files | QDir::Hidden).isEmpty())
        return false;
    return !networkAlive || networkAlive();
}

QString TExceptionReportForm::ReportFolder() { return ErrorLogFolder(); }

// Lies inside the report folder, but neither CollectReportFiles nor ShouldOfferReport looks into
// sub-folders, so files moved here are not listed or offered again.
QString TExceptionReportForm::CancelFolder() { return ReportFolder() + QStringLiteral("/Cancel"); }

QString TExceptionReportForm::ProgramTitle()
{
    return QFileInfo(QCoreApplication::applicationFilePath()).fileName() + u' ' + ProgramVersion;
}

// Each optional line brings its own break in front. The program line already ends with one, so a
// blank line comes before the first field given: with only part = "Design", the text after " User"
// is CR LF CR LF "Division(major) : Design". With all three empty, the body ends after the program
// line's break.
QString TExceptionReportForm::MailBody(const QString& position, const QString& part, const QString& work)
{
    const QString lineBreak = QStringLiteral("\r\n");
    QString body = QStringLiteral("[Exception]") + lineBreak + ProgramTitle() + QStringLiteral(" User") + lineBreak;
    if (!position.isEmpty())
        body += lineBreak + QStringLiteral("Company(School) name : ") + position;
    if (!part.isEmpty())
        body += lineBreak + QStringLiteral("Division(major) : ") + part;
    if (!work.isEmpty())
        body += lineBreak + QStringLiteral("Work : ") + work;
    return body;
}

bool TExceptionReportForm::MatchesExtension(const QString& fileName, const QStringList& extensions)
{
    // Only the part after the last dot counts: "plan.vaz.log" is tested as ".log", and "PLAN.VAZ"
    // matches ".vaz". A name without a dot, or ending in one, has no suffix and never matches.
    const QString suffix = QFileInfo(fileName).suffix();
    if (suffix.isEmpty())
        return false;
    const QString extension = u'.' + suffix;
    for (const QString& e : extensions) {
        if (extension.compare(e, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

void TExceptionReportForm::CollectReportFiles(const QString& folder, const QStringList& extensions)
{
    // The old list goes first, so a missing folder leaves ReportFiles empty rather than stale.
    ReportFiles.clear();
    const QDir dir(folder);
    if (!dir.exists())
        return;
    // Hidden and system files are asked for explicitly, as QDir would otherwise leave them out and
    // the user would not see them listed.
    const QFileInfoList entries = dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::System, QDir::Unsorted);
    for (const QFileInfo& info : entries) {
        if (info.isFile() && MatchesExtension(info.fileName(), extensions))
            ReportFiles << folder + u'/' + info.fileName();
    }
}

void TExceptionReportForm::ShowFileList()
{
    lstReportFiles->clear();
    for (const QString& path : ReportFiles)
        lstReportFiles->addItem(QFileInfo(path).fileName());
}

// Files may vanish between the listing and the click, so each handler takes its files from here
// and not straight from ReportFiles. Files that appeared after the listing are not picked up.
QStringList TExceptionReportForm::ExistingReportFiles() const
{
    QStringList files;
    for (const QString& path : ReportFiles) {
        if (QFileInfo(path).isFile())
            files << path;
    }
    return files;
}

// The kind must hold a TMsgDlgType value; it is cast without a check. The caption is the form's
// own, so SetTexts must have run.
void TExceptionReportForm::ShowNotice(TReportText item, int kind)
{
    TMessageRequest request;
    request.Kind = TMsgDlgType(kind);
    request.Caption = windowTitle();
    request.Text = texts_.GetString(item);
    request.Buttons = mbOK;
    RunMessageDialog(request);
}

// Checks the network, then the address, and only then builds and sends the mail. A dead network or
// a failed send closes the form with Rejected and leaves the files in place; a bad address keeps
// the form open with what the user typed.
void TExceptionReportForm::rzbitbtnSendMailClick()
{
    if (NetworkAlive && !NetworkAlive()) {
        ShowNotice(rtCannotSend, mtInformation);
        done(Rejected);
        return;
    }
    // The address is optional: blank or only spaces passes the check and the message goes out with
    // an empty ReplyTo.
    const QString replyTo = edEmail->text().trimmed();
    if (!replyTo.isEmpty() && !IsValidMailAddress(replyTo)) {
        // The form stays open for the user to mend the address.
        ShowNotice(rtBadAddress, mtWarning);
        edEmail->setFocus();
        return;
    }
    TReportMessage message;
    message.SenderName = ProgramTitle() + QStringLiteral(" User");
    message.ReplyTo = replyTo;
    message.Subject = QStringLiteral("[EXCEPTION] ") + ProgramTitle();
    message.Body = MailBody(edPosition->text(), edPart->text(), memoWork->toPlainText());
    // This list also decides what is removed after a successful send, so a file that was not
    // attached is not deleted.
    message.Attachments = ExistingReportFiles();

    // The settings are read afresh here; those FormCreate looked at only decided whether Send was
    // enabled.
    const TReportMailResult result = SendReportMail(TReportMailSettings::Read(), message);
    if (!result.Sent) {
        // The user is told only that it failed; why goes to the program's log.
        qWarning("Error report not sent: %s", qUtf8Printable(result.Error));
        ShowNotice(rtCannotSend, mtInformation);
        done(Rejected);
        return;
    }
    for (const QString& path : message.Attachments)
        QFile::remove(path);
    done(Accepted);
}

// Removes the listed files at once, without asking again. Files set aside in the "Cancel" folder
// are not in the list and stay.
void TExceptionReportForm::rzbitbtnDeleteClick()
{
    for (const QString& path : ExistingReportFiles())
        QFile::remove(path);
    done(Accepted);
}

void TExceptionReportForm::rzbitbtnCancelClick()
{
    const QString cancel = CancelFolder();
    // mkpath also answers true when the folder already exists. If it cannot be made, the files
    // stay where they are and the form still closes.
    if (QDir().mkpath(cancel)) {
        for (const QString& path : ExistingReportFiles()) {
            // QFile::rename never replaces an existing file: a name already in
            // "Cancel" leaves the source where it is.
            QFile::rename(path, cancel + u'/' + QFileInfo(path).fileName());
        }
    }
    done(Rejected);
}

// QDialog's accept and reject end here as well, so the check box is also honoured when the user
// presses Esc or closes the window. That way does not run rzbitbtnCancelClick, so no file is
// moved. FormClose comes first, while the dialog is still open.
void TExceptionReportForm::done(int result)
{
    FormClose();
    QDialog::done(result);
}

// Writes only "false", the value that makes ShouldOfferReport decline. An unticked box leaves the
// setting as it is.
void TExceptionReportForm::FormClose()
{
    if (!rzchkbxErrorReport->isChecked())
        return;
    platform::TIniFile config(ConfigurationFileName());
    config.WriteString(QStringLiteral("Common"), QStringLiteral("ErrorReport"), QStringLiteral("false"));
    config.UpdateFile();
}

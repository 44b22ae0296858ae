// The error report offered at shutdown: the error logs and designs kept in
// the "Exception" folder are listed, and the user sends them by mail, deletes
// them, or moves them aside into "Exception/Cancel". Sent files are deleted
// only after the server took the mail; a failed send keeps them for the next
// offer.
#pragma once

#include "foundation/StringTable.h"

#include <QDialog>
#include <QStringList>
#include <functional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;

class TExceptionReportForm : public QDialog {
    Q_OBJECT
public:
    // Items of the "ExceptionReport" texts.
    enum TReportText {
        rtCaption = 0,
        rtNotice = 1,
        rtPosition = 2,
        rtPart = 3,
        rtEmail = 4,
        rtWork = 5,
        rtSend = 6,
        rtDelete = 7,
        rtCancel = 8,
        rtCannotSend = 9,
        rtNoMoreReports = 10,
        rtBadAddress = 11,
        rtFiles = 12,
        rtNoMailSettings = 13,
    };

    explicit TExceptionReportForm(QWidget* owner = nullptr);
    ~TExceptionReportForm() override;

    // The report folder's files (not sub-folders) whose extension is one of
    // the list, in the order the file system lists them.
    void CollectReportFiles(const QString& folder, const QStringList& extensions);
    static bool MatchesExtension(const QString& fileName, const QStringList& extensions);

    void rzbitbtnSendMailClick();
    void rzbitbtnDeleteClick();
    void rzbitbtnCancelClick();

    // The frame's question at shutdown: "ErrorReport" of Configuration.ini
    // section "Common" is "true" (the default, any case), the report folder
    // holds a "*.log" file, and the network is reachable.
    static bool ShouldOfferReport(const std::function<bool()>& networkAlive);

    // UserFolder + "/Exception", and the folder cancelled reports go to.
    static QString ReportFolder();
    static QString CancelFolder();
    // The program's file name and version, as the mail names them.
    static QString ProgramTitle();
    // The mail text: program line, then company, division and work when given.
    static QString MailBody(const QString& position, const QString& part, const QString& work);

    QLabel* rzlbNotice = nullptr;
    QLabel* rzlbPosition = nullptr;
    QLabel* rzlbPart = nullptr;
    QLabel* rzlbEmail = nullptr;
    QLabel* rzlbWork = nullptr;
    QLabel* rzlbFiles = nullptr;
    QLabel* lbMailSettings = nullptr;  // says why Send is off: no mail settings
    QLineEdit* edPosition = nullptr;
    QLineEdit* edPart = nullptr;
    QLineEdit* edEmail = nullptr;
    QPlainTextEdit* memoWork = nullptr;
    QListWidget* lstReportFiles = nullptr;  // what a send would attach
    QLabel* imgErrorReport = nullptr;
    QPushButton* rzbitbtnSendMail = nullptr;
    QPushButton* rzbitbtnDelete = nullptr;
    QPushButton* rzbitbtnCancel = nullptr;
    QCheckBox* rzchkbxErrorReport = nullptr;

    // Full paths of the files the form shows and acts on.
    QStringList ReportFiles;
    QStringList Extensions;

    // Asked before sending; the platform's network check unless replaced.
    std::function<bool()> NetworkAlive;

public slots:
    void done(int result) override;

private:
    void BuildControls();
    void SetTexts();
    void FormCreate();
    void FormClose();
    void ShowFileList();
    void ShowNotice(TReportText item, int kind);
    QStringList ExistingReportFiles() const;

    TStringTable texts_;
};

// The report form while the frame shows it.
extern TExceptionReportForm* ExceptionReportForm;

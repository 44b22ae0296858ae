// An exception escaping a menu command in the running program: the user sees
// its message, the program goes on, and the active document's error log (or
// "NotMainForm.log" without one) gains a record with its own byte-order
// mark. Conversion errors are shown only.
#include "DesignFrame.h"
#include "FrameInput.h"

#include "foundation/ErrorLog.h"

#include <QFile>

#include <functional>
#include <stdexcept>

namespace {

using namespace lumora::test;

class ExceptionReportEndToEnd : public DesignFrameTest {
protected:
    // Help > About, with the command made to throw what `failure` throws.
    void runFailingCommand()
    {
        QAction* about = frameItem(*MainForm, "HAboutItem");
        if (!seam_)
            seam_ = QObject::connect(about, &QAction::triggered, about, [this] {
                if (failure)
                    failure();
            });
        ASSERT_TRUE(clickMenuItem(*MainForm, frameMenu(*MainForm, "HelpItem"), about));
    }
    static QString logText(const QString& path)
    {
        const QByteArray bytes = readFile(path);
        // Every byte-order mark kept, the first too.
        return QString(reinterpret_cast<const QChar*>(bytes.constData()), bytes.size() / 2);
    }

    std::function<void()> failure;

private:
    QMetaObject::Connection seam_;
};

TEST_F(ExceptionReportEndToEnd, TheRecordGoesToTheActiveDocumentsLogAndTheProgramGoesOn)
{
    startFrame();
    failure = [] { throw std::runtime_error("the command failed"); };
    const QString noDocument = ErrorLogFolder() + "/NotMainForm.log";
    runFailingCommand();
    ASSERT_TRUE(MainForm) << "the program goes on";
    EXPECT_EQ(Messages, QStringList { "the command failed" });
    const QString record = logText(noDocument);
    EXPECT_TRUE(record.startsWith(QChar(0xFEFF)));
    EXPECT_TRUE(record.contains("Type     : EXCEPTION\r\n"));
    EXPECT_TRUE(record.contains("Address  : std::runtime_error\r\n"));
    EXPECT_TRUE(record.contains("Message  : the command failed\r\n"));
    EXPECT_TRUE(record.contains("\r\n[Control]")) << record.toStdString();
    EXPECT_TRUE(record.contains("HelpItem->\r\n")) << "the menu that took the click";
    EXPECT_FALSE(record.contains("MainImage:"));

    // With a design the record goes to its log and tells of it.
    newSmallDesign(8);
    ASSERT_NE(MainImageForm, nullptr);
    const QString designLog = ErrorLogFileName();
    ASSERT_NE(designLog, noDocument);
    runFailingCommand();
    const QString second = logText(designLog);
    EXPECT_TRUE(second.contains("MainImage:\r\n"));
    EXPECT_TRUE(second.contains("BitsPerPixel : 8"));
    EXPECT_EQ(logText(noDocument), record) << "the first log is left as it was";

    // A second record in the same file has its own byte-order mark.
    runFailingCommand();
    EXPECT_EQ(logText(designLog).count(QChar(0xFEFF)), 2);
    EXPECT_EQ(Messages.size(), 3);
}

TEST_F(ExceptionReportEndToEnd, ConversionErrorsAreShownNotRecordedAndLongMessagesAreWrittenWhole)
{
    startFrame();
    const QString log = ErrorLogFolder() + "/NotMainForm.log";
    failure = [] { (void)std::stoi("not a number"); };
    runFailingCommand();
    EXPECT_EQ(Messages.size(), 1);
    EXPECT_FALSE(QFile::exists(log));

    // Ten megabytes of record text, beyond any fixed buffer.
    const std::string longText(5 * 1024 * 1024, 'x');
    failure = [&longText] { throw std::runtime_error(longText); };
    runFailingCommand();
    EXPECT_EQ(Messages.size(), 2);
    const QString record = logText(log);
    EXPECT_TRUE(record.contains("Message  : " + QString::fromStdString(longText) + "\r\n"));
    EXPECT_TRUE(record.endsWith(QString(75, '=') + "\r\n")) << "the second part follows";
}

} // namespace

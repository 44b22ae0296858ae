// The error log: which codes are logged, where the file goes, its encoding,
// and a record's text (with the open document windows) against a fixed
// system snapshot.
#include "foundation/ErrorLog.h"

#include "foundation/FoundationFixture.h"
#include "colour/Palette.h"
#include "foundation/Configuration.h"
#include "foundation/SystemSnapshot.h"
#include "imaging/Undo.h"
#include "imaging/WorkArea.h"
#include "platform/ProcessTempFolder.h"
#include "viewer/MainForm.h"
#include "viewer/MainImage.h"
#include "views/VQLayerImage.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMdiSubWindow>
#include <gtest/gtest.h>
#include <cerrno>
#include <cstring>
#include <sys/file.h>
#include <unistd.h>

namespace {

// Fixed figures replace the live system's, so a whole log record can be compared byte for byte.
// The fixture installs this function as the snapshot source, log() writes a record from it, and
// expectedSectionA and expectedSectionB spell out the same figures as text. A value changed here
// must therefore be changed in those helpers too. The sizes are in bytes, while the log prints
// most of them in MB.
TSystemSnapshot fixedSnapshot()
{
    TSystemSnapshot s;
    // Month, day, hour, minute and second all have one digit, which shows that the log does not
    // pad them: 2024-3-7 9:5:2.
    s.LocalTime = QDateTime(QDate(2024, 3, 7), QTime(9, 5, 2));
    s.ProgramFileName = QStringLiteral("lumora");
    s.VersionInfo = { { QStringLiteral("FileVersion"), QStringLiteral("11.0") },
        { QStringLiteral("ProductName"), QStringLiteral("Lumora") } };
    s.OperatingSystem = QStringLiteral("Debian GNU/Linux 12 (bookworm), linux 6.1.0");
    s.Processor = QStringLiteral("Example CPU @ 3.00GHz");
    s.PageSize = 4096;
    s.MinimumApplicationAddress = 65536;
    s.MaximumApplicationAddress = 140737488351231;
    s.ActiveProcessorMask = 3;
    s.NumberOfProcessors = 2;
    s.ProcessorType = 6;
    s.AllocationGranularity = 4096;
    s.ProcessorRevision = 21761;
    s.MemoryLoad = 37;
    // Shifting by 20 turns MB into bytes. The ull suffix matters, since 8192 << 20 is 2 to the
    // power of 33 and does not fit a 32-bit int.
    s.TotalPhys = 8192ull << 20;
    s.AvailPhys = 5161ull << 20;
    s.TotalPageFile = 10240ull << 20;
    s.AvailPageFile = 7209ull << 20;
    s.TotalVirtual = 134217727ull << 20;
    s.AvailVirtual = 134216703ull << 20;
    s.PageFaultCount = 12345;
    s.PeakWorkingSetSize = 300ull << 20;
    // The extra 12345 bytes are less than one MB and must disappear: the record says 200 MB.
    s.WorkingSetSize = (200ull << 20) + 12345;
    s.PagefileUsage = 1024ull << 20;
    s.PeakPagefileUsage = 1100ull << 20;
    // Free space comes before total size, in the order in which the disk lines print them.
    s.Disks = { { QStringLiteral("/"), 1024ull << 20, 4096ull << 20 },
        { QStringLiteral("/home"), 10ull << 20, 20ull << 20 } };
    s.ScreenWidth = 1920;
    s.ScreenHeight = 1080;
    s.ScreenColorBits = 24;
    // The commas are part of the name, and the record must carry it whole.
    s.DefaultPrinter = QStringLiteral("Office,Laser 5,Room 2");
    s.ProcessId = 4242;
    s.ProcessThreads = 3;
    // The process's own memory is printed in KB, so the shift here is 10 and not 20.
    s.ProcessWorkingSet = 20480ull << 10;
    s.ProcessName = QStringLiteral("lumora");
    return s;
}

// Lets the golden texts be written with plain line feeds, while the log ends its lines with CR LF.
// The input must not contain CR LF already, or the carriage return would be doubled.
QString crlf(const char* text)
{
    return QString::fromUtf8(text).replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
}

// The two rules frame a record: the equals signs enclose the version lines and close the record,
// the dashes come before the entry itself.
const QString rule75 = QString(75, '=');
const QString dash75 = QString(75, '-');

// Builds the system half of a record from fixedSnapshot's figures. The canvas lines are inserted
// as given, so they must come with CR LF; an empty string stands for no open windows. The four
// quota lines read 0 MB, and fixedSnapshot sets no value for them.
QString expectedSectionB(const QString& canvases)
{
    return crlf("Canvas Information:\n") + canvases
        + crlf("Operating System:\n"
               "            Debian GNU/Linux 12 (bookworm), linux 6.1.0\n"
               "CPU      :\n"
               "            Example CPU @ 3.00GHz\n"
               "            PageSize                  : 4096 MB\n"
               "            MinimumApplicationAddress : 65536\n"
               "            MaximumApplicationAddress : 140737488351231\n"
               "            ActiveProcessorMask       : 3\n"
               "            NumberOfProcessors        : 2\n"
               "            ProcessorType             : 6\n"
               "            AllocationGranularity     : 4 KB\n"
               "            ProcessorRevision         : 21761\n"
               "Memory   :\n"
               "            (Global) MemoryLoad                  : 37 %\n"
               "            (Global) TotalPhys                   : 8192 MB\n"
               "            (Global) AvailPhys                   : 5161 MB\n"
               "            (Global) TotalPageFile               : 10240 MB\n"
               "            (Global) AvailPageFile               : 7209 MB\n"
               "            (Global) TotalVirtual                : 134217727 MB\n"
               "            (Global) AvailVirtual                : 134216703 MB\n"
               "            (Process) PageFaultCount             : 12345\n"
               "            (Process) PeakWorkingSetSize         : 300 MB\n"
               "            (Process) WorkingSetSize             : 200 MB\n"
               "            (Process) QuotaPeakPagedPoolUsage    : 0 MB\n"
               "            (Process) QuotaPagedPoolUsage        : 0 MB\n"
               "            (Process) QuotaPeakNonPagedPoolUsage : 0 MB\n"
               "            (Process) QuotaNonPagedPoolUsage     : 0 MB\n"
               "            (Process) PagefileUsage              : 1024 MB\n"
               "            (Process) PeakPagefileUsage          : 1100 MB\n"
               "Disk     :\n"
               "            / Drive Disk (DiskFree MB / DiskSize MB) : 1024 MB / 4096 MB\n"
               "            /home Drive Disk (DiskFree MB / DiskSize MB) : 10 MB / 20 MB\n"
               "Monitor  :\n"
               "            Horizontal : 1920\n"
               "            Vertical   : 1080\n"
               "            Colors (Bits)   : 24\n"
               "Printer  :\n"
               "            Office,Laser 5,Room 2\n"
               "Process  :\n"
               "            PID       CPU       Memory\t\tProcess\n"
               "           4242         3     20480 KB\t\tlumora\n")
        + rule75 + QStringLiteral("\r\n");
}

// Builds the first half: heading, version lines between two rules, the document's lines, then the
// entry. The file, function and line number must match those that log() passes. Like the canvas
// lines, documentLines must already have CR LF endings, and it is empty when no document is open.
QString expectedSectionA(const QString& documentLines, const QString& message)
{
    return crlf("[ lumora 11.0 - DurA3R ]\n\n") + rule75 + crlf("\nFileVersion : 11.0\nProductName : Lumora\n") + rule75
        + QStringLiteral("\r\n") + documentLines + dash75
        + crlf("\nType     : ERROR\n"
               "Time     : 2024-3-7 9:5:2\n"
               "File     : src/files/Design.cpp\n"
               "Function : TMainImageForm::SaveToOldFile\n"
               "Line     : 812\n"
               "Message  : ")
        + message + QStringLiteral("\r\n");
}

// Writes the low byte of each code unit first, so "A" (0x0041) becomes 41 00. A character outside
// the basic plane is two code units in a QString and comes out as its surrogate pair, four bytes.
QByteArray utf16le(const QString& text)
{
    QByteArray bytes;
    for (const QChar c : text) {
        bytes.append(char(c.unicode() & 0xFF));
        bytes.append(char(c.unicode() >> 8));
    }
    return bytes;
}

// A file that cannot be opened reads as empty, so a missing log fails the comparison with a golden
// text instead of stopping the test.
QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Points the program's folders, version and snapshot source at test values and puts the old ones
// back afterwards. These are globals, so a value left behind would reach later tests.
class ErrorLogTest : public FoundationFixture {
protected:
    void SetUp() override
    {
        FoundationFixture::SetUp();
        oldUserFolder = UserFolder;
        oldDezudezFolder = UserDezudezFolder;
        oldVersion = ProgramVersion;
        UserFolder = scratch.path() + QStringLiteral("/user");
        // The Exception folder below it is not created here; the logging code has to make it on
        // demand.
        QDir().mkpath(UserFolder);
        // The windows' settings files, apart from the folder the logs go to.
        UserDezudezFolder = settings.path();
        ProgramVersion = QStringLiteral("11.0");
        // The setter returns the source it replaces, which TearDown hands back.
        oldSource = SetSystemSnapshotSource(fixedSnapshot);
    }
    void TearDown() override
    {
        // The windows must go before the views they point to. Left to the destructor the order
        // would be the reverse: members are destroyed from last to first, so documents would go
        // before frame.
        frame.reset();
        documents.clear();
        SetSystemSnapshotSource(oldSource);
        UserFolder = oldUserFolder;
        UserDezudezFolder = oldDezudezFolder;
        ProgramVersion = oldVersion;
        FoundationFixture::TearDown();
    }

    // Logs from one fixed source place, the one that expectedSectionA spells out.
    bool log(TMessageCode code)
    {
        return WriteErrorLog(code, QStringLiteral("src/files/Design.cpp"), QStringLiteral("TMainImageForm::SaveToOldFile"),
            812);
    }

    // An 8-bit design of two layers with a selection, shown in the frame.
    TMainImageForm& openDocument(const QString& fileName, const QString& caption)
    {
        // The frame is made with the first document, so tests that open none run without a main
        // window.
        if (!frame)
            frame = std::make_unique<TMainForm>();
        // The form keeps a raw pointer to the view, so the view lives in a Document held by the
        // fixture and not in the form.
        auto doc = std::make_unique<Document>();
        RGBQUAD colors[256] {};
        EXPECT_TRUE(doc->view.Create(30, 20, 8, kit::paletteIndexColor(1), colors));
        // The view now has two layers, the count that the expected texts give.
        EXPECT_TRUE(doc->view.AddLayer(QStringLiteral("Top"), 30, 20, 8, kit::paletteIndexColor(1), colors));
        doc->view.CurrentBitmap->Resolution = 150;
        // A bare new is right here: addSubWindow puts the form into the frame's MDI area, which
        // then owns it. The frame's destruction deletes it.
        auto* form = new TMainImageForm;
        // The view is attached before FormCreate and FormActivate run, so both find an image on
        // the form.
        form->iMainImage = &doc->view;
        form->FormCreate();
        form->FormActivate();
        form->FileName = fileName;
        form->setWindowTitle(caption);
        form->CanvasSize.Width = 30;
        form->CanvasSize.Height = 20;
        form->CanvasSize.DPI = 150;
        form->Palette->SetUseColor(17);
        // QRect takes x, y, width and height, while the log prints left, top, right and bottom: 3
        // + 10 and 4 + 6 give "3, 4, 13, 10".
        form->WorkArea->SetRect(QRect(3, 4, 10, 6));
        frame->ClientArea->addSubWindow(form);
        documents.push_back(std::move(doc));
        return *form;
    }

    struct Document {
        VQLayerImage view;
    };
    std::unique_ptr<TMainForm> frame;
    std::vector<std::unique_ptr<Document>> documents;  // views outlive the windows
    lumora::test::ScratchDir settings;
    QString oldUserFolder, oldDezudezFolder, oldVersion;
    TSystemSnapshotSource oldSource;
};

// Three codes produce a file, and the others are skipped silently. Being skipped is no failure:
// the call returns true in both cases.
TEST_F(ErrorLogTest, OnlyTheNamedCodesAreLogged)
{
    struct Case {
        TMessageCode code;
        bool logged;
    };
    // The refused codes include the direct neighbours 0x40000000 and 0x40000013, so a simple range
    // check that is one too wide would be caught.
    const Case cases[] = { { 0x40000001u, true }, { 0x40000010u, true }, { 0x40000012u, true },
        { 0x40000000u, false }, { 0x40000013u, false }, { 0x80000004u, false }, { 0xC0000001u, false } };
    for (const Case& c : cases) {
        // The log is appended to and stays on disk, so without this a file from an earlier case
        // would count as written by this one.
        QFile::remove(ErrorLogFileName());
        EXPECT_TRUE(log(c.code)) << std::hex << c.code;
        EXPECT_EQ(QFile::exists(ErrorLogFileName()), c.logged) << std::hex << c.code;
    }
}

TEST_F(ErrorLogTest, RecordWithoutADocumentMatchesTheGoldenText)
{
    // The file name depends on the current document window. With none, the log goes to
    // NotMainForm.log.
    ASSERT_EQ(MainImageForm, nullptr);
    EXPECT_EQ(ErrorLogFileName(), UserFolder + QStringLiteral("/Exception/NotMainForm.log"));
    ASSERT_TRUE(log(0x40000010u));
    const QString record = expectedSectionA(QString(), GetMessageText(0x40000010u)) + expectedSectionB(QString());
    // The length 2 is given so that exactly the two bytes of the byte-order mark FF FE are taken.
    // The UTF-16 text follows directly.
    const QByteArray one = QByteArray("\xFF\xFE", 2) + utf16le(record);
    EXPECT_EQ(readFile(ErrorLogFileName()), one);

    // A second record appends, with its own byte-order mark.
    ASSERT_TRUE(log(0x40000010u));
    // The expected file is the first record twice over, byte for byte, so the first one must also
    // survive unchanged.
    EXPECT_EQ(readFile(ErrorLogFileName()), one + one);
}

// An exception's record: its own head line, the sender in place of the
// source place, the type as its address.
TEST_F(ErrorLogTest, ExceptionRecordMatchesTheGoldenText)
{
    ASSERT_TRUE(WriteExceptionReport(QStringLiteral("[Control]MainForm->HelpItem->"),
        QStringLiteral("std::runtime_error"), QStringLiteral("boom")));
    // Compared with expectedSectionA, the heading has no suffix after the version, and the sender
    // line replaces the File, Function and Line entries.
    const QString sectionA = crlf("[ lumora 11.0 ]\n\n") + rule75
        + crlf("\nFileVersion : 11.0\nProductName : Lumora\n") + rule75 + QStringLiteral("\r\n") + dash75
        + crlf("\nType     : EXCEPTION\n"
               "Time     : 2024-3-7 9:5:2\n"
               "[Control]MainForm->HelpItem->\n"
               "Address  : std::runtime_error\n"
               "Message  : boom\n");
    // The system half is the same as in an error record, here with no canvas lines.
    EXPECT_EQ(readFile(ErrorLogFileName()), QByteArray("\xFF\xFE", 2) + utf16le(sectionA + expectedSectionB(QString())));
}

// Two windows are open. The active one gives the log its file name and fills the document block;
// both appear in the canvas list, in the order they were opened.
TEST_F(ErrorLogTest, RecordOfADocumentListsItAndTheOpenCanvases)
{
    openDocument(QStringLiteral("leaf.vaz"), QStringLiteral("first"));
    // The caption is far longer than the log keeps: of the 200 characters, 129 are expected in the
    // record.
    TMainImageForm& active = openDocument(QStringLiteral("rose.vaz"), QString(200, 'r'));
    // Activating the form again, now that its file name is set, makes it the document that names
    // the log.
    active.FormActivate();
    EXPECT_EQ(ErrorLogFileName(), UserFolder + QStringLiteral("/Exception/rose.vaz.log"));
    ASSERT_TRUE(log(0x40000001u));

    // These figures come from openDocument: two layers of 30 x 20 at 8 bits, 150 DPI, 17 used
    // colours, no undo step yet, and the selection as left, top, right, bottom.
    const QString documentLines = crlf("MainImage:\n"
                                       "            LayerCount   : 2\n"
                                       "            BitsPerPixel : 8\n"
                                       "            Width, Height: 30, 20\n"
                                       "            DPI: 150\n"
                                       "            UseColorCount: 17\n"
                                       "Undo     :\n"
                                       "            UndoCount    : 0\n"
                                       "WorkArea :\n"
                                       "            Range (LTRB) : 3, 4, 13, 10\n");
    // Spells out one window's block. Its heading carries the index and so does the tag before each
    // detail line. The lines already end in CR LF, as expectedSectionB needs.
    auto canvas = [](int i, const QString& name) {
        const QString tag = QStringLiteral("            [%1] ").arg(i);
        return QStringLiteral("      Canvas [%1]:\r\n").arg(i) + tag + QStringLiteral("Name   : ") + name + "\r\n" + tag
            + "LayerCount   : 2\r\n" + tag + "BitsPerPixel : 8\r\n" + tag + "Width, Height: 30, 20\r\n" + tag
            + "DPI: 150\r\n" + tag + "UseColorCount: 17\r\n" + tag + "UndoCount    : 0\r\n" + tag
            + "WorkArea Range (LTRB) : 3, 4, 13, 10\r\n";
    };
    // The canvas list takes the window captions, "first" and the shortened row of r, and not the
    // file names.
    const QString record = expectedSectionA(documentLines, GetMessageText(0x40000001u))
        + expectedSectionB(canvas(0, QStringLiteral("first")) + canvas(1, QString(129, 'r')));
    EXPECT_EQ(readFile(ErrorLogFileName()), QByteArray("\xFF\xFE", 2) + utf16le(record));
}

// Builds a form by hand, without FormCreate and with its undo object dropped. The blocks for used
// colours, undo and work area must then be left out.
TEST_F(ErrorLogTest, FullColourDocumentWithoutExtrasShowsOnlyItsImage)
{
    VQLayerImage view;
    ASSERT_TRUE(view.Create(12, 8, 24, 0xFFFFFF, nullptr));
    TMainImageForm form;
    form.iMainImage = &view;
    form.FileName = QStringLiteral("sky.tfc");
    form.Undo.reset();
    MainImageForm = &form;
    // Section A is built directly and not read from a file, with empty source fields and a
    // snapshot passed in.
    const QString text = ErrorLogSectionA(0x40000010u, QString(), QString(), QString(), 0, fixedSnapshot());
    // The dash rule is part of the searched text, which proves that nothing stands between the
    // image lines and the entry.
    EXPECT_TRUE(text.contains(crlf("MainImage:\n"
                                   "            LayerCount   : 1\n"
                                   "            BitsPerPixel : 24\n"
                                   "            Width, Height: 12, 8\n"
                                   "            DPI: 0\n")
                                  + dash75));
    EXPECT_FALSE(text.contains(QStringLiteral("UseColorCount")));
    EXPECT_FALSE(text.contains(QStringLiteral("Undo     :")));
    EXPECT_FALSE(text.contains(QStringLiteral("WorkArea :")));
}

// Every file below the scratch folder, by path.
QStringList filesBelow(const QString& folder)
{
    // Hidden and system files are listed as well, so a log written under a dotted name would still
    // be found. Sorting makes two listings comparable.
    QStringList files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << it.next();
    files.sort();
    return files;
}

TEST_F(ErrorLogTest, DocumentNameCannotLeadOutOfTheLogFolder)
{
    struct Case {
        QString fileName;
        QString logName;
    };
    // The log name is the last path component plus ".log". "x/.." has ".." as that component,
    // which becomes "...log", an ordinary file name and no longer a step upwards.
    const Case cases[] = {
        { QStringLiteral("../../escape.vaz"), QStringLiteral("escape.vaz.log") },
        { scratch.path() + QStringLiteral("/absolute.vaz"), QStringLiteral("absolute.vaz.log") },
        { QStringLiteral("sub/dir/deep.vaz"), QStringLiteral("deep.vaz.log") },
        { QStringLiteral(".."), QStringLiteral("...log") },
        { QStringLiteral("x/.."), QStringLiteral("...log") },
        { QStringLiteral("..\\back.vaz"), QStringLiteral("..\\back.vaz.log") },  // a plain character here
    };
    const QString folder = UserFolder + QStringLiteral("/Exception");
    // The process's working folder for the documents' page and undo files
    // (made at first use, below TMPDIR in the scratch folder) and its lock
    // hold no logs.
    const QString working = platform::processTempFolder();
    // An empty path would make the filter below drop everything that begins with "/", and the
    // check for stray files would pass without looking.
    ASSERT_FALSE(working.isEmpty());
    const auto outsideWorkingFolder = [&] {
        QStringList files = filesBelow(scratch.path());
        // The slash is added before comparing, so a neighbour whose name merely starts like the
        // working folder stays in the list.
        files.removeIf([&](const QString& f) { return f == working + ".lock" || f.startsWith(working + '/'); });
        return files;
    };
    // Taken after the working folder has been made, so its creation cannot show up as a new file.
    const QStringList before = outsideWorkingFolder();
    for (const Case& c : cases) {
        TMainImageForm form;
        form.FileName = c.fileName;
        MainImageForm = &form;
        EXPECT_EQ(ErrorLogFileName(), folder + '/' + c.logName) << c.fileName.toStdString();
        EXPECT_TRUE(log(0x40000010u)) << c.fileName.toStdString();
        EXPECT_TRUE(QFile::exists(folder + '/' + c.logName)) << c.fileName.toStdString();
    }
    // Nothing was written anywhere else.
    QStringList added = outsideWorkingFolder();
    // What remains after removing the earlier files was written by the loop above.
    for (const QString& file : before)
        added.removeOne(file);
    // The new files must be exactly those in the log folder. The two cases that end in ".." share
    // one log, so six cases leave five files.
    EXPECT_EQ(added.join('\n').toStdString(), filesBelow(folder).join('\n').toStdString());
}

// The message of code 0x40000001 is the text of errno. The logger must therefore save errno before
// it asks for the snapshot, which overwrites it here.
TEST_F(ErrorLogTest, ErrnoTextIsTheCallersNotTheSnapshots)
{
    // Reading the live figures touches files and may leave another errno.
    SetSystemSnapshotSource([] {
        // Leaves a different error behind, as a real reading might. If the logger looked at errno
        // afterwards, the record would hold the text for EACCES.
        errno = EACCES;
        return fixedSnapshot();
    });
    // Set directly before the call, because library calls in between could change it.
    errno = ENOENT;
    ASSERT_TRUE(log(0x40000001u));
    const QByteArray bytes = readFile(ErrorLogFileName());
    // Two bytes of byte-order mark are skipped, and fromUtf16 counts in code units, hence the
    // halved length.
    const QString text = QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData() + 2), (bytes.size() - 2) / 2);
    EXPECT_TRUE(text.contains(QStringLiteral("Message  : ") + QString::fromLocal8Bit(std::strerror(ENOENT)) + "\r\n"));
    EXPECT_FALSE(text.contains(QString::fromLocal8Bit(std::strerror(EACCES))));
}

// A log that another writer holds is reported as a failure and left as it was, with no partial
// record in it.
TEST_F(ErrorLogTest, HeldLogFileFailsTheSecondWriter)
{
    // The first record creates the file, so there is something to lock and to compare.
    ASSERT_TRUE(log(0x40000010u));
    QFile holder(ErrorLogFileName());
    ASSERT_TRUE(holder.open(QIODevice::Append));
    // flock ties the lock to the open file, not to the process. A second open by the logger in
    // this same process therefore conflicts with it, and one process is enough for the test.
    ASSERT_EQ(::flock(holder.handle(), LOCK_EX | LOCK_NB), 0);
    const QByteArray before = readFile(ErrorLogFileName());
    EXPECT_FALSE(log(0x40000010u));
    // The lock is advisory, so this plain read works while it is held.
    EXPECT_EQ(readFile(ErrorLogFileName()), before);
}

} // namespace

// Scanned frames: their sizes checked against their bytes, a scan placed
// into a design (colours, palette, work area, one undo step), and a real
// scan from SANE's "test" device.
#include "PrintDocument.h"

#include "platform/kit/KitBitmapOps.h"
#include "print/PrintCommand.h"
#include "print/SaneScanner.h"
#include "print/ScanCommand.h"
#include "print/ScanFrame.h"

#include <QDialog>
#include <QFile>
#include <QLibrary>
#include <QTemporaryDir>
#include <cstdlib>
#include <set>

namespace {

using namespace printtest;

// Follows a scan from raw bytes to a design: DecodeScanFrame turns a frame into a bitmap,
// PlaceScan puts a bitmap into a document, and the scanner commands are run with a callback in
// place of their dialogs. The first tests use made-up frames and a computed bitmap, so exact
// pixels can be expected. The later ones go through the real SANE library, steered by environment
// variables and configuration files that the fixture writes before a device is asked for. A bitmap
// filled by a call belongs to the test, which frees it with kit::FreeBitmap.
TEST(ScanFrameDecode, SizesMustAgreeWithTheBytes)
{
    // The format gives colour, bits per sample, pixels per line, bytes per line and lines, with -1
    // for an unknown height. Lines may be padded: 10 grey pixels in 12 bytes, 3 lines, make 36
    // bytes. Without a height, 90 bytes pass as three whole lines of 30. Some refused rows have a
    // byte count that agrees, so that only the rule they name can refuse them: 20 x 3 is 60, but
    // 10 colour pixels need 30 bytes a line.
    struct Case {
        const char* what;
        TScanFrameFormat format;
        int bytes;
        TScanFrameResult result;
    } cases[] = {
        { "grey, 8 bits", { false, 8, 10, 12, 3 }, 36, TScanFrameResult::Ok },
        { "colour, 8 bits, unknown height", { true, 8, 10, 30, -1 }, 90, TScanFrameResult::Ok },
        { "colour, 16 bits", { true, 16, 4, 24, 2 }, 48, TScanFrameResult::Ok },
        { "line art", { false, 1, 10, 2, 4 }, 8, TScanFrameResult::Ok },
        { "cut short", { true, 8, 10, 30, 3 }, 80, TScanFrameResult::Mismatch },
        { "fewer lines than stated", { true, 8, 10, 30, 3 }, 60, TScanFrameResult::Mismatch },
        { "line shorter than its pixels", { true, 8, 10, 20, 3 }, 60, TScanFrameResult::Mismatch },
        { "no bytes", { true, 8, 10, 30, -1 }, 0, TScanFrameResult::Mismatch },
        { "absurd width", { false, 8, 70000, 70000, 1 }, 70000, TScanFrameResult::Mismatch },
        { "negative width", { false, 8, -5, 4, 1 }, 4, TScanFrameResult::Mismatch },
        { "4-bit samples", { false, 4, 10, 5, 1 }, 5, TScanFrameResult::Unsupported },
    };
    for (const Case& c : cases) {
        kit::KitBitmap out;
        const QByteArray bytes(c.bytes, char(0x40));
        EXPECT_EQ(DecodeScanFrame(c.format, bytes, out), c.result) << c.what;
        // A refused frame must leave no bitmap behind, so a caller has pixels to free only after
        // Ok.
        EXPECT_EQ(out.allocated, c.result == TScanFrameResult::Ok) << c.what;
        kit::FreeBitmap(out);
    }
}

TEST(ScanFrameDecode, SamplesBecomeBlueGreenRedPixels)
{
    kit::KitBitmap out;
    // Two pixels in red, green, blue order. Stored as blue, green, red the row reads 30 20 10 60
    // 50 40 (hex), so byte 3 is the second pixel's blue.
    const QByteArray rgb("\x10\x20\x30\x40\x50\x60", 6);
    ASSERT_EQ(DecodeScanFrame({ true, 8, 2, 6, 1 }, rgb, out), TScanFrameResult::Ok);
    EXPECT_EQ(out.row(0)[0], 0x30);
    EXPECT_EQ(out.row(0)[2], 0x10);
    EXPECT_EQ(out.row(0)[3], 0x60);
    kit::FreeBitmap(out);
    // In line art a set bit is black: 0x80 sets only the leftmost of the 8 pixels, which becomes
    // 0, while clear bits become 255.
    const QByteArray art("\x80", 1);  // first pixel black, the rest white
    ASSERT_EQ(DecodeScanFrame({ false, 1, 8, 1, 1 }, art, out), TScanFrameResult::Ok);
    EXPECT_EQ(out.row(0)[0], 0);
    EXPECT_EQ(out.row(0)[3], 255);
    kit::FreeBitmap(out);
}

// A 600 x 400 scan of many colours: each pixel from its position.
void makeScan(kit::KitBitmap& scan)
{
    ASSERT_EQ(kit::CreateBitmap(scan, kit::MemoryConventional, 600, 400, 24), kit::Success);
    for (int32_t y = 0; y < 400; ++y)
        for (int32_t x = 0; x < 600; ++x) {
            // Blue grows from 0 to 255 left to right, green from top to bottom, and red runs along
            // the diagonal, wrapping at 256. Pixel (300, 200) has blue 127, green 127 and red 500
            // - 256 = 244. The tests work out their expected colours from these formulas, so both
            // must change together.
            uint8_t* p = scan.row(y) + x * 3;
            p[0] = uint8_t(x * 255 / 599);
            p[1] = uint8_t(y * 255 / 399);
            p[2] = uint8_t((x + y) % 256);
        }
}

TEST(PlaceScan, TopLeftOfTheScanLandsAboveTheFreeEntriesAndOneStepUndoesIt)
{
    Document doc(8, 500, 500);
    // An even 77 marks the old content, and the cleared flag makes sure that a set one later comes
    // from PlaceScan.
    doc.Paint([](int32_t, int32_t, uint8_t* p) { *p = 77; });
    doc.Form->SetModified(false);
    kit::KitBitmap scan;
    makeScan(scan);
    ASSERT_EQ(PlaceScan(*doc.Form, scan), NoError);
    // The scan is freed before the design is read, so the placed pixels must not depend on its
    // memory.
    kit::FreeBitmap(scan);
    TUnionBitmap& image = doc.Image();
    // Collects the entries in use from every seventh pixel each way, rows below 400 included,
    // where only the background shows.
    std::set<uint32_t> used;
    for (int32_t y = 0; y < 500; y += 7)
        for (int32_t x = 0; x < 500; x += 7)
            used.insert(pixelOf(image, x, y));
    // Below the scan the design is cleared to the background entry 1.
    EXPECT_EQ(pixelOf(image, 250, 450), 1u);
    // Entry 1 comes from the cleared strip. What is left belongs to the scan and must lie in 2 to
    // 251. More than 100 different entries show that its many colours were not reduced to a few.
    used.erase(1);
    ASSERT_FALSE(used.empty());
    EXPECT_GE(*used.begin(), 2u);
    EXPECT_LE(*used.rbegin(), 251u);
    EXPECT_GT(used.size(), 100u);
    // The palette entry of a placed pixel is the scan's colour there, near enough.
    const TColorData& c = doc.Form->Palette->GetColorData(int(pixelOf(image, 300, 200)));
    // Both expected values are 127. The tolerance is there because at most 250 entries have to
    // stand for all the scan's colours.
    EXPECT_NEAR(c.GetBlue(), 300 * 255 / 599, 24);
    EXPECT_NEAR(c.GetGreen(), 200 * 255 / 399, 24);
    ASSERT_TRUE(doc.Form->WorkArea->Mask);
    // The scan is 600 wide and the design 500, so the right 100 columns are cut off; the 400 rows
    // fit whole.
    EXPECT_EQ(doc.Form->WorkArea->Bounds, QRect(0, 0, 500, 400));
    EXPECT_TRUE(doc.Form->Modified);
    ASSERT_TRUE(doc.Form->UndoStep());
    EXPECT_EQ(pixelOf(doc.Image(), 0, 0), 77u);
    // This pixel lies below the scan and was only cleared, so the one undo step has to cover the
    // cleared strip as well as the scan.
    EXPECT_EQ(pixelOf(doc.Image(), 250, 450), 77u);
}

TEST(PlaceScan, AFullColourDesignTakesTheScansColours)
{
    Document doc(24, 300, 300);
    kit::KitBitmap scan;
    makeScan(scan);
    ASSERT_EQ(PlaceScan(*doc.Form, scan), NoError);
    // Points into the scan's own memory, so the scan may be freed only after the comparison. Pixel
    // (200, 100) is blue 85, green 63, red 300 - 256 = 44. With 24 bits there is no palette in
    // between and the match must be exact.
    const uint8_t* source = scan.row(100) + 200 * 3;
    EXPECT_EQ(pixelOf(doc.Image(), 200, 100), uint32_t(source[0]) | uint32_t(source[1]) << 8 | uint32_t(source[2]) << 16);
    kit::FreeBitmap(scan);
    EXPECT_EQ(doc.Form->WorkArea->Bounds, QRect(0, 0, 300, 300));
}

// SANE reads its configuration from this folder: only the "test" backend,
// or only the failing one built beside the tests.
// SANE keeps the folder it first found for the whole process, so every test
// of the process shares one.
const QTemporaryDir& saneConfigFolder()
{
    // Created at the first call and removed when the process ends. The files in it outlive a
    // single test, which is why SetUp writes them again.
    static const QTemporaryDir folder;
    return folder;
}

class SaneTestDevice : public ::testing::Test {
protected:
    void SetUp() override
    {
        QLibrary backend(QStringLiteral("/usr/lib/x86_64-linux-gnu/sane/libsane-test.so.1"));
        if (!QFile::exists(backend.fileName()))
            GTEST_SKIP() << "SANE's test backend (libsane-test) is not installed on this machine";
        libraryPath_ = qgetenv("LD_LIBRARY_PATH");
        // qgetenv returns an empty array for an unset variable as well as for an empty one; the
        // flag tells the two apart.
        hadLibraryPath_ = qEnvironmentVariableIsSet("LD_LIBRARY_PATH");
        previous_ = qgetenv("SANE_CONFIG_DIR");
        hadPrevious_ = qEnvironmentVariableIsSet("SANE_CONFIG_DIR");
        setenv("SANE_CONFIG_DIR", QFile::encodeName(saneConfigFolder().path()).constData(), 1);
        writeConfig();
    }
    void TearDown() override
    {
        if (hadLibraryPath_)
            setenv("LD_LIBRARY_PATH", libraryPath_.constData(), 1);
        else
            unsetenv("LD_LIBRARY_PATH");
        if (hadPrevious_)
            setenv("SANE_CONFIG_DIR", previous_.constData(), 1);
        else
            unsetenv("SANE_CONFIG_DIR");
    }
    // The test backend's read error is not used: its reader thread, still
    // running when the failed scan is cancelled, is cancelled wherever it
    // stands and can die holding the allocator's lock, which hangs the
    // process. The failing backend built beside the tests runs no thread.
    void useFailingBackend()
    {
        writeBackends("lumorafail\n");
        // The folder of the failing backend goes in front and the path saved by SetUp follows
        // after a colon, unless it is empty.
        QByteArray path(LUMORA_FAILING_SANE_FOLDER);
        if (hadLibraryPath_ && !libraryPath_.isEmpty())
            path += ':' + libraryPath_;
        setenv("LD_LIBRARY_PATH", path.constData(), 1);
        std::vector<TScannerDevice> devices;
        ASSERT_TRUE(ListScanners(devices));
        // Exactly one device proves that the new backend list is in force and the "test" backend
        // is no longer offered.
        ASSERT_EQ(devices.size(), 1u);
        ASSERT_EQ(devices.front().Name, QStringLiteral("lumorafail:failing"));
    }
    void writeBackends(const char* names)
    {
        // WriteOnly empties an existing file, so the names given replace the former list. The file
        // is closed on return, before SANE can be asked to read it.
        QFile dll(saneConfigFolder().filePath(QStringLiteral("dll.conf")));
        ASSERT_TRUE(dll.open(QIODevice::WriteOnly));
        dll.write(names);
    }
    void writeConfig()
    {
        writeBackends("test\n");
        QFile test(saneConfigFolder().filePath(QStringLiteral("test.conf")));
        ASSERT_TRUE(test.open(QIODevice::WriteOnly));
        // The limits leave room for the request made below, 60 x 40 mm at 254 DPI.
        test.write("number_of_devices 1\nmode Color\ndepth 8\ntest-picture \"Color pattern\"\n");
        test.write("resolution_min 1.0\nresolution_max 1200.0\ngeometry_min 0.0\ngeometry_max 200.0\n");
    }
private:
    QByteArray previous_;
    bool hadPrevious_ = false;
    QByteArray libraryPath_;
    bool hadLibraryPath_ = false;
};

TEST_F(SaneTestDevice, ListsTheDeviceAndScansTheAreaAsked)
{
    std::vector<TScannerDevice> devices;
    ASSERT_TRUE(ListScanners(devices));
    ASSERT_FALSE(devices.empty());
    EXPECT_EQ(devices.front().Name, QStringLiteral("test:0"));
    // 60 x 40 mm at 254 DPI: 600 x 400 pixels.
    TScanRequest request { devices.front().Name, true, 254, 60, 40 };
    kit::KitBitmap scan;
    ASSERT_EQ(ScanFrame(request, scan), TScanStatus::Ok);
    EXPECT_EQ(scan.width, 600);
    EXPECT_EQ(scan.height, 400);
    EXPECT_EQ(scan.bitsPerPixel, 24);
    Document doc(8, 500, 500);
    ASSERT_EQ(PlaceScan(*doc.Form, scan), NoError);
    kit::FreeBitmap(scan);
    EXPECT_EQ(doc.Form->WorkArea->Bounds, QRect(0, 0, 500, 400));
    EXPECT_EQ(pixelOf(doc.Image(), 10, 450), 1u);
    EXPECT_GE(pixelOf(doc.Image(), 10, 10), 2u);
    ASSERT_TRUE(doc.Form->UndoStep());
    // The design was not painted, so no old value is known. It is enough that the two pixels, just
    // now 1 and at least 2, are equal again.
    EXPECT_EQ(pixelOf(doc.Image(), 10, 10), pixelOf(doc.Image(), 10, 450));
}

TEST_F(SaneTestDevice, ADeviceErrorOrAnUnknownDeviceScansNothing)
{
    kit::KitBitmap scan;
    // The text for the reported error is an optional last argument, left out here.
    EXPECT_EQ(ScanFrame({ QStringLiteral("nosuch:device"), true, 100, 10, 10 }, scan), TScanStatus::DeviceError);
    EXPECT_FALSE(scan.allocated);
    // A scan that starts and fails at its first read.
    ASSERT_NO_FATAL_FAILURE(useFailingBackend());
    QString reported;
    EXPECT_EQ(ScanFrame({ QStringLiteral("lumorafail:failing"), true, 100, 10, 10 }, scan, &reported),
        TScanStatus::DeviceError);
    EXPECT_FALSE(scan.allocated);
    EXPECT_EQ(reported, QStringLiteral("Error during device I/O")) << "SANE's words for the device's error";
}

// Without a scanner both commands say that none was found, and what to do.
TEST_F(SaneTestDevice, NoScannerFoundIsSaidSo)
{
    writeBackends("");
    SetChosenScanner(QString());
    Document doc(8, 100, 100);
    Messages messages;
    TPrintCommandContext context;
    int dialogs = 0;
    // Takes the place of the modal loop, which would wait for a user. The count must stay 0: both
    // commands have to give up before they open a dialog.
    context.ExecModal = [&dialogs](QDialog& dialog) {
        ++dialogs;
        dialog.accept();
        return dialog.result();
    };
    ScanningCommand(doc.Form.get(), context);
    ScannerSetupCommand(context);
    EXPECT_EQ(dialogs, 0);
    ASSERT_EQ(messages.Shown.size(), 2u);
    for (const TMessageRequest& shown : messages.Shown) {
        EXPECT_EQ(shown.Text, GetMessageText(ErrNoScanner));
        EXPECT_EQ(shown.Kind, mtError);
    }
    // The comparison above would hold for whatever text the table has; this one pins the wording.
    EXPECT_TRUE(GetMessageText(ErrNoScanner).startsWith(QLatin1String("No scanner was found")));
}

TEST_F(SaneTestDevice, AScanThatFailsShowsTheScannerMessageAndChangesNothing)
{
    // An ASSERT inside a helper leaves only the helper. This wrapper ends the test too if the
    // failing backend could not be set up.
    ASSERT_NO_FATAL_FAILURE(useFailingBackend());
    SetChosenScanner(QStringLiteral("lumorafail:failing"));
    Document doc(8, 100, 100);
    doc.Paint([](int32_t, int32_t, uint8_t* p) { *p = 42; });
    doc.Form->SetModified(false);
    const int32_t steps = doc.Form->Undo->Count();
    Messages messages;
    TPrintCommandContext context;
    context.ExecModal = [](QDialog& dialog) {
        dialog.accept();
        return dialog.result();
    };
    ScanningCommand(doc.Form.get(), context);
    ASSERT_EQ(messages.Shown.size(), 1u);
    // The device and the error it reported.
    const QString text = messages.Shown.front().Text;
    EXPECT_EQ(text, GetMessageText(ErrScannerReported).arg("lumorafail:failing", "Error during device I/O"));
    // If the message had lost its places for the arguments, arg() would leave it unchanged on both
    // sides of the comparison above, so the two words are looked for on their own.
    EXPECT_TRUE(text.contains("lumorafail:failing") && text.contains("Error during device I/O")) << text.toStdString();
    EXPECT_EQ(pixelOf(doc.Image(), 50, 50), 42u);
    EXPECT_EQ(doc.Form->Undo->Count(), steps);
    EXPECT_FALSE(doc.Form->Modified);
    EXPECT_FALSE(doc.Form->WorkArea->Mask);
    // Cancel in the scan dialog is silent.
    context.ExecModal = [](QDialog&) { return int(QDialog::Rejected); };
    ScanningCommand(doc.Form.get(), context);
    // Still the one message of the failed scan, so cancelling added none.
    EXPECT_EQ(messages.Shown.size(), 1u);
    EXPECT_EQ(pixelOf(doc.Image(), 50, 50), 42u);
}

} // namespace

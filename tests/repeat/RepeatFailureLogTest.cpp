// The error records of the repeat tools name the unit and the step that
// failed: the propagation after an edit, the margins of a new drop, the
// repeat preview, and the two steps of the lattice run.
#include "RepeatCanvas.h"

#include "foundation/ErrorLog.h"
#include "repeat/AutoRepView.h"
#include "repeat/AutoRepeat.h"
#include "repeat/ImageAssemble.h"

#include <QFile>
#include <QTest>
#include <QToolButton>

#include <string>

namespace {

// Both strings stay empty if there is no log or no matching line, so the comparison in a test
// fails instead of passing by chance.
struct LogSource {
    std::string File;
    std::string Function;
};

// The "File" and "Function" lines of the last record of the error log.
LogSource lastLogSource()
{
    QFile file(ErrorLogFileName());
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = file.readAll();
    // The log is read as UTF-16 in the machine's byte order, two bytes to a character, hence half
    // the byte count.
    const QString text(reinterpret_cast<const QChar*>(bytes.constData()), bytes.size() / 2);
    LogSource source;
    // Later records overwrite what earlier ones gave, which leaves the last one at the end of the
    // loop.
    for (const QString& line : text.split(QStringLiteral("\r\n"))) {
        if (line.startsWith(QStringLiteral("File     : ")))
            source.File = line.mid(11).toStdString();
        else if (line.startsWith(QStringLiteral("Function : ")))
            source.Function = line.mid(11).toStdString();
    }
    return source;
}

// Starts each test with a working repeat made from a 13 x 11 selection on a 60 x 50 palette
// design. The failure is then brought about in the test itself.
class RepeatFailureLogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        canvas = std::make_unique<repeattest::Canvas>(8, 60, 50);
        canvas->Select(QRect(20, 15, 13, 11));
        tool = std::make_unique<TAutoRepeatForm>();
        tool->InitForm(0);
        tool->ApplyRepeat();
        ASSERT_TRUE(canvas->Form->IsRepeat);
        // Removed after the setup, so that a record found later comes from the test's own action.
        QFile::remove(ErrorLogFileName());
    }
    void TearDown() override
    {
        // The tool goes first, while the window it was set up on still exists.
        tool.reset();
        canvas.reset();
    }

    std::unique_ptr<repeattest::Canvas> canvas;
    std::unique_ptr<TAutoRepeatForm> tool;
};

// Runs the same edit in each repeat mode, since each mode has a drawing function of its own and
// the record must name the right one.
TEST_F(RepeatFailureLogTest, APropagationThatCannotReadTheLayerMaskIsLoggedUnderTheDocumentWindow)
{
    const std::pair<int8_t, const char*> drawers[] = { { rmNormal, "TMainImageForm::NormalDrawing" },
        { rmHalfDropVertical, "TMainImageForm::HDVERDrawing" },
        { rmHalfDropHorizontal, "TMainImageForm::HDHORDrawing" } };
    TMainImageForm& w = *canvas->Form;
    for (const auto& [mode, drawer] : drawers) {
        SCOPED_TRACE(drawer);
        // Without this a mode that logged nothing would be judged by the record of the mode before
        // it.
        QFile::remove(ErrorLogFileName());
        w.RepeatMode = mode;
        // The step is saved before the pixel is written, so that it holds the state before the
        // edit. Right and bottom are exclusive: this is the single pixel (17, 16), left of the
        // selected area.
        ASSERT_TRUE(w.SaveUndo(hkImage, TileRect { 17, 16, 18, 17 }));
        repeattest::writePixel(canvas->Image(), 17, 16, 0x2A);
        TUnionBitmap noMask;  // never created: its line access cannot begin
        TUnionBitmap* const kept = canvas->View->CurrentMask;
        canvas->View->CurrentMask = &noMask;
        repeattest::Messages messages;
        w.DrawRepeat(false, true, true);
        // Put back before the first ASSERT: a failing one returns at once and would leave the view
        // pointing at a local bitmap that is gone.
        canvas->View->CurrentMask = kept;
        ASSERT_EQ(messages.Shown.size(), 1u);
        const LogSource source = lastLogSource();
        EXPECT_EQ(source.File, "Viewer\\MainImage");
        EXPECT_EQ(source.Function, drawer);
    }
}

// Takes the same unreadable mask, but reaches it through a drop button of the tool, so the record
// must name the form and not the document window.
TEST_F(RepeatFailureLogTest, MarginsThatCannotBeFilledAreLoggedUnderTheAutoRepeatForm)
{
    TUnionBitmap noMask;
    TUnionBitmap* const kept = canvas->View->CurrentMask;
    canvas->View->CurrentMask = &noMask;
    repeattest::Messages messages;
    QTest::mouseClick(tool->rzbtAVer, Qt::LeftButton);
    canvas->View->CurrentMask = kept;
    ASSERT_EQ(messages.Shown.size(), 1u);
    const LogSource source = lastLogSource();
    EXPECT_EQ(source.File, "AutoRepeat_F");
    EXPECT_EQ(source.Function, "TAutoRepeatForm::ApplyDrops");
}

TEST_F(RepeatFailureLogTest, APreviewThatCannotBeDrawnIsLoggedUnderThePreviewWindow)
{
    QTest::mouseClick(canvas->Form->sbAutoRepView, Qt::LeftButton);
    QApplication::processEvents();
    ASSERT_NE(AutoRepViewForm, nullptr);
    // A unit outside the image gives no picture to tile.
    const TileRect unit = canvas->Form->RepeatRect;
    // The rectangle keeps the size 13 x 11 and only its place is wrong, far beyond the 60 x 50
    // image.
    canvas->Form->RepeatRect = TileRect { 1000, 1000, 1013, 1011 };
    repeattest::Messages messages;
    // The preview was opened with a good unit; the zoom click makes it draw again with the bad
    // one.
    QTest::mouseClick(AutoRepViewForm->sbZoomOut, Qt::LeftButton);
    canvas->Form->RepeatRect = unit;
    ASSERT_EQ(messages.Shown.size(), 1u);
    const LogSource source = lastLogSource();
    EXPECT_EQ(source.File, "AutoRepView");
    EXPECT_EQ(source.Function, "TAutoRepViewForm::ReDrawImage");
}

// The lattice run names the step that failed: the capture of a cell that
// has no area, the pull into an image whose mask area cannot be read.
TEST(LatticeFailureLogTest, TheRunNamesTheCaptureOrThePullThatFailed)
{
    struct Case {
        const char* name;
        bool emptyCell;
        const char* function;
    };
    const Case cases[] = {
        { "a cell of no area", true, "TLattice::CaptureRectArea" },
        { "a mask area that cannot be read", false, "TLattice::pull_image_repro" },
    };
    // Canvas and form are built anew for each case, so the damage done for one does not reach the
    // next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        repeattest::Canvas canvas(8, 60, 40);
        TImageAssembleForm form;
        form.show();
        QTest::mouseClick(form.rzbtIARepeat, Qt::LeftButton);
        canvas.Select(QRect(10, 10, 20, 12));
        form.UpdateControls();
        QTest::mouseClick(form.rzbtIASetGrid, Qt::LeftButton);
        QTest::mouseClick(form.rzbtIAModifyGrid, Qt::LeftButton);
        // A click on a disabled button does nothing, so a setup that went wrong is caught here and
        // not as a missing message.
        ASSERT_TRUE(form.rzbtRun->isEnabled());
        if (c.emptyCell) {
            // Left and right corners coincide at x = 10, giving a cell 12 high and 0 wide.
            form.Lattice.Init(QPoint(10, 10), QPoint(10, 10), QPoint(10, 22), QPoint(10, 22));
        } else {
            canvas.Form->MaskArea = true;
            canvas.View->SetMask(new TUnionBitmap);  // never created
        }
        QFile::remove(ErrorLogFileName());
        repeattest::Messages messages;
        QTest::mouseClick(form.rzbtRun, Qt::LeftButton);
        // Both are reset whichever case ran, and before the ASSERT, so that the window is not left
        // with the uncreated mask if the test stops there.
        canvas.Form->MaskArea = false;
        canvas.View->SetMask(nullptr);
        ASSERT_EQ(messages.Shown.size(), 1u);
        const LogSource source = lastLogSource();
        EXPECT_EQ(source.File, "ImageAssemble_F");
        EXPECT_EQ(source.Function, c.function);
    }
}

} // namespace

// The grouping workspace's clean-up filters, grouping files and blur step as
// a user reaches them: tool 6 on a full-colour design of flat colours with
// specks, grouping by picked colours, then the filter panel's RUN, undo,
// Shift+S / Shift+L through the file dialogs, and the blur dialog.
#include "GroupingWorkspaceFrame.h"

#include "effects/SelectionTrackBar.h"
#include "effects/blurControl_F.h"
#include "files/AtomicFile.h"
#include "foundation/Configuration.h"
#include "grouping/ColorGrouping.h"
#include "grouping/FilterArea.h"
#include "grouping/GroupingFile.h"
#include "grouping/NewGrouingUndo.h"
#include "imaging/UnionBitmap.h"
#include "viewer/MainForm.h"

#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QToolButton>
#include <functional>
#include <sys/stat.h>
#include <set>

namespace {

using namespace lumora::test;

// Grouping gives picked white as 0xFEFEFE.
constexpr uint32_t White = 0xFFFFFF, GroupedWhite = 0xFEFEFE, Black = 0x000000;

class GroupingCleanUpEndToEndTest : public GroupingWorkspaceFrame {
protected:
    void TearDown() override
    {
        GroupingScratchFails = nullptr;
        SetAtomicWriteBudget(-1);
        GroupingWorkspaceFrame::TearDown();
    }
    // White with a black block, two black 3 x 3 specks and a 6 x 6 one.
    void paintSpeckledDesign()
    {
        newDesignOfSize(24, DesignWidth, DesignHeight);
        ASSERT_NE(MainImageForm, nullptr);
        TUnionBitmap& design = *MainImageForm->iMainImage->CurrentBitmap;
        ASSERT_TRUE(design.BeginLineAccess());
        for (int y = 0; y < design.Height; ++y) {
            uint8_t* row = design.ReadLine(y);
            for (int x = 0; x < design.Width; ++x)
                PutColor(row + 3 * x, inBlack(x, y) ? Black : White);
            design.WriteLine(y);
        }
        design.EndLineAccess();
    }
    static bool inBlack(int x, int y)
    {
        return QRect(40, 40, 80, 60).contains(x, y) || QRect(150, 50, 3, 3).contains(x, y)
            || QRect(200, 120, 3, 3).contains(x, y) || QRect(180, 20, 6, 6).contains(x, y);
    }
    static uint32_t colourAt(TNewGroupingForm& w, QPoint p) { return w.imageBitmap->GetPixel(p.x(), p.y()) & 0xFFFFFF; }
    static void pick(TNewGroupingForm& w, QPoint p)
    {
        QTest::mouseClick(w.Image, Qt::LeftButton, Qt::ShiftModifier, at(w, p));
        QCoreApplication::processEvents();
    }
    // Groups the design into white and black by picks and RUN.
    TNewGroupingForm& openGrouped()
    {
        paintSpeckledDesign();
        TNewGroupingForm& w = openWorkspace();
        click(w.sbInitGrouping);
        pick(w, { 5, 5 });
        pick(w, { 60, 60 });
        EXPECT_EQ(w.groupingColors, (std::vector<uint32_t> { GroupedWhite, Black }));
        click(w.sbGrouping);
        EXPECT_TRUE(w.fileteringButton->isEnabled());
        return w;
    }
    // The filter panel with one colour picked as a single pixel.
    static void chooseFilterColour(TNewGroupingForm& w, QPoint p)
    {
        if (w.filterPanel->isHidden())
            click(w.fileteringButton);
        if (!w.filterColorBlockBtn->isChecked())
            click(w.filterColorBlockBtn);
        pick(w, p);
    }
    static QPushButton* runButton(TNewGroupingForm& w, const char* name)
    {
        return w.findChild<QPushButton*>(QLatin1String(name));
    }
    // Shift+S or Shift+L with the path typed into the file dialog.
    void fileKey(TNewGroupingForm& w, Qt::Key key, const QString& path)
    {
        MainForm->ExecModal = [path](QDialog& dialog) { return typeIntoFileDialog(dialog, path); };
        QTest::keyClick(w.Image, key, Qt::ShiftModifier);
        QCoreApplication::processEvents();
        answerDialogs(*MainForm);
    }
    // The blur dialog: the track bar one step right by key, then OK or Cancel.
    void runBlur(TNewGroupingForm& w, bool ok)
    {
        MainForm->ExecModal = [ok](QDialog& dialog) {
            auto* blur = dynamic_cast<TblurControlForm*>(&dialog);
            if (!blur)
                return int(QDialog::Rejected);
            QTimer::singleShot(0, blur, [blur, ok] {
                QTest::keyClick(blur->controlTrackBar, Qt::Key_Right);
                QTest::mouseClick(ok ? blur->OKBitBtn : blur->cancleBtn, Qt::LeftButton);
            });
            return dialog.exec();
        };
        click(w.blurButton);
        answerDialogs(*MainForm);
    }
    static QByteArray readAll(const QString& path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
};

} // namespace

TEST_F(GroupingCleanUpEndToEndTest, SpeckCleanUpRunsUndoesAndRefusesWithoutScratch)
{
    TNewGroupingForm& w = openGrouped();
    const std::vector<uint8_t> grouped = imagePixels(*w.imageBitmap);
    ASSERT_EQ(colourAt(w, { 151, 51 }), Black);

    // Speck clean-up of black, size 10: the 3 x 3 specks go, the 4 x 4 and the block stay.
    click(w.fileteringButton);
    ASSERT_TRUE(w.filterBigScaleBtn->isChecked());
    EXPECT_EQ(w.RxSpinEdit1->value(), 10);
    chooseFilterColour(w, { 151, 51 });
    ASSERT_EQ(w.filterColors, std::vector<uint32_t> { Black });
    const int stepsBefore = w.undo->Count();
    click(runButton(w, "filterRunBtn"));
    for (QPoint p : { QPoint(150, 50), QPoint(152, 52), QPoint(201, 121) })
        EXPECT_EQ(colourAt(w, p), GroupedWhite) << p.x() << "," << p.y();
    for (QPoint p : { QPoint(182, 22), QPoint(60, 60) })
        EXPECT_EQ(colourAt(w, p), Black) << p.x() << "," << p.y();
    EXPECT_EQ(w.undo->Count(), stepsBefore + 1);
    EXPECT_EQ(w.undo->KindAt(w.undo->Current()), NewGrouingUndo::kFilter);
    EXPECT_EQ(w.lastFilterColors, std::vector<uint32_t> { Black });
    ASSERT_TRUE(w.UndoBtn->isEnabled());
    click(w.UndoBtn);
    EXPECT_EQ(imagePixels(*w.imageBitmap), grouped);

    // A click selects the size's text; a typed size of 2 leaves the 3 x 3 specks.
    chooseFilterColour(w, { 151, 51 });
    auto* sizeText = w.RxSpinEdit1->findChild<QLineEdit*>();
    ASSERT_NE(sizeText, nullptr);
    QTest::mouseClick(sizeText, Qt::LeftButton);
    EXPECT_EQ(sizeText->selectedText(), QStringLiteral("10"));
    QTest::keyClicks(sizeText, QStringLiteral("2"));
    EXPECT_EQ(w.RxSpinEdit1->value(), 2);
    click(runButton(w, "filterRunBtn"));
    EXPECT_EQ(colourAt(w, { 151, 51 }), Black);
    click(w.UndoBtn);
    EXPECT_EQ(imagePixels(*w.imageBitmap), grouped);

    // No scratch: the message, the image as it was, and no step left behind.
    chooseFilterColour(w, { 151, 51 });
    questions.clear();
    const int current = w.undo->Current();
    GroupingScratchFails = [] { return true; };
    click(runButton(w, "filterRunBtn"));
    GroupingScratchFails = nullptr;
    EXPECT_EQ(questions, QStringList { GetMessageText(ErrNoMemory) });
    EXPECT_EQ(imagePixels(*w.imageBitmap), grouped);
    EXPECT_EQ(w.undo->Current(), current);
    EXPECT_FALSE(w.undo->CanRedo());
    EXPECT_FALSE(w.RedoBtn->isEnabled());

    // Outline clean-up wants exactly one colour; texture removal runs on the grouping colours.
    click(w.findChild<QToolButton*>(QStringLiteral("filterColorAllBtn")));
    ASSERT_EQ(w.filterColors.size(), size_t(2));
    click(w.EraseOutLineBtn);
    EXPECT_FALSE(w.filterBigScaleBtn->isChecked());
    EXPECT_FALSE(w.RxSpinEdit1->isVisible());
    questions.clear();
    click(runButton(w, "filterRunBtn"));
    EXPECT_EQ(questions, QStringList { w.stringTable.GetString(45) });
    EXPECT_EQ(w.undo->Current(), current);
    EXPECT_EQ(imagePixels(*w.imageBitmap), grouped);
    click(w.EraseOrganizationBtn);
    EXPECT_FALSE(w.EraseOutLineBtn->isChecked());
    EXPECT_EQ(w.filterPanel->height(), 95);
    EXPECT_FALSE(w.subFilterPanel->isVisible());
    click(runButton(w, "filterRunBtn1"));
    EXPECT_EQ(w.undo->Current(), current + 1);
    EXPECT_EQ(w.undo->KindAt(w.undo->Current()), NewGrouingUndo::kFilter);

    // Speck clean-up with no filter colour: the message, no step.
    click(w.filterBigScaleBtn);
    click(w.findChild<QToolButton*>(QStringLiteral("filterColorClearBtn")));
    questions.clear();
    click(runButton(w, "filterRunBtn"));
    EXPECT_EQ(questions, QStringList { w.stringTable.GetString(61) });
    EXPECT_EQ(w.undo->Current(), current + 1);
}

// A black seam between red and green, both as far from black: the outline
// clean-up gives the seam the later of the two picked grouping colours.
TEST_F(GroupingCleanUpEndToEndTest, OutlineCleanUpTakesTheLaterOfTwoEquallyNearColours)
{
    constexpr uint32_t Red = 0x0000C8, Green = 0x00C800;
    constexpr int Seam = 100;
    newDesignOfSize(24, DesignWidth, DesignHeight);
    ASSERT_NE(MainImageForm, nullptr);
    TUnionBitmap& design = *MainImageForm->iMainImage->CurrentBitmap;
    ASSERT_TRUE(design.BeginLineAccess());
    for (int y = 0; y < design.Height; ++y) {
        uint8_t* row = design.ReadLine(y);
        for (int x = 0; x < design.Width; ++x)
            PutColor(row + 3 * x, x < Seam ? Red : x == Seam ? Black : Green);
        design.WriteLine(y);
    }
    design.EndLineAccess();
    TNewGroupingForm& w = openWorkspace();
    click(w.sbInitGrouping);
    for (QPoint p : { QPoint(50, 50), QPoint(Seam, 50), QPoint(150, 50) })
        pick(w, p);
    ASSERT_EQ(w.groupingColors, (std::vector<uint32_t> { Red, Black, Green }));
    ASSERT_EQ(colourAt(w, { Seam, 50 }), Black);

    chooseFilterColour(w, { Seam, 50 });
    ASSERT_EQ(w.filterColors, std::vector<uint32_t> { Black });
    click(w.EraseOutLineBtn);
    click(runButton(w, "filterRunBtn"));
    EXPECT_EQ(colourAt(w, { Seam, 50 }), Green);
    EXPECT_EQ(colourAt(w, { Seam - 1, 50 }), Red);
}

// Grouping colours kept from an earlier session beyond the grouping list's
// room come back only as many as the list holds: Last restores them without
// a refusal per colour, and a grouping file saved with them opens again.
TEST_F(GroupingCleanUpEndToEndTest, LastGroupingColoursBeyondTheListsRoomAreHeldToIt)
{
    std::vector<uint32_t> kept;
    {
        QFile out(UserDezudezFile(QStringLiteral("backupGroupingColorList.tmp")));
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text));
        QByteArray text = "256\n";
        for (int i = 0; i < 256; ++i) {
            text += QByteArray::number(i) + ' ' + QByteArray::number(255 - i) + " 7\n";
            kept.push_back(uint32_t(i) << 16 | uint32_t(255 - i) << 8 | 7u);
        }
        out.write(text);
    }
    kept.resize(size_t(MaxGroupingColors));
    paintSpeckledDesign();
    TNewGroupingForm& w = openWorkspace();
    EXPECT_EQ(w.lastGroupingColors, kept);
    click(w.sbInitGrouping);
    click(w.findChild<QToolButton*>(QStringLiteral("groupingLastBtn")));
    EXPECT_EQ(w.groupingColors, kept);
    EXPECT_TRUE(questions.isEmpty()) << questions.size() << " messages, the first: " << questions.value(0).toStdString();

    const QString saved = scratch.file("kept.ngf");
    fileKey(w, Qt::Key_S, saved);
    ASSERT_TRUE(QFile::exists(saved));
    questions.clear();
    answer = mrYes;
    fileKey(w, Qt::Key_L, saved);
    ASSERT_EQ(questions.size(), 1) << "only the question: the file loads; then " << questions.value(1).toStdString();
    EXPECT_EQ(w.lastGroupingColors, kept);

    // A colour list past what the reader takes back is not saved: the save
    // says so before a name is asked for.
    const std::vector<uint32_t> found = w.imageColors;
    w.imageColors.assign(size_t(GroupingFileMaxImageColors) + 1, 0);
    const QString refused = scratch.file("refused.ngf");
    questions.clear();
    bool asked = false;
    MainForm->ExecModal = [&asked](QDialog&) {
        asked = true;
        return int(QDialog::Rejected);
    };
    QTest::keyClick(w.Image, Qt::Key_S, Qt::ShiftModifier);
    QCoreApplication::processEvents();
    w.imageColors = found;
    EXPECT_FALSE(asked);
    EXPECT_FALSE(QFile::exists(refused));
    ASSERT_EQ(questions.size(), 1);
    EXPECT_TRUE(questions.front().contains(QString::number(GroupingFileMaxImageColors))) << questions.front().toStdString();
}

// A grouping file the program may not open, or a place it cannot create
// one: the file's own message with its name, and the workspace as it was.
TEST_F(GroupingCleanUpEndToEndTest, RefusedGroupingFilesAreReportedByTheirName)
{
    TNewGroupingForm& w = openGrouped();
    const std::vector<uint8_t> grouped = imagePixels(*w.imageBitmap);
    TUnionBitmap* before = w.imageBitmap.get();

    // A pipe is no file to read (and an open of it would wait for a writer).
    const QString pipe = scratch.file("pipe.ngf");
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    questions.clear();
    answer = mrYes;
    fileKey(w, Qt::Key_L, pipe);
    EXPECT_EQ(questions, QStringList { GetMessageText(ErrOpenFile) + '\n' + pipe });

    const QString nowhere = scratch.file("no such folder/work.ngf");
    questions.clear();
    fileKey(w, Qt::Key_S, nowhere);
    EXPECT_EQ(questions, QStringList { GetMessageText(ErrCreateFile) + '\n' + nowhere });
    EXPECT_FALSE(QFile::exists(nowhere));

    EXPECT_EQ(w.imageBitmap.get(), before);
    EXPECT_EQ(imagePixels(*w.imageBitmap), grouped);
}

TEST_F(GroupingCleanUpEndToEndTest, SavesAndReopensAGroupingFileByItsKeys)
{
    TNewGroupingForm& w = openGrouped();
    const std::vector<uint8_t> grouped = imagePixels(*w.imageBitmap);
    const std::vector<uint8_t> original = imagePixels(*w.originalBitmap);
    const std::vector<uint32_t> found = w.imageColors;
    ASSERT_FALSE(found.empty());
    const QString typed = scratch.file("work");
    const QString saved = typed + QStringLiteral(".ngf");

    fileKey(w, Qt::Key_S, typed);
    ASSERT_TRUE(QFile::exists(saved)) << "the name gets its extension";
    const QByteArray file = readAll(saved);
    EXPECT_EQ(file.left(12).toHex(), QByteArray("82000000f0000000b4000000"));

    // The work goes on, then the file is taken up again.
    chooseFilterColour(w, { 151, 51 });
    click(runButton(w, "filterRunBtn"));
    ASSERT_NE(imagePixels(*w.imageBitmap), grouped);
    questions.clear();
    answer = mrYes;
    fileKey(w, Qt::Key_L, saved);
    EXPECT_EQ(questions.size(), 1) << "the question before the work is dropped";
    EXPECT_EQ(imagePixels(*w.imageBitmap), grouped);
    EXPECT_EQ(imagePixels(*w.originalBitmap), original);
    EXPECT_EQ(w.imageColors, found);
    EXPECT_EQ(w.lastGroupingColors, (std::vector<uint32_t> { GroupedWhite, Black }));
    EXPECT_EQ(w.Image->CurrentBitmap, w.imageBitmap.get());
    EXPECT_FALSE(w.UndoBtn->isEnabled());
    EXPECT_TRUE(w.ColorInImagePanel->isVisible());
    EXPECT_TRUE(w.fileteringButton->isEnabled());
    // What is open can be worked on and undone.
    chooseFilterColour(w, { 151, 51 });
    click(runButton(w, "filterRunBtn"));
    EXPECT_EQ(colourAt(w, { 151, 51 }), GroupedWhite);
    click(w.UndoBtn);
    EXPECT_EQ(imagePixels(*w.imageBitmap), grouped);

    // A write that fails half way keeps the old file and says so.
    answer = mrOk;
    questions.clear();
    SetAtomicWriteBudget(100);
    fileKey(w, Qt::Key_S, saved);
    SetAtomicWriteBudget(-1);
    ASSERT_EQ(questions.size(), 2) << "replace question, then the failure";
    EXPECT_EQ(questions.back(), GetMessageText(ErrWriteFile) + '\n' + saved);
    EXPECT_EQ(readAll(saved), file);

    // A file that is not a grouping file: its code, the workspace as it was.
    const QString bad = scratch.file("bad.ngf");
    for (const QByteArray& bytes : { file.left(file.size() / 2), QByteArray("\x89PNG\r\n\x1a\n0000") }) {
        QFile out(bad);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(bytes);
        out.close();
        TUnionBitmap* before = w.imageBitmap.get();
        questions.clear();
        answer = mrYes;
        fileKey(w, Qt::Key_L, bad);
        EXPECT_EQ(questions.back(), GetMessageText(ErrReadFile) + '\n' + bad);
        EXPECT_EQ(w.imageBitmap.get(), before);
        EXPECT_EQ(imagePixels(*w.imageBitmap), grouped);
        EXPECT_EQ(w.imageColors, found);
    }
    // Another version word loads the same.
    const QString other = scratch.file("other.ngf");
    QByteArray otherVersion = file;
    otherVersion[0] = char(131);
    {
        QFile out(other);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(otherVersion);
    }
    questions.clear();
    answer = mrYes;
    fileKey(w, Qt::Key_L, other);
    EXPECT_EQ(questions.size(), 1) << "only the question: the file loads";
    EXPECT_EQ(imagePixels(*w.imageBitmap), grouped);
    EXPECT_EQ(w.imageColors, found);
    // Answering No to the question leaves everything.
    answer = mrNo;
    TUnionBitmap* before = w.imageBitmap.get();
    fileKey(w, Qt::Key_L, saved);
    EXPECT_EQ(w.imageBitmap.get(), before);
}

// The colour preview keeps Blur, Grouping and Colour Change off; leaving it
// by Return gives all three back, and the Image view gives back the
// workspace as it stands, also after a file was loaded under the Original.
TEST_F(GroupingCleanUpEndToEndTest, PreviewReturnAndTheImageViewGiveTheFunctionButtonsBack)
{
    TNewGroupingForm& w = openGrouped();
    const QString saved = scratch.file("work.ngf");
    fileKey(w, Qt::Key_S, saved);
    ASSERT_TRUE(QFile::exists(saved));
    const std::vector<QToolButton*> previewOff = { w.blurButton, w.sbInitGrouping, w.colorChangeBtn };
    const auto expectEnabled = [](const std::vector<QToolButton*>& buttons, bool enabled, const char* when) {
        for (QToolButton* b : buttons)
            EXPECT_EQ(b->isEnabled(), enabled) << when << ": " << b->objectName().toStdString();
    };
    ASSERT_FALSE(w.imageColorShapes.empty());
    QTest::mouseClick(w.imageColorShapes.front(), Qt::LeftButton);
    QCoreApplication::processEvents();
    ASSERT_TRUE(w.colorPreviewOn);
    expectEnabled(previewOff, false, "preview");
    click(w.RadioOriginal);
    EXPECT_FALSE(w.ColorInImagePanel->isVisible()) << "the Original view hides the image's colours";
    click(w.RadioImage);
    expectEnabled(previewOff, false, "preview after the Original");
    EXPECT_TRUE(w.ColorInImagePanel->isVisible());
    click(w.returnPreviewBtn);
    ASSERT_FALSE(w.colorPreviewOn);
    expectEnabled(previewOff, true, "after Return");

    // A file loaded while the Original shows: the view and the choice are the
    // Image's, and the buttons those of the loaded work.
    QTest::mouseClick(w.imageColorShapes.front(), Qt::LeftButton);
    QCoreApplication::processEvents();
    ASSERT_TRUE(w.colorPreviewOn);
    click(w.RadioOriginal);
    answer = mrYes;
    fileKey(w, Qt::Key_L, saved);
    EXPECT_FALSE(w.colorPreviewOn);
    EXPECT_EQ(w.Image->CurrentBitmap, w.imageBitmap.get());
    EXPECT_TRUE(w.RadioImage->isChecked());
    EXPECT_FALSE(w.RadioOriginal->isChecked());
    expectEnabled(previewOff, true, "after the load");
    expectEnabled({ w.fileteringButton, w.workAreaBitBtn, w.sbInitHalftone }, true, "after the load");
    EXPECT_FALSE(w.UndoBtn->isEnabled());
    // The Original and back again keep them.
    click(w.RadioOriginal);
    click(w.RadioImage);
    expectEnabled(previewOff, true, "Image after the load");
}

TEST_F(GroupingCleanUpEndToEndTest, BlurAcceptedIsOneUndoStepAndCancelledChangesNothing)
{
    TNewGroupingForm& w = openGrouped();
    const std::vector<uint8_t> grouped = imagePixels(*w.imageBitmap);
    const std::vector<uint8_t> halftone = imagePixels(*w.halftoneSourceBitmap);
    ASSERT_TRUE(w.ColorInImagePanel->isVisible());

    runBlur(w, false);
    EXPECT_EQ(imagePixels(*w.imageBitmap), grouped);
    EXPECT_EQ(imagePixels(*w.halftoneSourceBitmap), halftone);
    EXPECT_TRUE(w.ColorInImagePanel->isVisible());
    EXPECT_EQ(w.functionMode.GetMode(), TNewGroupingForm::fmNone);

    const int steps = w.undo->Count();
    runBlur(w, true);
    const std::vector<uint8_t> blurred = imagePixels(*w.imageBitmap);
    EXPECT_NE(blurred, grouped);
    EXPECT_EQ(imagePixels(*w.halftoneSourceBitmap), blurred);
    EXPECT_EQ(w.undo->Count(), steps + 1);
    EXPECT_EQ(w.undo->KindAt(w.undo->Current()), NewGrouingUndo::kBlur);
    // The grouping result is gone: grouping comes first again.
    EXPECT_FALSE(w.ColorInImagePanel->isVisible());
    for (QToolButton* b : { w.fileteringButton, w.colorChangeBtn, w.workAreaBitBtn, w.sbInitHalftone })
        EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();
    for (QToolButton* b : { w.blurButton, w.sbInitGrouping, w.UndoBtn })
        EXPECT_TRUE(b->isEnabled()) << b->objectName().toStdString();

    click(w.UndoBtn);
    EXPECT_EQ(imagePixels(*w.imageBitmap), grouped);
    EXPECT_EQ(imagePixels(*w.halftoneSourceBitmap), halftone);
}

// The blur dialog's track bar marks the position it starts at, 5.
TEST_F(GroupingCleanUpEndToEndTest, TheBlurTrackBarMarksItsStartingPosition)
{
    TNewGroupingForm& w = openGrouped();
    bool looked = false;
    MainForm->ExecModal = [&looked](QDialog& dialog) {
        auto* blur = dynamic_cast<TblurControlForm*>(&dialog);
        if (!blur)
            return int(QDialog::Rejected);
        QTimer::singleShot(0, blur, [blur, &looked] {
            auto* bar = dynamic_cast<TSelectionTrackBar*>(blur->controlTrackBar);
            EXPECT_NE(bar, nullptr);
            if (bar) {
                looked = true;
                EXPECT_EQ(bar->SelectionMark(), 5);
                const QImage shown = bar->grab().toImage();
                int marked = 0, elsewhere = 0;
                for (int x = 0; x < shown.width(); ++x)
                    (std::abs(x - bar->MarkX()) <= 3 ? marked : elsewhere)
                        += shown.pixelColor(x, 1) == TSelectionTrackBar::MarkColour() ? 1 : 0;
                EXPECT_GT(marked, 0) << "the mark under position 5";
                EXPECT_EQ(elsewhere, 0);
                QTest::keyClick(bar, Qt::Key_Right);
                EXPECT_EQ(bar->SelectionMark(), 5) << "the mark stays where the bar started";
            }
            QTest::mouseClick(blur->cancleBtn, Qt::LeftButton);
        });
        return dialog.exec();
    };
    click(w.blurButton);
    answerDialogs(*MainForm);
    EXPECT_TRUE(looked);
}

// The image's colour list belongs to a grouped image: a blur empties it, a
// blur taken back makes it again from the grouped image, undoing to the
// start empties it, and the Image view offers the grouped tools only with it.
TEST_F(GroupingCleanUpEndToEndTest, TheColourListFollowsTheGroupedImageThroughBlurUndoAndTheImageView)
{
    TNewGroupingForm& w = openGrouped();
    const auto expectGrouped = [&w](bool grouped, const char* when) {
        EXPECT_EQ(w.ColorInImagePanel->isVisible(), grouped) << when;
        for (QToolButton* b : { w.fileteringButton, w.colorChangeBtn, w.workAreaBitBtn, w.sbInitHalftone })
            EXPECT_EQ(b->isEnabled(), grouped) << when << ": " << b->objectName().toStdString();
        const std::set<uint32_t> listed(w.imageColors.begin(), w.imageColors.end());
        const std::set<uint32_t> wanted = grouped ? std::set<uint32_t> { GroupedWhite, Black } : std::set<uint32_t> {};
        EXPECT_EQ(listed, wanted) << when;
        EXPECT_EQ(w.imageColorShapes.size(), w.imageColors.size()) << when;
    };
    const auto throughOriginal = [&w] {
        click(w.RadioOriginal);
        click(w.RadioImage);
    };
    expectGrouped(true, "grouped");

    runBlur(w, true);
    expectGrouped(false, "blurred");
    throughOriginal();
    expectGrouped(false, "blurred, then the Original and the Image");
    click(w.UndoBtn);
    expectGrouped(true, "blur undone");
    throughOriginal();
    expectGrouped(true, "blur undone, then the Original and the Image");
    click(w.RedoBtn);
    expectGrouped(false, "blur redone");

    click(w.UndoBtn);
    click(w.UndoBtn);
    ASSERT_FALSE(w.UndoBtn->isEnabled());
    expectGrouped(false, "back at the start");
    throughOriginal();
    expectGrouped(false, "at the start, then the Original and the Image");
}

// Any new step drops what was undone: Redo goes grey.
TEST_F(GroupingCleanUpEndToEndTest, ANewStepAfterAnUndoLeavesNothingToRedo)
{
    TNewGroupingForm& w = openGrouped();
    const auto selectAll = [&w] {
        click(w.workAreaBitBtn);
        click(w.sbFullBtn);
    };
    const struct {
        const char* name;
        std::function<void()> make;
    } steps[] = {
        { "selection", selectAll },
        { "grouping",
            [&w] {
                click(w.sbInitGrouping);
                pick(w, { 5, 5 });
                pick(w, { 60, 60 });
                click(w.sbGrouping);
            } },
        { "halftone",
            [&w] {
                click(w.sbInitHalftone);
                pick(w, { 60, 60 });
                click(w.sbHalftone);
            } },
        { "pen",
            [&w] {
                click(w.colorChangeBtn);
                ASSERT_EQ(w.ColorChangeControl->currentWidget(), w.PenTabSheet);
                pick(w, { 5, 5 });
                pick(w, { 60, 60 });
                ASSERT_TRUE(w.targetPicked);
                QTest::mouseClick(w.Image, Qt::LeftButton, Qt::NoModifier, at(w, { 10, 10 }));
                QCoreApplication::processEvents();
            } },
    };
    for (const auto& step : steps) {
        selectAll();
        ASSERT_FALSE(w.RedoBtn->isEnabled()) << step.name;
        click(w.UndoBtn);
        ASSERT_TRUE(w.RedoBtn->isEnabled()) << step.name;
        const int before = w.undo->Count();
        step.make();
        EXPECT_EQ(w.undo->Count(), before) << step.name << ": the undone step gives way to the new one";
        EXPECT_FALSE(w.undo->CanRedo()) << step.name;
        EXPECT_FALSE(w.RedoBtn->isEnabled()) << step.name;
    }
}

// A design's vector objects, a motif path among them, wherever the design
// goes: the overview, the thumbnail of the saved design file, a PNG picture
// whose rasterize question is answered Yes, and a page printed to a PDF file.
#include "FrameInput.h"
#include "VectorCanvasInput.h"

#include "files/FileType.h"
#include "files/SarvikTag.h"
#include "files/SearchFile.h"
#include "print/PrinterHost.h"
#include "repeat/AutoRepeat.h"
#include "print/TPrint_F.h"
#include "support/PdfPages.h"
#include "tools/MainMenu.h"
#include "tools/ToolForm.h"
#include "viewer/FullView.h"
#include "viewer/RasterizeDialog.h"
#include "views/VQStretchImage.h"
#include "vector/WordList.h"
#include "vectortool/VecDraw.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QPrinterInfo>
#include <QToolButton>

namespace {

using namespace lumora::test;

constexpr uint32_t MotifInk = 0xFF0000;  // blue, as COLORREF

bool motifBlue(const QColor& c)
{
    return c.blue() > 200 && c.red() < 80 && c.green() < 80;
}

int blueIn(const QImage& image, const QRect& area)
{
    int count = 0;
    const QRect inside = area.intersected(image.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            count += motifBlue(image.pixelColor(x, y));
    return count;
}

class VectorEverywhereEndToEnd : public VectorCanvasTest {
protected:
    // A 24-bit design with a rectangle drawn by the vector tool and a motif
    // path: four 10 x 10 blue squares along the line y 140 from x 20 to 220.
    void startDesign()
    {
        startFrame();
        newSmallDesign(24);
        ASSERT_NE(MainImageForm, nullptr);
        pickColour(2);
        press(MainMenuForm->Button(TToolTag::sbVector));
        ASSERT_NE(VectorForm, nullptr);
        press(VectorForm->sbRect);
        drag({ 30, 30 }, { 100, 80 });
        ASSERT_EQ(objects().size(), 1u);
        // The motif panel that makes motif paths is not reachable yet: the
        // path is placed in the window's list as a file would bring it.
        const int32_t key = TVecDraw::LayerKeyOf(*MainImageForm);
        auto path = std::make_unique<TVecData>(key);
        path->Kind = VecBezier;
        path->Count = 1;
        path->ResizePoints(4);
        path->Points = { { 20, 140 }, { 90, 140 }, { 150, 140 }, { 220, 140 } };
        path->LineWidth = 1;
        auto square = std::make_unique<TVecData>(key);
        square->Kind = VecBezier;
        square->Count = 4;
        square->ResizePoints(13);
        const QPointF corners[] = { { 0, 0 }, { 10, 0 }, { 10, 10 }, { 0, 10 }, { 0, 0 } };
        for (int i = 0; i < 4; ++i)
            for (int k = 0; k < 3; ++k)
                square->Points[size_t(3 * i + k)] = corners[i] + (corners[i + 1] - corners[i]) * (k / 3.0);
        square->Points[12] = corners[4];
        square->Closed = 1;
        square->Filled = 1;
        square->FillColor = square->LineColor = MotifInk;
        square->LineWidth = 1;
        square->UpdateBounds();
        path->Children.push_back(std::move(square));
        path->MotifPath = 1;
        path->MotifMode = 1;
        path->MotifCount = 4;
        path->MotifScale = 1;
        path->MotifWidth = path->MotifHeight = 10;
        path->MotifCentreX = path->MotifCentreY = 5;
        path->UpdateBounds();
        MainImageForm->VectorObjects().push_back(std::move(path));
        MainImageForm->iMainImage->OverlayChanged();
        QCoreApplication::processEvents();
    }

    // The rectangle (20, 20)-(170, 120) of a 240 x 180 design repeated by
    // the auto repeat tool: the canvas grows and the unit stands apart from
    // its home; the shift from the unit on the repeat window to its home.
    static QPoint startRepeat()
    {
        QToolButton* window = MainMenuForm->Button(TToolTag::sbWindow);
        press(window);
        drag({ 20, 20 }, { 170, 120 });
        press(window);
        press(MainMenuForm->Button(TToolTag::sbAutoRepeat));
        EXPECT_TRUE(MainImageForm->IsRepeat);
        const TileRect unit = MainImageForm->RepeatRect;
        return QPoint(20, 20) - QPoint(unit.left, unit.top);
    }
    static void stopRepeat()
    {
        press(MainMenuForm->Button(TToolTag::sbAutoRepeat));
        ASSERT_NE(AutoRepeatForm, nullptr);
        press(AutoRepeatForm->rzbtStop);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ASSERT_FALSE(MainImageForm->IsRepeat);
    }
    // File > Save As by mouse into a scratch folder.
    void saveAsByMenu(const QString& name)
    {
        const QString folder = scratch.file("repeat");
        ASSERT_TRUE(QDir().mkpath(folder));
        MainForm->ExecModal = [path = folder + u'/' + name](QDialog& dialog) { return typeIntoFileDialog(dialog, path); };
        ASSERT_TRUE(clickMenuItem(*MainForm, MainForm->FileItem, MainForm->FSaveAsItem));
        answerDialogs(*MainForm);
        ASSERT_TRUE(QFile::exists(folder + u'/' + name));
    }
    // File > Close (changes given up), then File > Reopen of the newest.
    void closeAndReopen()
    {
        SetMessageDialogHandler([](const TMessageRequest& request) { return request.Buttons & mbNo ? mrNo : mrOk; });
        ASSERT_TRUE(clickMenuItem(*MainForm, MainForm->FileItem, MainForm->FCloseItem));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        ASSERT_EQ(MainForm->MDIChildCount(), 0);
        const QList<QAction*> recent = MainForm->FReopenItem->actions();
        ASSERT_FALSE(recent.isEmpty());
        ASSERT_TRUE(clickSubmenuItem(*MainForm, MainForm->FileItem, { MainForm->FReopenItem }, recent.front()));
        ASSERT_NE(MainImageForm, nullptr);
    }
    static std::tuple<int, int, int, int> of(const TileRect& r, QPoint by = QPoint())
    {
        return std::tuple(r.left + by.x(), r.top + by.y(), r.right + by.x(), r.bottom + by.y());
    }

    static QImage thumbnailOf(const QString& path)
    {
        TFileInfor entry;
        EXPECT_EQ(LoadFromSarvikTag(path, QFileInfo(path).size(), entry, ftTfc), 0u);
        return entry.Thumbnail ? entry.Thumbnail->convertToFormat(QImage::Format_RGB32) : QImage();
    }
};

// Saved, closed by File > Close and reopened by File > Reopen: the overview
// shows the design's vector objects again.
TEST_F(VectorEverywhereEndToEnd, OverviewShowsTheObjectsOfAReopenedDesign)
{
    ASSERT_NO_FATAL_FAILURE(startDesign());
    const QString folder = scratch.file("reopen");
    ASSERT_TRUE(QDir().mkpath(folder));
    saveAs(folder + "/motif.tfc", MainForm->FSaveAsItem);
    ASSERT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
    ASSERT_TRUE(clickMenuItem(*MainForm, MainForm->FileItem, MainForm->FCloseItem));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    ASSERT_EQ(MainForm->MDIChildCount(), 0);
    // The overview hidden by View > Full View, shown again after the reopen.
    ASSERT_NE(FullViewForm, nullptr);
    if (FullViewForm->isVisible())
        ASSERT_TRUE(clickMenuItem(*MainForm, MainForm->ViewItem, MainForm->VFullViewItem));
    const QList<QAction*> recent = MainForm->FReopenItem->actions();
    ASSERT_FALSE(recent.isEmpty());
    ASSERT_TRUE(clickSubmenuItem(*MainForm, MainForm->FileItem, { MainForm->FReopenItem }, recent.front()));
    ASSERT_NE(MainImageForm, nullptr);
    ASSERT_EQ(objects().size(), 2u);
    if (!FullViewForm->isVisible())
        ASSERT_TRUE(clickMenuItem(*MainForm, MainForm->ViewItem, MainForm->VFullViewItem));
    ASSERT_TRUE(FullViewForm->isVisible());
    FullViewForm->Image->repaint();
    const QImage overview = FullViewForm->Image->grab().toImage();
    EXPECT_GT(blueIn(overview, overview.rect()), 4) << "the motif copies on the overview";
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
}

TEST_F(VectorEverywhereEndToEnd, MotifCopiesShowInTheOverviewThumbnailPictureAndPrint)
{
    ASSERT_NO_FATAL_FAILURE(startDesign());
    const QString folder = scratch.file("everywhere");
    ASSERT_TRUE(QDir().mkpath(folder));

    // The overview (shown from the start) draws the copies over the design.
    ASSERT_NE(FullViewForm, nullptr);
    FullViewForm->Image->repaint();
    const QImage overview = FullViewForm->Image->grab().toImage();
    EXPECT_GT(blueIn(overview, overview.rect()), 4) << "the motif copies on the overview";

    // The saved design's thumbnail: 240 x 180 fills 80 x 60, the copies
    // stand on row 46 at x 7, 23, 40, 57 (a third of 20, 70, 120, 170).
    saveAs(folder + "/motif.tfc", MainForm->FSaveAsItem);
    ASSERT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
    const QImage thumbnail = thumbnailOf(folder + "/motif.tfc");
    ASSERT_FALSE(thumbnail.isNull());
    for (int x : { 7, 23, 40, 57 })
        EXPECT_GT(blueIn(thumbnail, QRect(x - 2, 44, 5, 5)), 0) << "a copy at " << x;
    EXPECT_EQ(blueIn(thumbnail, QRect(72, 40, 8, 12)), 0) << "none on the path's end";

    // Save As PNG, Yes to the rasterize question: the copies are in the picture.
    const int asked = saveAsPngAnsweringYes(folder + "/motif.png");
    EXPECT_EQ(asked, 1);
    const QImage picture(folder + "/motif.png");
    ASSERT_EQ(picture.size(), QSize(DesignWidth, DesignHeight));
    for (int x : { 20, 70, 120, 170 })
        EXPECT_TRUE(motifBlue(picture.pixelColor(x + 1, 140))) << "a copy at " << x;
    EXPECT_FALSE(motifBlue(picture.pixelColor(218, 140)));
    EXPECT_EQ(objects().size(), 2u);

    // File > Printing to a PDF file: the copies are on the printed page.
    if (!QPrinterInfo::availablePrinters().isEmpty() || !PrinterIsFile() || !haveGhostscript())
        GTEST_SKIP() << "no PDF printer or no ghostscript to read the page back";
    const QString pdf = folder + "/motif.pdf";
    MainForm->ExecModal = [pdf](QDialog& dialog) {
        auto* form = qobject_cast<TTPrintForm*>(&dialog);
        if (!form)
            return int(QDialog::Rejected);
        QTimer::singleShot(0, form, [form, pdf] {
            QTest::mouseClick(form->PdfFileEdit, Qt::LeftButton);
            QTest::keyClick(form->PdfFileEdit, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(form->PdfFileEdit, pdf);
            QTest::mouseClick(form->OKBtn, Qt::LeftButton);
        });
        return dialog.exec();
    };
    ASSERT_TRUE(clickMenuItem(*MainForm, frameMenu(*MainForm, "FileItem"), frameItem(*MainForm, "FPrintingItem")));
    answerDialogs(*MainForm);
    ASSERT_TRUE(QFile::exists(pdf)) << Messages.join('\n').toStdString();
    const QString pages = folder + "/pages";
    QDir().mkpath(pages);
    const std::vector<QImage> printed = renderPdfPages(pdf, pages, 100);
    ASSERT_EQ(printed.size(), 1u);
    EXPECT_GT(blueIn(printed.front(), printed.front().rect()), 20) << "the motif copies on the page";
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
}

} // namespace

// While an auto repeat runs, the repeat layer's objects stand on the repeat
// window with its pixels, where the unit sits apart from its place in the
// design: a save during the repeat writes them home, leaving the design
// unmarked and the objects on the window; Stop takes them home. An object
// deleted meanwhile makes way for one drawn after it.
TEST_F(VectorEverywhereEndToEnd, ObjectsOfARepeatGoHomeWithTheUnit)
{
    startFrame();
    newSmallDesign(8);
    ASSERT_NE(MainImageForm, nullptr);
    pickColour(2);
    press(MainMenuForm->Button(TToolTag::sbVector));
    press(VectorForm->sbRect);
    drag({ 180, 130 }, { 220, 170 });
    drag({ 40, 40 }, { 60, 60 });
    ASSERT_EQ(objects().size(), 2u);
    const TileRect outside = objects()[0]->Bounds;

    const QPoint by = startRepeat();
    ASSERT_FALSE(by.isNull()) << "the unit must stand apart for the case to tell";
    const TileRect unit = MainImageForm->RepeatRect;
    EXPECT_EQ(of(objects()[0]->Bounds), of(outside, -by)) << "on the repeat window";

    press(MainMenuForm->Button(TToolTag::sbVector));
    press(VectorForm->sbObjectEdit);
    const TileRect inUnit = objects()[1]->Bounds;
    click({ (inUnit.left + inUnit.right) / 2, inUnit.top });
    ASSERT_EQ(selected(), (std::vector<int> { 1 }));
    key(Qt::Key_Delete);
    ASSERT_EQ(objects().size(), 1u);
    press(VectorForm->sbRect);
    drag({ unit.left + 10, unit.top + 10 }, { unit.left + 40, unit.top + 30 });
    ASSERT_EQ(objects().size(), 2u);
    const TileRect drawn = objects()[1]->Bounds;

    ASSERT_NO_FATAL_FAILURE(saveAsByMenu("unit.vaz"));
    EXPECT_FALSE(MainImageForm->Modified);
    EXPECT_TRUE(MainImageForm->IsRepeat);
    EXPECT_EQ(of(objects()[1]->Bounds), of(drawn)) << "the live object stays on the repeat window";

    ASSERT_NO_FATAL_FAILURE(stopRepeat());
    EXPECT_EQ(of(objects()[0]->Bounds), of(outside));
    EXPECT_EQ(of(objects()[1]->Bounds), of(drawn, by)) << "Stop takes the object home with the unit";

    ASSERT_NO_FATAL_FAILURE(closeAndReopen());
    ASSERT_EQ(objects().size(), 2u);
    EXPECT_EQ(of(objects()[0]->Bounds), of(outside));
    EXPECT_EQ(of(objects()[1]->Bounds), of(drawn, by)) << "the file holds the object in the unit's place";
}

// A text along a curve, saved during a repeat, is written on its curve at
// the unit's home.
TEST_F(VectorEverywhereEndToEnd, ATextAlongACurveSavedDuringARepeatStaysOnItsCurve)
{
    startFrame();
    newSmallDesign(8);
    ASSERT_NE(MainImageForm, nullptr);
    const QPoint by = startRepeat();
    const TileRect unit = MainImageForm->RepeatRect;
    press(MainMenuForm->Button(TToolTag::sbVector));
    TVectorForm& form = *VectorForm;
    press(form.sbCurve);
    const int row = unit.top + 50;
    click({ unit.left + 10, row });
    click({ unit.left + 120, row });
    key(Qt::Key_Return);
    ASSERT_EQ(objects().size(), 1u);
    press(form.sbCurveTextDraw);
    click({ unit.left + 60, row });
    QTest::keyClicks(canvas(), QStringLiteral("xyz"));
    key(Qt::Key_Escape);
    ASSERT_EQ(objects().size(), 2u);
    ASSERT_EQ(objects()[1]->Kind, VecPathText);
    ASSERT_EQ(objects()[1]->Words->Path, objects()[0].get());

    ASSERT_NO_FATAL_FAILURE(saveAsByMenu("along.vaz"));
    EXPECT_FALSE(MainImageForm->Modified);
    ASSERT_NO_FATAL_FAILURE(closeAndReopen());
    ASSERT_EQ(objects().size(), 2u);
    const TVecData& along = *objects()[1];
    ASSERT_EQ(along.Kind, VecPathText);
    EXPECT_EQ(along.Words->Path, objects()[0].get()) << "the text follows its curve";
    ASSERT_EQ(along.Words->CharCount(), 3);
    EXPECT_NEAR(along.Words->GetChar(0)->PathY, row + by.y(), 1) << "at the unit's home";
}
// Ctrl+Z taking back the start of a repeat brings the objects home too.
TEST_F(VectorEverywhereEndToEnd, UndoingTheStartOfARepeatBringsTheObjectsHome)
{
    startFrame();
    newSmallDesign(8);
    ASSERT_NE(MainImageForm, nullptr);
    press(MainMenuForm->Button(TToolTag::sbVector));
    press(VectorForm->sbRect);
    drag({ 180, 130 }, { 220, 170 });
    const TileRect before = objects().at(0)->Bounds;
    startRepeat();
    ASSERT_NE(objects()[0]->Bounds.left, before.left);

    key(Qt::Key_Z, Qt::ControlModifier);
    ASSERT_FALSE(MainImageForm->IsRepeat);
    EXPECT_EQ(of(objects()[0]->Bounds), of(before));
}

// Ctrl+Z and Ctrl+Y of the vector tool across the edges of a repeat: the
// objects stand on the repeat window while it runs, and no step puts one
// into the other frame. As with the image history, the start frees what
// was there to redo and holds the earlier steps until the repeat ends, and
// Stop, or Ctrl+Z taking back the start, frees the repeat's own steps.
namespace {

enum class RepeatStep { Draw, Move, Undo, Redo, Start, Stop, UndoStart };

struct RepeatHistoryCase {
    const char* name;
    std::vector<RepeatStep> steps;
    bool objectLeft;
    bool moved;  // where the object stands: as drawn, or moved since
    friend void PrintTo(const RepeatHistoryCase& c, std::ostream* out) { *out << c.name; }
};

class VectorHistoryOverARepeat : public VectorEverywhereEndToEnd,
                                 public ::testing::WithParamInterface<RepeatHistoryCase> {
protected:
    // A rectangle drawn at (40, 40)-(80, 70) of the design, moved by (25, 15).
    static constexpr QPoint MoveBy { 25, 15 };

    QPoint frame() const { return MainImageForm->IsRepeat ? -by_ : QPoint(); }
    void vectorTool()
    {
        if (!VectorForm || !VectorForm->isVisible())
            press(MainMenuForm->Button(TToolTag::sbVector));
        ASSERT_NE(VectorForm, nullptr);
    }
    void run(RepeatStep step)
    {
        using enum RepeatStep;
        switch (step) {
        case Draw:
            vectorTool();
            press(VectorForm->sbRect);
            drag(QPoint(40, 40) + frame(), QPoint(80, 70) + frame());
            ASSERT_EQ(objects().size(), 1u);
            drawn_ = objects()[0]->Bounds;
            drawn_ = TileRect { drawn_.left - frame().x(), drawn_.top - frame().y(), drawn_.right - frame().x(),
                drawn_.bottom - frame().y() };
            break;
        case Move: {
            vectorTool();
            press(VectorForm->sbObjectEdit);
            const QPoint edge = QPoint(60, 40) + frame();
            click(edge);
            ASSERT_EQ(selected(), (std::vector<int> { 0 }));
            drag(edge, edge + MoveBy);
            ASSERT_EQ(of(objects()[0]->Bounds), of(drawn_, MoveBy + frame()));
            break;
        }
        case Undo:
        case Redo:
            vectorTool();
            key(step == Undo ? Qt::Key_Z : Qt::Key_Y, Qt::ControlModifier);
            break;
        case Start:
            by_ = startRepeat();
            ASSERT_FALSE(by_.isNull()) << "the unit must stand apart for the case to tell";
            break;
        case Stop:
            ASSERT_NO_FATAL_FAILURE(stopRepeat());
            break;
        case UndoStart:
            // With the vector tool closed Ctrl+Z takes the image history's step.
            if (VectorForm && VectorForm->isVisible())
                press(MainMenuForm->Button(TToolTag::sbVector));
            key(Qt::Key_Z, Qt::ControlModifier);
            ASSERT_FALSE(MainImageForm->IsRepeat);
            break;
        }
    }

    QPoint by_;
    TileRect drawn_ {};
};

} // namespace

TEST_P(VectorHistoryOverARepeat, KeepsEachObjectInTheFrameItStandsIn)
{
    startFrame();
    newSmallDesign(8);
    ASSERT_NE(MainImageForm, nullptr);
    pickColour(2);
    for (RepeatStep step : GetParam().steps) {
        SCOPED_TRACE(int(step));
        ASSERT_NO_FATAL_FAILURE(run(step));
    }
    ASSERT_EQ(objects().size(), GetParam().objectLeft ? 1u : 0u);
    if (GetParam().objectLeft)
        EXPECT_EQ(of(objects()[0]->Bounds), of(drawn_, (GetParam().moved ? MoveBy : QPoint()) + frame()));
}

using enum RepeatStep;
INSTANTIATE_TEST_SUITE_P(Edges, VectorHistoryOverARepeat,
    ::testing::Values(
        // Made before the start: out of reach while the repeat runs.
        RepeatHistoryCase { "MoveBeforeUndoneDuring", { Draw, Move, Start, Undo }, true, true },
        RepeatHistoryCase { "MoveBeforeUndoneAfterStop", { Draw, Move, Start, Undo, Stop, Undo }, true, false },
        RepeatHistoryCase { "DrawUndoneBeforeRedoneDuring", { Draw, Undo, Start, Redo }, false, false },
        // Made while it runs: in reach until it ends, gone after.
        RepeatHistoryCase { "MoveDuringUndoneDuring", { Start, Draw, Move, Undo }, true, false },
        RepeatHistoryCase { "DrawDuringUndoneAndRedoneDuring", { Start, Draw, Undo, Redo }, true, false },
        RepeatHistoryCase { "MoveDuringUndoneAfterStop", { Start, Draw, Move, Stop, Undo }, true, true },
        RepeatHistoryCase { "MoveDuringUndoneDuringRedoneAfterStop", { Start, Draw, Move, Undo, Stop, Redo }, true,
            false },
        RepeatHistoryCase { "MoveDuringUndoneAfterTheStartIsUndone", { Start, Draw, Move, UndoStart, Undo }, true,
            true },
        RepeatHistoryCase { "MoveDuringUndoneDuringRedoneAfterTheStartIsUndone",
            { Start, Draw, Move, Undo, UndoStart, Redo }, true, false }),
    [](const ::testing::TestParamInfo<RepeatHistoryCase>& info) { return std::string(info.param.name); });

// Vector drawings in the running program: an SVG, a DXF and a vector style
// file opened through File > File Manager (file type chosen by keys, the
// file double-clicked), the SVG saved again by Save As and reopened with
// the same objects, and a file no reader takes refused with a message.
#include "FrameInput.h"
#include "FreshAccount.h"
#include "ToolFileManager.h"
#include "app/Program.h"
#include "filemanager/FileManagerDriver.h"

#include "files/FileType.h"
#include "foundation/Configuration.h"
#include "foundation/StringTable.h"
#include "imaging/UnionBitmap.h"
#include "platform/IniFile.h"
#include "platform/SingleInstance.h"
#include "tools/MainMenu.h"
#include "tools/ToolForm.h"
#include "vector/LineTextBox.h"
#include "vector/LogFont.h"
#include "vector/TextEditor.h"
#include "vector/WordList.h"
#include "vectorio/SvgExport.h"
#include "vectorio/SvgScene.h"
#include "vectorio/VectorFiles.h"
#include "vectortool/VectorForm.h"
#include "viewer/MainImage.h"
#include "viewer/NewCanvas.h"
#include "views/VQLayerImage.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QImage>
#include <QLineEdit>
#include <QMessageBox>
#include <QTimer>
#include <QToolButton>
#include <QtTest/QTest>
#include <array>
#include <cmath>
#include <gtest/gtest.h>

using namespace lumora::test;

namespace {

// Entries of the frame's file manager type box.
constexpr int VstFilter = 6;
constexpr int DxfFilter = 17;
constexpr int SvgFilter = 18;

// What a drawing shows of an object, patterns left out (their tiles pass
// through the JPEG encoder on every save).
QString summaryOf(const TVecData& object)
{
    QString s = QStringLiteral("%1 %2 %3 %4 %5 %6 |").arg(object.Kind).arg(object.Count).arg(object.LineColor)
                    .arg(object.Closed).arg(object.DashStyle).arg(object.Children.size());
    for (const QPointF& p : object.Points)
        s += QStringLiteral(" %1,%2").arg(p.x()).arg(p.y());
    if (object.Words)
        for (const auto& line : object.Words->Lines)
            for (const auto& glyph : line->Glyphs)
                s += QChar(glyph->Character[0]);
    return s;
}

QStringList summaries(TMainImageForm& window)
{
    QStringList out;
    for (const auto& object : window.VectorObjects())
        out << summaryOf(*object);
    return out;
}

class VectorFilesEndToEndTest : public FreshAccountTest {
protected:
    void SetUp() override
    {
        FreshAccountTest::SetUp();
        frame = StartFrame(QString());
        ASSERT_NE(frame, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(frame));
        designs = home + "/designs";
        ASSERT_TRUE(QDir().mkpath(designs));
    }

    // File > File Manager: the folder typed, the type chosen with the arrow
    // keys in the type box, the file double-clicked; a new-canvas dialog on
    // the way is confirmed.
    void open(const QString& name, int filter)
    {
        frame->ExecModal = openingByFileManager(designs, name, filter);
        frame->FManagerItem->trigger();
        frame->ExecModal = [](QDialog&) { return int(QDialog::Rejected); };
        QApplication::processEvents();
    }

    // File > Save As by mouse with path typed: its ".svg" chooses the SVG
    // type, and the drawing is written as SVG, an export of the design.
    void saveAsSvg(const QString& path)
    {
        frame->ExecModal = [path](QDialog& dialog) {
            auto* files = qobject_cast<QFileDialog*>(&dialog);
            if (!files)
                return int(QDialog::Rejected);
            QTimer::singleShot(0, files, [files, path] {
                // The dialog asks before it replaces a file: Yes.
                QTimer::singleShot(0, [] {
                    if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()))
                        if (QAbstractButton* yes = box->button(QMessageBox::Yes))
                            yes->click();
                });
                files->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(path);
                static_cast<QDialog*>(files)->accept();
            });
            return dialog.exec();
        };
        frame->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(frame));
        ASSERT_TRUE(clickMenuItem(*frame, frame->FileItem, frame->FSaveAsItem));
        frame->ExecModal = [](QDialog&) { return int(QDialog::Rejected); };
    }

    // The question the missing-font check asks once per file read.
    static QString fontQuestion()
    {
        TStringTable strings;
        strings.LoadStrings(BinFolder, LanguageName, QStringLiteral("VecDraw"));
        return strings.GetString(4);
    }

    TMainForm* frame = nullptr;
    QString designs;
};

TEST_F(VectorFilesEndToEndTest, AnSvgOpensSavesAsSvgAndReopensTheSame)
{
    TVecList scene = svgtest::scene();
    writeFile(designs + "/scene.svg", svgtest::svgOf(scene));
    // The resolution new canvases take.
    platform::TIniFile(UserDezudezFile(QStringLiteral("status.ini")))
        .WriteInteger(QStringLiteral("CanvasInfor"), QStringLiteral("DPI"), 300);

    open("scene.svg", SvgFilter);
    ASSERT_EQ(frame->MDIChildCount(), 1) << Messages.join('\n').toStdString();
    EXPECT_EQ(MainImageForm->CanvasSize.DPI, 300);
    ASSERT_NE(MainImageForm, nullptr);
    EXPECT_EQ(MainImageForm->FileType, ftSvg);
    EXPECT_EQ(MainImageForm->iMainImage->CurrentBitmap->Width, 800);
    EXPECT_EQ(MainImageForm->iMainImage->CurrentBitmap->Height, 700);
    // The design's palette is the program's starting one: a white background
    // (entry 1), not a palette of blacks.
    EXPECT_EQ(MainImageForm->Palette->GetColorRef(1) & 0xFFFFFFu, 0xFFFFFFu);
    const QStringList first = summaries(*MainImageForm);
    ASSERT_EQ(first.size(), 9);
    // The texts' glyphs take the character set and pitch the views write
    // with.
    int glyphs = 0;
    for (const auto& object : MainImageForm->VectorObjects())
        if (object->Words)
            for (const auto& line : object->Words->Lines)
                for (const auto& glyph : line->Glyphs) {
                    ++glyphs;
                    EXPECT_EQ(glyph->GlyphFont.lfCharSet, TTextPanelFont().CharSet);
                    EXPECT_EQ(glyph->GlyphFont.lfPitchAndFamily, TTextPanelFont().PitchAndFamily);
                }
    EXPECT_GT(glyphs, 0);
    // The drawing is worked on with the vector tool, which opens on it.
    EXPECT_EQ(MainMenuForm->ActiveToolId, tiVector);

    // The file goes away; Save As writes the drawing back as SVG.
    ASSERT_TRUE(QFile::remove(designs + "/scene.svg"));
    saveAsSvg(designs + "/scene.svg");
    ASSERT_TRUE(QFileInfo::exists(designs + "/scene.svg")) << Messages.join('\n').toStdString();
    QFile saved(designs + "/scene.svg");
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_TRUE(saved.readAll().startsWith("<?xml version=\"1.0\" encoding=\"utf-8\"?>"));

    open("scene.svg", SvgFilter);
    ASSERT_EQ(frame->MDIChildCount(), 2);
    EXPECT_EQ(summaries(*MainImageForm), first);
    // The scene's face is not installed: each read asks about it, nothing else.
    EXPECT_EQ(Messages, QStringList(2, fontQuestion()));
}

TEST_F(VectorFilesEndToEndTest, AMotifsTextIsSavedWithItsCopiesAndComesBackAsTheMotifsOwn)
{
    TVecList scene = svgtest::scene();
    writeFile(designs + "/motif.svg", svgtest::svgOf(scene));
    open("motif.svg", SvgFilter);
    ASSERT_EQ(frame->MDIChildCount(), 1) << Messages.join('\n').toStdString();
    const QStringList first = summaries(*MainImageForm);
    // The drawing's motif (its last object) gets a text among its elements.
    TVecData& motif = *MainImageForm->VectorObjects().back();
    ASSERT_EQ(motif.MotifPath, 1);
    auto text = vectest::text({ u"Sa" });
    for (auto& glyph : text->Words->Lines[0]->Glyphs)
        glyph->GlyphFont.lfHeight = 16;
    motif.Children.push_back(std::move(text));
    motif.ChildCount = int32_t(motif.Children.size());

    saveAsSvg(designs + "/motif.svg");
    QFile saved(designs + "/motif.svg");
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    const QByteArray bytes = saved.readAll();
    const qsizetype group = bytes.indexOf("<g kind = \"motive\"");
    ASSERT_GE(group, 0);
    // Each of the motif's two copies writes the text.
    EXPECT_EQ(bytes.mid(group).count("<g kind=\"text\">"), 2) << bytes.mid(group).toStdString();

    open("motif.svg", SvgFilter);
    ASSERT_EQ(frame->MDIChildCount(), 2);
    // No copy comes back as a loose text: the drawing is as it was but for
    // the motif, which holds the text once among its elements.
    const QStringList reopened = summaries(*MainImageForm);
    ASSERT_EQ(reopened.size(), first.size());
    for (qsizetype i = 0; i + 1 < first.size(); ++i)
        EXPECT_EQ(reopened[i], first[i]) << i;
    const TVecData& back = *MainImageForm->VectorObjects().back();
    ASSERT_EQ(back.MotifPath, 1);
    ASSERT_EQ(back.Children.size(), motif.Children.size());
    const TVecData& own = *back.Children.back();
    ASSERT_EQ(own.Kind, VecPathText);
    ASSERT_EQ(own.Words->CharCount(), 2);
    EXPECT_EQ(own.Words->GetChar(0)->Character[0], u'S');
    EXPECT_EQ(own.Words->GetChar(1)->Character[0], u'a');
    EXPECT_EQ(own.TextOrigin, motif.Children.back()->TextOrigin);
    EXPECT_EQ(Messages, QStringList(2, fontQuestion()));
}

TEST_F(VectorFilesEndToEndTest, DxfAndStyleFilesOpenAsDrawings)
{
    vftest::Dxf dxf;
    dxf.header(0, 0, 200, 100).tables().blocks().entities().line(0, 0, 200, 0);
    dxf.g(0, "CIRCLE").g(8, "RED").point(10, 100, 50).g(40, 10.0);
    writeFile(designs + "/drawing.dxf", dxf.end().text);
    open("drawing.dxf", DxfFilter);
    ASSERT_EQ(frame->MDIChildCount(), 1) << Messages.join('\n').toStdString();
    const int width = MainImageForm->iMainImage->CurrentBitmap->Width;
    ASSERT_EQ(MainImageForm->VectorObjects().size(), 2u);
    const TVecData& line = *MainImageForm->VectorObjects().front();
    EXPECT_EQ(line.Points.front(), QPointF(0, width / 2.0));
    EXPECT_EQ(line.Points.back(), QPointF(width, width / 2.0));
    EXPECT_EQ(MainImageForm->VectorObjects().back()->LineColor, 0x0000FFu);
    EXPECT_EQ(MainMenuForm->ActiveToolId, tiVector);
    EXPECT_EQ(MainImageForm->Palette->GetColorRef(1) & 0xFFFFFFu, 0xFFFFFFu) << "a white background";

    TVecList style;
    style.push_back(vectest::line({ 100, 50 }, { 200, 70 }));
    style.front()->LineWidth = 3;
    writeFile(designs + "/style.vst", vftest::vst(style));
    open("style.vst", VstFilter);
    ASSERT_EQ(frame->MDIChildCount(), 2) << Messages.join('\n').toStdString();
    EXPECT_EQ(MainImageForm->iMainImage->CurrentBitmap->Width, 300);
    EXPECT_EQ(MainImageForm->iMainImage->CurrentBitmap->Height, 200);
    ASSERT_EQ(MainImageForm->VectorObjects().size(), 1u);
    // Opened as a design, the objects stay where the file has them.
    EXPECT_EQ(MainImageForm->VectorObjects().front()->Bounds.left, 100);
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
}

// Whether every line width of the objects (and of their motif objects) is
// one a line can have: finite and within the reach of a point.
bool widthsHeld(const TVecList& objects)
{
    for (const auto& object : objects)
        if (!(std::abs(object->LineWidth) <= MaxVecCoordinate) || !widthsHeld(object->Children))
            return false;
    return true;
}

// Style files found by fuzzing whose curves store a width of NaN or -2^65
// open as drawings with the widths held within reach.
TEST_F(VectorFilesEndToEndTest, StyleFilesWithWidthsNoLineHasOpenWithTheWidthsHeld)
{
    for (const char* name : { "vst-linewidth-nan", "vst-linewidth-float-cast" }) {
        SCOPED_TRACE(name);
        writeFile(designs + "/" + name + ".vst", readFile(dataFile(QStringLiteral("hostile/%1.bin").arg(name))));
        const int before = frame->MDIChildCount();
        open(QStringLiteral("%1.vst").arg(name), VstFilter);
        ASSERT_EQ(frame->MDIChildCount(), before + 1) << Messages.join('\n').toStdString();
        EXPECT_FALSE(MainImageForm->VectorObjects().empty());
        EXPECT_TRUE(widthsHeld(MainImageForm->VectorObjects()));
    }
}

// An imported drawing is worked on at once: the vector tool opens with
// Object Edit pressed, or, already open on another tool, switches to it.
TEST_F(VectorFilesEndToEndTest, ImportsOpenTheVectorToolOnObjectEdit)
{
    TVecList style;
    style.push_back(vectest::line({ 1000, 500 }, { 1200, 520 }));
    writeFile(designs + "/style.vst", vftest::vst(style));
    open("style.vst", VstFilter);
    ASSERT_EQ(frame->MDIChildCount(), 1) << Messages.join('\n').toStdString();
    ASSERT_EQ(MainMenuForm->ActiveToolId, tiVector);
    ASSERT_NE(VectorForm, nullptr);
    EXPECT_TRUE(VectorForm->sbObjectEdit->isChecked());
    EXPECT_EQ(VectorForm->ToolMode, 2);

    QTest::mouseClick(VectorForm->sbLine, Qt::LeftButton);
    ASSERT_TRUE(VectorForm->sbLine->isChecked());
    vftest::Dxf dxf;
    dxf.header(0, 0, 200, 100).tables().blocks().entities().line(0, 0, 200, 0);
    writeFile(designs + "/drawing.dxf", dxf.end().text);
    open("drawing.dxf", DxfFilter);
    ASSERT_EQ(frame->MDIChildCount(), 2) << Messages.join('\n').toStdString();
    ASSERT_EQ(MainMenuForm->ActiveToolId, tiVector);
    EXPECT_TRUE(VectorForm->sbObjectEdit->isChecked());
    EXPECT_FALSE(VectorForm->sbLine->isChecked());
}

// Dark pixels of a view grab over each quarter of the canvas (the part of
// the canvas the view shows).
std::array<int, 4> inkByQuarter(TMainImageForm& window)
{
    VQLayerImage& view = *window.iMainImage;
    const QImage shot = view.grab().toImage();
    const int w = window.iMainImage->CurrentBitmap->Width, h = window.iMainImage->CurrentBitmap->Height;
    const QRect canvas = QRect(QPoint(view.BitmapToCanvasX(0), view.BitmapToCanvasY(0)),
        QPoint(view.BitmapToCanvasX(w) - 1, view.BitmapToCanvasY(h) - 1)).intersected(shot.rect());
    std::array<int, 4> ink {};
    if (canvas.isEmpty())
        return ink;
    for (int y = canvas.top(); y <= canvas.bottom(); ++y)
        for (int x = canvas.left(); x <= canvas.right(); ++x)
            if (qGray(shot.pixel(x, y)) < 100)
                ++ink[size_t((x - canvas.left()) * 2 / canvas.width() + (y - canvas.top()) * 2 / canvas.height() * 2)];
    return ink;
}

// Dark pixels of a view grab over a box of the canvas.
int inkIn(TMainImageForm& window, const TileRect& box)
{
    VQLayerImage& view = *window.iMainImage;
    const QImage shot = view.grab().toImage();
    const QRect area = QRect(QPoint(view.BitmapToCanvasX(box.left), view.BitmapToCanvasY(box.top)),
        QPoint(view.BitmapToCanvasX(box.right), view.BitmapToCanvasY(box.bottom))).intersected(shot.rect());
    int ink = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            ink += qGray(shot.pixel(x, y)) < 100 ? 1 : 0;
    return ink;
}

// Drawings as other programs write them, each opened as a design and drawn
// over the whole canvas: a DXF without a HEADER section, a DXF whose
// extents were left unset, and an SVG whose numbers carry exponents.
TEST_F(VectorFilesEndToEndTest, DrawingsFromOtherProgramsSitOnTheCanvas)
{
    // A frame with both diagonals, 200 x 100 drawing units.
    auto entities = [](vftest::Dxf& d) {
        d.entities().line(0, 0, 200, 100).line(0, 100, 200, 0);
        d.g(0, "LWPOLYLINE").g(8, "0").g(90, "4").g(70, "1");
        for (const auto& [x, y] : { std::pair { 2.0, 2.0 }, { 198.0, 2.0 }, { 198.0, 98.0 }, { 2.0, 98.0 } })
            d.g(10, x).g(20, y);
        d.end();
    };
    vftest::Dxf headerless, unset;
    headerless.tables().blocks();
    entities(headerless);
    unset.header(1e20, 1e20, -1e20, -1e20).tables().blocks();
    entities(unset);
    writeFile(designs + "/headerless.dxf", headerless.text);
    writeFile(designs + "/unset.dxf", unset.text);
    writeFile(designs + "/exponents.svg",
        "<?xml version=\"1.0\"?>\n<svg width=\"400\" height=\"200\">"
        "<path d=\"M4e0 4 L3.96e2 1.96e+2 M4 196 L396 4 l-2.2107222e-5 0\" stroke=\"#000000\" stroke-width=\"3\"/>"
        "<polyline points=\"4,4 3.96e2,4 396,1.96e2 4e0,196 4,4\" stroke=\"#000000\" stroke-width=\"3\"/></svg>\n");
    const std::pair<const char*, int> files[] = { { "headerless.dxf", DxfFilter }, { "unset.dxf", DxfFilter },
        { "exponents.svg", SvgFilter } };
    int windows = 0;
    for (const auto& [name, filter] : files) {
        SCOPED_TRACE(name);
        open(name, filter);
        if (frame->MDIChildCount() != windows + 1) {
            ADD_FAILURE() << "not opened: " << Messages.join('\n').toStdString();
            Messages.clear();
            continue;
        }
        ++windows;
        ASSERT_FALSE(MainImageForm->VectorObjects().empty());
        const TUnionBitmap& bitmap = *MainImageForm->iMainImage->CurrentBitmap;
        for (const auto& object : MainImageForm->VectorObjects()) {
            EXPECT_GE(object->Bounds.left, 0);
            EXPECT_GE(object->Bounds.top, 0);
            EXPECT_LE(object->Bounds.right, bitmap.Width);
            EXPECT_LE(object->Bounds.bottom, bitmap.Height);
        }
        MainImageForm->showMaximized();
        QApplication::processEvents();
        const std::array<int, 4> ink = inkByQuarter(*MainImageForm);
        for (size_t quarter = 0; quarter < ink.size(); ++quarter)
            EXPECT_GT(ink[quarter], 20) << "quarter " << quarter;
    }
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
}

// A DXF of an ENTITIES section alone, as small writers leave it, taller
// than wide: every entity comes in on the canvas, the text too, and shows.
TEST_F(VectorFilesEndToEndTest, AHeaderlessDxfKeepsItsTextAndFitsTheCanvas)
{
    vftest::Dxf dxf;
    dxf.entities().line(10, 10, 200, 300);
    dxf.g(0, "LWPOLYLINE").g(8, "0").g(90, "4").g(70, "1");
    for (const auto& [x, y] : { std::pair { 250.0, 10.0 }, { 400.0, 10.0 }, { 400.0, 120.0 }, { 250.0, 120.0 } })
        dxf.g(10, x).g(20, y);
    dxf.g(0, "CIRCLE").g(8, "0").point(10, 300, 250).g(40, 40.0);
    dxf.g(0, "ARC").g(8, "0").point(10, 100, 200).g(40, 30.0).g(50, 0.0).g(51, 90.0);
    dxf.g(0, "TEXT").g(8, "0").point(10, 50, 800).g(40, 30.0).g(1, "HELLO DXF");
    writeFile(designs + "/bare.dxf", dxf.end().text);
    open("bare.dxf", DxfFilter);
    ASSERT_EQ(frame->MDIChildCount(), 1) << Messages.join('\n').toStdString();
    const TUnionBitmap& bitmap = *MainImageForm->iMainImage->CurrentBitmap;
    const TVecData* text = nullptr;
    for (const auto& object : MainImageForm->VectorObjects()) {
        if (object->Kind == VecPlainText)
            text = object.get();
        const TileRect b = object->Bounds;
        EXPECT_GE(std::min(b.left, b.right), 0) << object->Kind;
        EXPECT_GE(std::min(b.top, b.bottom), 0) << object->Kind;
        EXPECT_LE(std::max(b.left, b.right), bitmap.Width) << object->Kind;
        EXPECT_LE(std::max(b.top, b.bottom), bitmap.Height) << object->Kind;
    }
    // Arcs are passed over.
    EXPECT_EQ(MainImageForm->VectorObjects().size(), 4u);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->Text, QStringLiteral("HELLO DXF"));
    MainImageForm->showMaximized();
    QApplication::processEvents();
    // A text's box runs from its top up by its height, where it is drawn.
    const TileRect box = text->Bounds;
    EXPECT_GT(inkIn(*MainImageForm, { std::min(box.left, box.right), std::min(box.top, box.bottom),
                                        std::max(box.left, box.right), std::max(box.top, box.bottom) }),
        20);
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
}

// Paths as other programs write them: a closepath after a blank, a
// relative one, and a path left open. Each closed outline shows all its
// edges and no curve across its inside; the open one shows no closing edge.
TEST_F(VectorFilesEndToEndTest, SvgPathsCloseWhereTheirDataSaysAndNowhereElse)
{
    writeFile(designs + "/paths.svg",
        "<?xml version=\"1.0\"?>\n<svg width=\"500\" height=\"500\">"
        "<path d=\"M10,10 L210,10 L210,160 L10,160 Z\" fill=\"none\" stroke=\"#000000\" stroke-width=\"3\"/>"
        "<path d=\"M300,10 l100,0 l0,50 l-100,0 z\" fill=\"none\" stroke=\"#000000\" stroke-width=\"3\"/>"
        "<path d=\"M10 300 L210 300 L210 450\" fill=\"none\" stroke=\"#000000\" stroke-width=\"3\"/></svg>\n");
    open("paths.svg", SvgFilter);
    ASSERT_EQ(frame->MDIChildCount(), 1) << Messages.join('\n').toStdString();
    MainImageForm->showMaximized();
    QApplication::processEvents();
    struct Box {
        const char* what;
        TileRect box;
        bool ink;
    };
    const Box boxes[] = {
        { "left edge", { 8, 40, 12, 130 }, true },
        { "top edge", { 40, 8, 180, 12 }, true },
        { "inside, where a curved closing edge ran", { 100, 24, 120, 34 }, false },
        { "relative: left edge", { 298, 20, 302, 50 }, true },
        { "relative: inside", { 330, 20, 370, 50 }, false },
        { "open: the edges drawn", { 40, 298, 180, 302 }, true },
        { "open: no closing edge", { 100, 368, 120, 382 }, false },
    };
    for (const Box& b : boxes)
        EXPECT_EQ(inkIn(*MainImageForm, b.box) > 0, b.ink) << b.what;
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
}

// Texts read from an SVG in the program's dialect and from a style file
// are laid out as the program lays them out (a text along a path follows
// its path, not the places stored in the file), and the user is asked once
// about faces that are not installed.
TEST_F(VectorFilesEndToEndTest, TextsReadFromFilesAreLaidOutAndTheirFacesChecked)
{
    TVecList scene = svgtest::scene();
    writeFile(designs + "/scene.svg", svgtest::svgOf(scene));
    open("scene.svg", SvgFilter);
    ASSERT_EQ(frame->MDIChildCount(), 1) << Messages.join('\n').toStdString();
    EXPECT_EQ(Messages, QStringList { fontQuestion() });
    EXPECT_EQ(MessageCaptions, QStringList { QStringLiteral("Information") });
    const TVecData* rich = nullptr;
    const TVecData* onPath = nullptr;
    for (const auto& object : MainImageForm->VectorObjects())
        if (object->Kind == VecPathText)
            (object->Words->Path ? onPath : rich) = object.get();
    ASSERT_TRUE(rich && onPath);
    // The file holds one and the same place for both glyphs; laid out,
    // they follow the curve from (500, 500) to (650, 500) one after the
    // other.
    const auto& glyphs = onPath->Words->Lines[0]->Glyphs;
    ASSERT_EQ(glyphs.size(), 2u);
    EXPECT_LT(glyphs[0]->PathX, glyphs[1]->PathX);
    for (const auto& glyph : glyphs) {
        EXPECT_EQ(glyph->OnPath, 1);
        EXPECT_GT(glyph->PathX, 500);
        EXPECT_LT(glyph->PathX, 650);
        EXPECT_GT(glyph->PathY, 450);
        EXPECT_LT(glyph->PathY, 500);
        EXPECT_NE(glyph->PathY, 490.25);
    }
    // A text's box corners, which the file does not carry.
    ASSERT_EQ(rich->Points.size(), 5u);
    EXPECT_EQ(rich->Points[0], QPointF(rich->Bounds.left, rich->Bounds.top));
    EXPECT_EQ(rich->Points[2], QPointF(rich->Bounds.right, rich->Bounds.bottom));
    // The text shows in its box, once the window is large enough to show
    // that part of the canvas.
    MainImageForm->showMaximized();
    QApplication::processEvents();
    EXPECT_GT(inkIn(*MainImageForm, rich->Bounds), 20);

    Messages.clear();
    MessageCaptions.clear();
    TVecList style;
    style.push_back(vectest::text({ u"Hi" }));
    SetFaceName(style.front()->Words->Lines[0]->Glyphs[0]->GlyphFont, QStringLiteral("No Such Face"));
    writeFile(designs + "/texts.vst", vftest::vst(style));
    open("texts.vst", VstFilter);
    ASSERT_EQ(frame->MDIChildCount(), 2) << Messages.join('\n').toStdString();
    EXPECT_EQ(Messages, QStringList { fontQuestion() });
}

// A text the SVG cannot hold (a letter size above 1000) stops the save with
// the export's warning; the file on disk stays as it was.
TEST_F(VectorFilesEndToEndTest, AnUnwritableTextWarnsAndLeavesTheFile)
{
    TVecList scene = svgtest::scene();
    const QByteArray written = svgtest::svgOf(scene);
    writeFile(designs + "/scene.svg", written);
    open("scene.svg", SvgFilter);
    ASSERT_EQ(frame->MDIChildCount(), 1) << Messages.join('\n').toStdString();
    for (const auto& object : MainImageForm->VectorObjects())
        if (object->Kind == VecPathText && !object->Words->Path)
            object->Words->Lines[0]->Glyphs[0]->GlyphFont.lfHeight = 1200;
    Messages.clear();
    MessageCaptions.clear();

    saveAsSvg(designs + "/scene.svg");
    TStringTable strings;
    strings.LoadStrings(BinFolder, LanguageName, QStringLiteral("VecDraw"));
    ASSERT_FALSE(Messages.isEmpty());
    EXPECT_EQ(Messages.front(), strings.GetString(10));
    EXPECT_EQ(MessageCaptions.front(), QStringLiteral("Warning"));
    QFile file(designs + "/scene.svg");
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), written);
}

TEST_F(VectorFilesEndToEndTest, AFileNoReaderTakesOpensNothingAndSaysSo)
{
    writeFile(designs + "/plain.svg", "<svg width=\"10\" height=\"10\"><line x1=\"0\" y1=\"0\" x2=\"1\" y2=\"1\"/></svg>");
    writeFile(designs + "/broken.dxf", "  0\nSECTION\n  2\nHEADER\n  9\n$EXTMIN\n 10\n");
    open("plain.svg", SvgFilter);
    EXPECT_EQ(frame->MDIChildCount(), 0);
    ASSERT_EQ(Messages.size(), 1);
    // The message names what the file lacks, and the file.
    EXPECT_EQ(Messages.front(), GetMessageText(ErrSvgNoDeclaration) + "\nplain.svg");
    EXPECT_TRUE(Messages.front().contains(QStringLiteral("<?xml")));
    Messages.clear();
    open("broken.dxf", DxfFilter);
    EXPECT_EQ(frame->MDIChildCount(), 0);
    EXPECT_EQ(Messages.size(), 1);
}

// A declared entity that expands to a colour no reader can read makes the
// first reader stop after the line; the fall-back reader, which leaves
// entities as written, reads the whole file: the drawing holds each element
// once.
TEST_F(VectorFilesEndToEndTest, AFileTheFirstReaderDropsHalfwayComesInOnce)
{
    writeFile(designs + "/halfway.svg",
        "<?xml version=\"1.0\"?>\n<!DOCTYPE svg [ <!ENTITY c \"#zz0000\"> ]>\n<svg width=\"300\" height=\"200\">"
        "<line x1=\"10\" y1=\"10\" x2=\"100\" y2=\"10\" stroke=\"#000000\"/>"
        "<rect x=\"20\" y=\"40\" width=\"80\" height=\"50\" fill=\"&c;\" stroke=\"#000000\"/></svg>\n");
    open("halfway.svg", SvgFilter);
    ASSERT_EQ(frame->MDIChildCount(), 1) << Messages.join('\n').toStdString();
    const QStringList read = summaries(*MainImageForm);
    ASSERT_EQ(read.size(), 2) << read.join('\n').toStdString();
    EXPECT_TRUE(read[0].endsWith(QStringLiteral(" 100,10"))) << read[0].toStdString();
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
}

} // namespace

namespace {

// Drawings handed over by path (a second start, as the command line does)
// open as the file manager opens them: an SVG and a style file at once, a
// DXF after its canvas is asked for; each keeps its own name.
TEST_F(VectorFilesEndToEndTest, DrawingsHandedOverByPathOpenAsFromTheFileManager)
{
    TVecList scene = svgtest::scene();
    writeFile(designs + "/scene.svg", svgtest::svgOf(scene));
    TVecList style;
    style.push_back(vectest::line({ 100, 50 }, { 200, 70 }));
    writeFile(designs + "/style.vst", vftest::vst(style));
    vftest::Dxf dxf;
    dxf.header(0, 0, 200, 100).tables().blocks().entities().line(0, 0, 200, 0);
    writeFile(designs + "/drawing.dxf", dxf.end().text);

    platform::SingleInstance instance(scratch.file("instance"));
    QStringList waiting;
    AcceptSecondStarts(instance, waiting);
    int asked = 0;
    frame->ExecModal = [&asked](QDialog& dialog) {
        auto* canvas = qobject_cast<TNewCanvasForm*>(&dialog);
        if (!canvas)
            return int(QDialog::Rejected);
        ++asked;
        canvas->BtnOK->click();
        return dialog.result();
    };
    struct Case {
        const char* name;
        int asked;  // canvas questions on the way
    };
    for (const Case& c : { Case { "scene.svg", 0 }, Case { "style.vst", 0 }, Case { "drawing.dxf", 1 } }) {
        SCOPED_TRACE(c.name);
        const int before = frame->MDIChildCount();
        asked = 0;
        Messages.clear();
        emit instance.PathReceived(designs + "/" + c.name);
        QApplication::processEvents();
        EXPECT_TRUE(waiting.isEmpty());
        Messages.removeAll(fontQuestion());
        EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
        ASSERT_EQ(frame->MDIChildCount(), before + 1);
        EXPECT_EQ(asked, c.asked);
        ASSERT_NE(MainImageForm, nullptr);
        EXPECT_EQ(MainImageForm->FileName, QString::fromLatin1(c.name));
        EXPECT_FALSE(MainImageForm->VectorObjects().empty());
        EXPECT_EQ(MainMenuForm->ActiveToolId, tiVector);
    }
    frame->ExecModal = [](QDialog&) { return int(QDialog::Rejected); };
}

} // namespace

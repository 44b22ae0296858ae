// Vector work that must survive what the user does next: a drawing opened
// from SVG, rasterised by File > Rasterize Vector Objects and taken back by
// Edit > Undo (objects and pixels both) and forward again by Edit > Redo; a
// line placed from a typed length and angle kept when the tool changes; and
// a design saved as SVG through File > Save As that reopens with the same
// objects.
#include "ToolFileManager.h"
#include "VectorCanvasInput.h"

#include "files/FileType.h"
#include "foundation/Configuration.h"
#include "foundation/MessageCode.h"
#include "foundation/StringTable.h"
#include "selection/WindowForm.h"
#include "vector/VectorUndo.h"
#include "vectortool/VecDraw.h"
#include "vectorio/SvgScene.h"
#include "vectorio/VectorFiles.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QTimer>
#include <cmath>
#include <numbers>

namespace {

using namespace lumora::test;


// What the canvas shows of an object: kind, points, colour, shape flags.
QString keptSummaryOf(const TVecData& object)
{
    QString s = QStringLiteral("%1 %2 %3 %4 %5 |").arg(object.Kind).arg(object.Count).arg(object.LineColor)
                    .arg(object.Closed).arg(object.Children.size());
    for (const QPointF& p : object.Points)
        s += QStringLiteral(" %1,%2").arg(p.x()).arg(p.y());
    return s;
}

// One line per object, bottom first.
std::string keptSummaries()
{
    QStringList out;
    for (const auto& object : MainImageForm->VectorObjects())
        out << keptSummaryOf(*object);
    return out.join('\n').toStdString();
}

class VectorWorkKept : public VectorCanvasTest {
protected:
    void SetUp() override
    {
        VectorCanvasTest::SetUp();
        designs = home + "/designs";
        ASSERT_TRUE(QDir().mkpath(designs));
    }

    // File > File Manager by mouse: the folder typed, the SVG type chosen
    // with the arrow keys, the file double-clicked.
    void openSvg(const QString& name)
    {
        MainForm->ExecModal = openingByFileManager(designs, name, SvgTypeEntry);
        EXPECT_TRUE(clickMenuItem(*MainForm, MainForm->FileItem, MainForm->FManagerItem));
        answerDialogs(*MainForm);
    }

    // File > Rasterize Vector Objects, the question answered Yes by mouse.
    void rasterizeAnsweringYes()
    {
        int asked = 0;
        MainForm->ExecModal = [&asked](QDialog& dialog) {
            auto* ask = qobject_cast<TRasterizeDialog*>(&dialog);
            if (!ask)
                return int(QDialog::Rejected);
            ++asked;
            QTimer::singleShot(0, ask, [ask] { QTest::mouseClick(ask->btYes, Qt::LeftButton); });
            return dialog.exec();
        };
        EXPECT_TRUE(clickMenuItem(*MainForm, MainForm->FileItem, MainForm->FRasterizeItem));
        answerDialogs(*MainForm);
        EXPECT_EQ(asked, 1);
    }

    static std::vector<uint8_t> pixels() { return imagePixels(*MainImageForm->iMainImage->CurrentBitmap); }

    static QByteArray bytesOf(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    static void ctrlS()
    {
        activateFrame(*MainForm);
        QTest::keyClick(MainImageForm->iMainImage, Qt::Key_S, Qt::ControlModifier);
        QCoreApplication::processEvents();
    }

    // The frame's autosave timer running out, autosave switched on.
    static void autosaveTick()
    {
        MainForm->AutoSave = true;
        QMetaObject::invokeMethod(MainForm->AutosaveTimer, "timeout");
        QCoreApplication::processEvents();
    }

    // File > Close (no question expected), then File > Reopen of it.
    static void closeAndReopen()
    {
        ASSERT_TRUE(clickMenuItem(*MainForm, MainForm->FileItem, MainForm->FCloseItem));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        ASSERT_EQ(MainForm->MDIChildCount(), 0);
        const QList<QAction*> recent = MainForm->FReopenItem->actions();
        ASSERT_FALSE(recent.isEmpty());
        ASSERT_TRUE(clickSubmenuItem(*MainForm, MainForm->FileItem, { MainForm->FReopenItem }, recent.front()));
        ASSERT_NE(MainImageForm, nullptr);
    }

    QString designs;
};

// Answers the message boxes of a test with `answer`, counting them; the
// fixture's handler is back when it goes.
struct KeptAnswering {
    explicit KeptAnswering(int answer)
        : previous(SetMessageDialogHandler([this, answer](const TMessageRequest&) {
            ++asked;
            return answer;
        }))
    {
    }
    ~KeptAnswering() { SetMessageDialogHandler(previous); }
    int asked = 0;
    TMessageDialogHandler previous;
};

TEST_F(VectorWorkKept, RasterizeIsOneStepThatUndoGivesBackWithItsObjects)
{
    startFrame();
    TVecList scene = svgtest::scene();
    writeFile(designs + "/scene.svg", svgtest::svgOf(scene));
    openSvg("scene.svg");
    ASSERT_NE(MainImageForm, nullptr) << Messages.join('\n').toStdString();
    const std::string drawn = keptSummaries();
    ASSERT_EQ(MainImageForm->VectorObjects().size(), 9u);
    const std::vector<uint8_t> blank = pixels();

    rasterizeAnsweringYes();
    EXPECT_TRUE(MainImageForm->VectorObjects().empty()) << "the objects became pixels";
    const std::vector<uint8_t> flat = pixels();
    ASSERT_NE(flat, blank);

    ASSERT_TRUE(enabledInMenu(*MainForm, MainForm->EditItem, MainForm->EUndoItem));
    ASSERT_TRUE(clickMenuItem(*MainForm, MainForm->EditItem, MainForm->EUndoItem));
    EXPECT_EQ(keptSummaries(), drawn) << "one undo gives back every object as it was";
    EXPECT_TRUE(pixels() == blank) << "and the pixels under them";

    ASSERT_TRUE(clickMenuItem(*MainForm, MainForm->EditItem, MainForm->ERedoItem));
    EXPECT_TRUE(MainImageForm->VectorObjects().empty());
    EXPECT_TRUE(pixels() == flat);

    // Back once more by key: the same step, not only the pixels.
    activateFrame(*MainForm);
    QTest::keyClick(MainImageForm->iMainImage, Qt::Key_Z, Qt::ControlModifier);
    QCoreApplication::processEvents();
    EXPECT_EQ(keptSummaries(), drawn);
    EXPECT_TRUE(pixels() == blank);
    // The scene's face is not installed here: the open asks once about it.
    TStringTable strings;
    strings.LoadStrings(BinFolder, LanguageName, QStringLiteral("VecDraw"));
    EXPECT_EQ(Messages, QStringList { strings.GetString(4) });
}

TEST_F(VectorWorkKept, ALineOfTypedLengthAndAngleStaysWhenTheToolChanges)
{
    TVectorForm& form = openVectorTool();
    // Length and angle in dots: the design's unit by its button.
    for (int i = 0; i < 3 && MainImageForm->UnitType != 0; ++i)
        press(MainImageForm->sbUnit);
    ASSERT_EQ(MainImageForm->UnitType, 0);
    press(form.sbLine);
    for (auto [edit, text] : { std::pair { form.eData1, QStringLiteral("60") }, std::pair { form.eData2, QStringLiteral("30") } }) {
        QTest::mouseClick(edit, Qt::LeftButton);
        QTest::keyClicks(edit, text);
        QTest::keyClick(edit, Qt::Key_Return);
    }
    click({ 40, 120 });
    EXPECT_TRUE(objects().empty()) << "the line still follows the typed values";

    press(form.sbObjectEdit);
    ASSERT_EQ(objects().size(), 1u) << "the line shown is the line kept";
    const std::vector<QPointF>& points = objects()[0]->Points;
    ASSERT_GE(points.size(), 4u);
    EXPECT_EQ(points.front(), QPointF(40, 120));
    const double radians = 30 * std::numbers::pi / 180;
    EXPECT_NEAR(points.back().x(), 40 + 60 * std::cos(radians), 1e-9);
    EXPECT_NEAR(points.back().y(), 120 - 60 * std::sin(radians), 1e-9);

    // One step, as a line of two clicks is.
    key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_TRUE(objects().empty());
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
}

TEST_F(VectorWorkKept, SaveAsOffersSvgAndTheFileReopensWithTheSameObjects)
{
    TVectorForm& form = openVectorTool();
    press(form.sbRect);
    drag({ 30, 30 }, { 90, 90 });
    press(form.sbLine);
    // Whole dots throughout: the file keeps whole coordinates.
    click({ 120, 40 });
    click({ 210, 160 });
    key(Qt::Key_Return);
    ASSERT_EQ(objects().size(), 2u);
    const std::string drawn = keptSummaries();

    const QString path = designs + "/saved.svg";
    const QStringList offered = saveAsSvg(path);
    ASSERT_EQ(offered.filter(QStringLiteral("*.svg")).size(), 1) << offered.join(';').toStdString();
    ASSERT_TRUE(QFileInfo::exists(path)) << Messages.join('\n').toStdString();
    QFile saved(path);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_TRUE(saved.readAll().contains("<svg"));

    openSvg("saved.svg");
    ASSERT_EQ(MainForm->MDIChildCount(), 2);
    EXPECT_EQ(MainImageForm->FileType, ftSvg);
    EXPECT_EQ(keptSummaries(), drawn);
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
}

// Three shapes filled with the work area's picture, each at its own size,
// angle and offset, saved as SVG and opened again: every one comes back
// with its picture and settings and shows the same pattern.
TEST_F(VectorWorkKept, PatternFillsComeBackFromTheProgramsOwnSvg)
{
    startFrame();
    newSmallDesign(24);
    selectPicture();
    pickColour(2);
    press(MainMenuForm->Button(TToolTag::sbVector));
    TVectorForm& form = *VectorForm;
    struct Shape {
        QToolButton* tool;
        QPoint from, to, outline, inside;
        const char *x, *y, *angle;
        QPoint offset;
    };
    const Shape shapes[] = {
        { form.sbRect, { 20, 20 }, { 80, 80 }, { 20, 50 }, { 50, 50 }, "100", "100", "0", { 0, 0 } },
        { form.sbEllipse, { 100, 20 }, { 160, 80 }, { 130, 20 }, { 130, 50 }, "200", "150", "0", { 3, 2 } },
        { form.sbRect, { 170, 90 }, { 230, 150 }, { 170, 120 }, { 200, 120 }, "150", "150", "30", { -4, 5 } },
    };
    auto typeInto = [](QLineEdit* edit, const char* text) {
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, QString::fromLatin1(text));
        QTest::keyClick(edit, Qt::Key_Return);
    };
    for (const Shape& shape : shapes) {
        press(shape.tool);
        drag(shape.from, shape.to);
    }
    ASSERT_EQ(objects().size(), 3u);
    for (const Shape& shape : shapes) {
        press(form.sbObjectEdit);
        click(shape.outline);
        press(form.sbFill);
        press(form.sbPatternFill);
        typeInto(form.ePatternX, shape.x);
        typeInto(form.ePatternY, shape.y);
        typeInto(form.ePatternAngle, shape.angle);
        // A drag inside the shape shifts the picture by its length.
        drag(shape.inside, shape.inside - shape.offset);
    }
    press(form.sbObjectEdit);
    click({ 235, 5 });
    struct Settings {
        int angle, offsetX, offsetY, scaleX, scaleY, tileWidth, tileHeight;
        bool operator==(const Settings&) const = default;
    };
    auto settingsOf = [](const TVecData& o) {
        return Settings { o.PatternAngle, o.PatternOffsetX, o.PatternOffsetY, o.PatternScaleX, o.PatternScaleY,
            o.PatternTile ? o.PatternTile->Width : 0, o.PatternTile ? o.PatternTile->Height : 0 };
    };
    std::vector<Settings> made;
    for (size_t i = 0; i < 3; ++i) {
        const TVecData& o = *objects()[i];
        ASSERT_EQ(o.HasPattern, 1) << i;
        made.push_back(settingsOf(o));
        EXPECT_EQ(made.back(), (Settings { atoi(shapes[i].angle), shapes[i].offset.x(), shapes[i].offset.y(),
                                   atoi(shapes[i].x), atoi(shapes[i].y), 9, 9 }))
            << i;
    }
    // What each shape shows: its box as the view draws it.
    auto shownBoxes = [] {
        const QImage view = canvas()->grab().toImage();
        std::vector<QImage> boxes;
        for (const auto& o : objects())
            boxes.push_back(view.copy(QRect(at({ o->Bounds.left + 4, o->Bounds.top + 4 }),
                at({ o->Bounds.right - 4, o->Bounds.bottom - 4 }))));
        return boxes;
    };
    const std::vector<QImage> drawn = shownBoxes();
    // The picture's work area is let go (a save with one writes only the
    // area): the Window tool's Off button.
    QToolButton* window = MainMenuForm->Button(TToolTag::sbWindow);
    QTest::mouseClick(window, Qt::LeftButton);
    ASSERT_NE(WindowForm, nullptr);
    press(WindowForm->rzmtbtOff);
    QTest::mouseClick(window, Qt::LeftButton);
    ASSERT_FALSE(MainImageForm->WorkArea && MainImageForm->WorkArea->Mask);

    const QString path = designs + "/patterns.svg";
    saveAsSvg(path);
    ASSERT_TRUE(QFileInfo::exists(path)) << Messages.join('\n').toStdString();
    openSvg("patterns.svg");
    ASSERT_EQ(MainForm->MDIChildCount(), 2);
    ASSERT_EQ(objects().size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        const TVecData& o = *objects()[i];
        EXPECT_EQ(o.HasPattern, 1) << i;
        EXPECT_EQ(settingsOf(o), made[i]) << i;
    }
    // The picture passes through JPEG: red and blue come back near
    // themselves, at the same places.
    const std::vector<QImage> reopened = shownBoxes();
    ASSERT_EQ(reopened.size(), drawn.size());
    for (size_t i = 0; i < drawn.size(); ++i) {
        ASSERT_EQ(reopened[i].size(), drawn[i].size()) << i;
        int differ = 0, pixels = 0;
        for (int y = 0; y < drawn[i].height(); ++y)
            for (int x = 0; x < drawn[i].width(); ++x) {
                const QColor a = drawn[i].pixelColor(x, y), b = reopened[i].pixelColor(x, y);
                ++pixels;
                differ += std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue()) > 120;
            }
        EXPECT_LT(differ, pixels / 50) << "shape " << i << ": " << differ << " of " << pixels << " pixels differ";
    }
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
}

} // namespace

namespace {

// A style file whose two lines form a group, opened by File > File Manager:
// two rectangles drawn and grouped next get a group of their own, and a
// click on one of them picks those two only.
TEST_F(VectorWorkKept, GroupsMadeAfterOpeningAStyleFileStayApartFromItsGroups)
{
    startFrame();
    TVecList style;
    style.push_back(vectest::line({ 20, 20 }, { 100, 20 }));
    style.push_back(vectest::line({ 20, 60 }, { 100, 60 }));
    for (auto& line : style) {
        line->LineWidth = 3;
        line->GroupCode = 10001;
    }
    writeFile(designs + "/grouped.vst", vftest::vst(style));
    MainForm->ExecModal = openingByFileManager(designs, "grouped.vst", VstTypeEntry);
    ASSERT_TRUE(clickMenuItem(*MainForm, MainForm->FileItem, MainForm->FManagerItem));
    answerDialogs(*MainForm);
    ASSERT_NE(MainImageForm, nullptr) << Messages.join('\n').toStdString();
    ASSERT_EQ(objects().size(), 2u);
    ASSERT_NE(VectorForm, nullptr);
    const int32_t opened = objects()[0]->GroupCode / 10000;
    ASSERT_GE(opened, 1);

    TVectorForm& form = *VectorForm;
    press(form.sbRect);
    drag({ 30, 100 }, { 60, 130 });
    drag({ 120, 100 }, { 150, 130 });
    ASSERT_EQ(objects().size(), 4u);
    press(form.sbObjectEdit);
    click({ 30, 115 });
    click({ 120, 115 }, Qt::ShiftModifier);
    ASSERT_EQ(selected(), (std::vector<int> { 2, 3 }));
    popupItem({ 120, 115 }, form.VectorPopupMenu->PopupGroup);
    ASSERT_NE(objects()[2]->GroupCode, 0);
    EXPECT_NE(objects()[2]->GroupCode / 10000, opened) << "the new group took the opened file's group";

    click({ 250, 180 });
    click({ 30, 115 });
    EXPECT_EQ(selected(), (std::vector<int> { 2, 3 }));
    click({ 250, 180 });
    click({ 60, 20 });
    EXPECT_EQ(selected(), (std::vector<int> { 0, 1 }));
}

} // namespace

namespace {

// A drawing opened from its file (.svg, .vst) holds one layer's objects in
// that file, never pixels or other layers: Ctrl+S writes nothing over it
// but asks for a design name beside it. Turned down, the design stays
// modified and Close asks; given, the design file holds the pixels and
// the objects. The same after File > Rasterize, when the drawing would be
// written without any object.
TEST_F(VectorWorkKept, CtrlSOfAnOpenedDrawingAsksForADesignNameAndLeavesTheDrawing)
{
    struct Case {
        const char* drawing;
        bool rasterize;
    };
    const Case cases[] = { { "scene.svg", false }, { "style.vst", false }, { "flat.svg", true } };
    startFrame();
    TVecList style;
    style.push_back(vectest::line({ 100, 50 }, { 200, 70 }));
    style.front()->LineWidth = 3;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.drawing);
        const QString drawing = QLatin1String(c.drawing);
        const QString path = designs + u'/' + drawing;
        const bool vst = drawing.endsWith(QLatin1String(".vst"));
        TVecList scene = svgtest::scene();
        writeFile(path, vst ? vftest::vst(style) : svgtest::svgOf(scene));
        const QByteArray written = bytesOf(path);
        MainForm->ExecModal = openingByFileManager(designs, drawing, vst ? VstTypeEntry : SvgTypeEntry);
        ASSERT_TRUE(clickMenuItem(*MainForm, MainForm->FileItem, MainForm->FManagerItem));
        answerDialogs(*MainForm);
        ASSERT_NE(MainImageForm, nullptr) << Messages.join('\n').toStdString();
        ASSERT_EQ(MainImageForm->FileName, drawing);
        if (c.rasterize) {
            rasterizeAnsweringYes();
        } else {
            press(MainMenuForm->Button(TToolTag::sbDraw));
            pickColour(9);
            stroke({ 10, 10 }, { 60, 60 });
        }
        ASSERT_TRUE(MainImageForm->Modified);
        const size_t objectCount = objects().size();
        const std::vector<uint8_t> drawn = pixels();

        QStringList proposed;
        MainForm->ExecModal = [&proposed](QDialog& dialog) {
            if (auto* name = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
                proposed << name->text();
            return int(QDialog::Rejected);
        };
        ctrlS();
        answerDialogs(*MainForm);
        const QString design = QFileInfo(drawing).completeBaseName() + QStringLiteral(".tfc");
        EXPECT_EQ(proposed, QStringList { design });
        EXPECT_EQ(bytesOf(path), written) << "the drawing is not written over";
        EXPECT_EQ(MainImageForm->FileName, drawing);
        EXPECT_TRUE(MainImageForm->Modified);
        {
            KeptAnswering cancel(mrCancel);
            ASSERT_TRUE(clickMenuItem(*MainForm, MainForm->FileItem, MainForm->FCloseItem));
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QCoreApplication::processEvents();
            EXPECT_EQ(cancel.asked, 1) << "Close asks about the changes";
        }
        ASSERT_EQ(MainForm->MDIChildCount(), 1);

        MainForm->ExecModal = [this, design](QDialog& dialog) {
            return typeIntoFileDialog(dialog, designs + u'/' + design);
        };
        ctrlS();
        answerDialogs(*MainForm);
        EXPECT_EQ(bytesOf(path), written);
        EXPECT_EQ(MainImageForm->FileName, design);
        EXPECT_EQ(MainImageForm->FileType, ftTfc);
        EXPECT_FALSE(MainImageForm->Modified);
        ASSERT_NO_FATAL_FAILURE(closeAndReopen());
        EXPECT_EQ(MainImageForm->FileName, design);
        EXPECT_EQ(objects().size(), objectCount);
        EXPECT_TRUE(pixels() == drawn) << "the design file holds the pixels";
        ASSERT_TRUE(clickMenuItem(*MainForm, MainForm->FileItem, MainForm->FCloseItem));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        ASSERT_EQ(MainForm->MDIChildCount(), 0);
    }
}

// A style file whose objects cannot be read opens nothing, so no empty
// design under its name can be saved over it; the message says why.
TEST_F(VectorWorkKept, AStyleFileWhoseObjectsCannotBeReadOpensNothing)
{
    startFrame();
    TVecList style;
    style.push_back(vectest::line({ 20, 20 }, { 100, 20 }));
    style.push_back(vectest::line({ 20, 60 }, { 100, 60 }));
    const QByteArray whole = vftest::vst(style);
    struct Case {
        const char* name;
        QByteArray bytes;
        TMessageCode code;
    };
    const Case cases[] = {
        { "short.vst", whole.chopped(12), ErrReadFile },
        { "newer.vst", vftest::vst(style, 100, 24, 190), InfoNewerFileVersion },
        { "newer-header.vst", vftest::vst(style, 100, 24, 181, 300, 200, 320), InfoNewerFileVersion },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeFile(designs + u'/' + QLatin1String(c.name), c.bytes);
        Messages.clear();
        MainForm->ExecModal = openingByFileManager(designs, QLatin1String(c.name), VstTypeEntry);
        ASSERT_TRUE(clickMenuItem(*MainForm, MainForm->FileItem, MainForm->FManagerItem));
        answerDialogs(*MainForm);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        EXPECT_EQ(MainForm->MDIChildCount(), 0);
        ASSERT_EQ(Messages.size(), 1);
        EXPECT_TRUE(Messages.front().startsWith(GetMessageText(c.code))) << Messages.front().toStdString();
    }
    // The sound file opens with its objects.
    writeFile(designs + "/sound.vst", whole);
    MainForm->ExecModal = openingByFileManager(designs, QStringLiteral("sound.vst"), VstTypeEntry);
    ASSERT_TRUE(clickMenuItem(*MainForm, MainForm->FileItem, MainForm->FManagerItem));
    answerDialogs(*MainForm);
    ASSERT_NE(MainImageForm, nullptr);
    EXPECT_EQ(objects().size(), 2u);
}

// While a mirror edit runs, the objects outside it are burned into the
// pixels and the list holds copies: an autosave tick then writes nothing
// and leaves the mark. Once the edit has ended (No), the next tick writes
// the design as it stands, every object an object again.
TEST_F(VectorWorkKept, AutosaveWaitsForAMirrorEditToEnd)
{
    TVectorForm& form = openVectorTool();
    press(form.sbRect);
    drag({ 20, 20 }, { 80, 80 });
    const QString path = designs + "/mirror.tfc";
    saveAs(path, MainForm->FSaveAsItem);
    ASSERT_EQ(MainImageForm->FileName, QStringLiteral("mirror.tfc"));
    press(form.sbRect);
    drag({ 120, 20 }, { 180, 80 });
    ASSERT_EQ(objects().size(), 2u);
    ASSERT_TRUE(MainImageForm->Modified);
    const std::vector<uint8_t> before = pixels();
    const QByteArray saved = bytesOf(path);
    ASSERT_FALSE(saved.isEmpty());

    press(form.sbObjectEdit);
    click({ 120, 50 });
    ASSERT_EQ(selected(), (std::vector<int> { 1 }));
    QTest::mouseClick(MainImageForm->sbVertical, Qt::LeftButton);
    QCoreApplication::processEvents();
    ASSERT_TRUE(form.MirrorEditing());
    autosaveTick();
    EXPECT_EQ(bytesOf(path), saved) << "nothing written during the edit";
    EXPECT_TRUE(MainImageForm->Modified);
    EXPECT_EQ(dialogsRun, 0);

    {
        KeptAnswering no(mrNo);
        QTest::mouseClick(MainImageForm->sbVertical, Qt::LeftButton);
        QCoreApplication::processEvents();
        EXPECT_EQ(no.asked, 1);
    }
    ASSERT_FALSE(form.MirrorEditing());
    EXPECT_TRUE(MainImageForm->Modified);
    autosaveTick();
    EXPECT_NE(bytesOf(path), saved);
    EXPECT_FALSE(MainImageForm->Modified);
    EXPECT_EQ(dialogsRun, 0);
    ASSERT_NO_FATAL_FAILURE(closeAndReopen());
    EXPECT_EQ(objects().size(), 2u);
    EXPECT_TRUE(pixels() == before) << "no object burned into the pixels";
}

} // namespace

namespace {

// A save writes what the window shows: a pasted copy still floating is put
// down by Ctrl+S, so Esc afterwards takes nothing back. The mark follows
// the vector history: the tool's undo away from the saved state marks the
// design, redo back to it clears the mark, and Close asks only while the
// design is away from what its file holds.
TEST_F(VectorWorkKept, ASaveWritesFloatingObjectsPlacedAndTheMarkFollowsTheVectorHistory)
{
    TVectorForm& form = openVectorTool();
    press(form.sbRect);
    drag({ 20, 20 }, { 80, 80 });
    const QString path = designs + "/floating.tfc";
    saveAs(path, MainForm->FSaveAsItem);
    ASSERT_FALSE(MainImageForm->Modified);

    press(form.sbObjectEdit);
    click({ 50, 20 });
    ASSERT_EQ(selected(), (std::vector<int> { 0 }));
    key(Qt::Key_C, Qt::ControlModifier);
    key(Qt::Key_V, Qt::ControlModifier);
    ASSERT_TRUE(MainImageForm->VectorState.FloatingActive);
    ASSERT_EQ(objects().size(), 2u);
    EXPECT_TRUE(MainImageForm->Modified);

    ctrlS();
    EXPECT_FALSE(MainImageForm->VectorState.FloatingActive) << "the save put the copy down";
    EXPECT_FALSE(MainImageForm->Modified);
    const std::string saved = keptSummaries();
    key(Qt::Key_Escape);
    EXPECT_EQ(objects().size(), 2u) << "Esc takes back nothing that was saved";
    EXPECT_FALSE(MainImageForm->Modified);
    // Esc with nothing floating closes the tool; the user opens it again.
    if (!VectorForm || !VectorForm->isVisible())
        press(MainMenuForm->Button(TToolTag::sbVector));
    ASSERT_NE(VectorForm, nullptr);

    key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(objects().size(), 1u);
    EXPECT_TRUE(MainImageForm->Modified) << "the paste undone after the save";
    key(Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(objects().size(), 2u);
    EXPECT_FALSE(MainImageForm->Modified) << "back at the saved state";
    {
        KeptAnswering cancel(mrCancel);
        ASSERT_NO_FATAL_FAILURE(closeAndReopen());
        EXPECT_EQ(cancel.asked, 0);
    }
    EXPECT_EQ(keptSummaries(), saved) << "the file holds what the window showed";

    // Saved, then a step taken back in the tool: Close asks.
    press(MainMenuForm->Button(TToolTag::sbVector));
    ASSERT_NE(VectorForm, nullptr);
    press(VectorForm->sbRect);
    drag({ 120, 20 }, { 180, 80 });
    EXPECT_TRUE(MainImageForm->Modified);
    key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_FALSE(MainImageForm->Modified) << "back at the state the file was opened in";
    key(Qt::Key_Y, Qt::ControlModifier);
    ctrlS();
    ASSERT_FALSE(MainImageForm->Modified);
    key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_TRUE(MainImageForm->Modified);
    KeptAnswering cancel(mrCancel);
    ASSERT_TRUE(clickMenuItem(*MainForm, MainForm->FileItem, MainForm->FCloseItem));
    QCoreApplication::processEvents();
    EXPECT_EQ(cancel.asked, 1) << "Close asks about the step taken back";
    EXPECT_EQ(MainForm->MDIChildCount(), 1);
}

// An autosave tick waits while a pasted copy floats or a drag on the canvas
// is under way, and the mark stays; the tick after writes the design as the
// window shows it.
TEST_F(VectorWorkKept, AutosaveWaitsWhileObjectsFloatOrADragIsUnderWay)
{
    TVectorForm& form = openVectorTool();
    press(form.sbRect);
    drag({ 20, 20 }, { 80, 80 });
    const QString path = designs + "/waits.tfc";
    saveAs(path, MainForm->FSaveAsItem);
    const QByteArray saved = bytesOf(path);
    ASSERT_FALSE(saved.isEmpty());

    press(form.sbObjectEdit);
    click({ 50, 20 });
    key(Qt::Key_C, Qt::ControlModifier);
    key(Qt::Key_V, Qt::ControlModifier);
    ASSERT_TRUE(MainImageForm->VectorState.FloatingActive);
    autosaveTick();
    EXPECT_EQ(bytesOf(path), saved) << "nothing written while the copy floats";
    EXPECT_TRUE(MainImageForm->VectorState.FloatingActive);
    EXPECT_TRUE(MainImageForm->Modified);
    click({ 150, 150 });
    ASSERT_FALSE(MainImageForm->VectorState.FloatingActive);
    ASSERT_EQ(objects().size(), 2u);

    // The first rectangle dragged 20 to the right; the tick comes midway.
    click({ 50, 20 });
    QTest::mousePress(canvas(), Qt::LeftButton, Qt::NoModifier, at({ 50, 20 }));
    const auto moveTo = [](const QPoint& p) {
        QMouseEvent move(QEvent::MouseMove, at(p), canvas()->mapToGlobal(at(p)), Qt::NoButton, Qt::LeftButton,
            Qt::NoModifier);
        QCoreApplication::sendEvent(canvas(), &move);
    };
    moveTo({ 60, 20 });
    autosaveTick();
    EXPECT_EQ(bytesOf(path), saved) << "nothing written while the drag runs";
    moveTo({ 70, 20 });
    QTest::mouseRelease(canvas(), Qt::LeftButton, Qt::NoModifier, at({ 70, 20 }));
    QCoreApplication::processEvents();
    ASSERT_EQ(objects()[0]->Bounds.left, 40);
    EXPECT_TRUE(MainImageForm->Modified);

    autosaveTick();
    EXPECT_NE(bytesOf(path), saved);
    EXPECT_FALSE(MainImageForm->Modified);
    const std::string shown = keptSummaries();
    ASSERT_NO_FATAL_FAILURE(closeAndReopen());
    EXPECT_EQ(keptSummaries(), shown);
    EXPECT_EQ(dialogsRun, 0);
}

// Commands that change nothing record no step and leave the mark: Group
// with one object picked, Bring to Front of the top object (popup and
// Arrange panel), Send to Back of the bottom one, Recall of a selection
// set. Storing a set changes what the file holds: one step, taken back
// and forth like any other.
TEST_F(VectorWorkKept, CommandsThatChangeNothingRecordNoStepAndLeaveTheMark)
{
    TVectorForm& form = openVectorTool();
    press(form.sbRect);
    drag({ 20, 20 }, { 60, 60 });
    drag({ 100, 20 }, { 140, 60 });
    ASSERT_EQ(objects().size(), 2u);
    saveAs(designs + "/nothing.tfc", MainForm->FSaveAsItem);
    ASSERT_FALSE(MainImageForm->Modified);
    VQVectorUndo& undo = VecDraw->UndoOf(*MainImageForm);
    TVectorPopupMenu& menu = *form.VectorPopupMenu;

    press(form.sbObjectEdit);
    click({ 40, 20 });
    popupItem({ 40, 20 }, menu.mGroup[0], menu.MakeGroup);
    EXPECT_EQ(objects()[0]->GroupCode, 1);
    EXPECT_TRUE(MainImageForm->Modified) << "a stored set is saved with the design";
    key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(objects()[0]->GroupCode, 0);
    EXPECT_EQ(objects().size(), 2u) << "the undo took the set back, not a rectangle";
    EXPECT_FALSE(MainImageForm->Modified);
    key(Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(objects()[0]->GroupCode, 1);
    ctrlS();
    ASSERT_FALSE(MainImageForm->Modified);

    struct Case {
        const char* what;
        std::function<void()> run;
    };
    const Case cases[] = {
        { "Group with one object", [&] {
             click({ 40, 20 });
             popupItem({ 40, 20 }, menu.PopupGroup);
         } },
        { "Bring to Front of the top object", [&] {
             click({ 120, 20 });
             popupItem({ 120, 20 }, menu.PopupToFront, menu.PopupArrange);
         } },
        { "the Arrange panel's To Front of the top object", [&] {
             click({ 120, 20 });
             press(form.sbArrange);
             press(form.btFront);
             press(form.sbObjectEdit);
         } },
        { "Send to Back of the bottom object", [&] {
             click({ 40, 20 });
             popupItem({ 40, 20 }, menu.PopupToBack, menu.PopupArrange);
         } },
        { "Recall of a selection set", [&] {
             click({ 120, 20 });
             popupItem({ 120, 20 }, menu.sGroup[0], menu.SelectGroup);
             EXPECT_EQ(selected(), (std::vector<int> { 0 }));
         } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int bundles = undo.BundleCount(), current = undo.Current();
        const std::string before = keptSummaries();
        c.run();
        EXPECT_EQ(keptSummaries(), before);
        EXPECT_EQ(undo.BundleCount(), bundles) << "no step recorded";
        EXPECT_EQ(undo.Current(), current);
        EXPECT_FALSE(MainImageForm->Modified);
    }
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
}

// Enter in a pen edit of the editing panel that leaves the selected object's
// pen as it is (a dash length typed again, a negative gap where the gap is
// already 0, the same width) records no step and leaves the mark; a real
// change is still one step.
TEST_F(VectorWorkKept, PenEditsThatLeaveThePenAsItIsRecordNoStep)
{
    TVectorForm& form = openVectorTool();
    press(form.sbRect);
    drag({ 20, 20 }, { 60, 60 });
    press(form.sbObjectEdit);
    click({ 40, 20 });
    ASSERT_EQ(selected(), (std::vector<int> { 0 }));
    const auto typeInto = [](QLineEdit* edit, const char* typed) {
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, QString::fromLatin1(typed));
        QTest::keyClick(edit, Qt::Key_Return);
        QCoreApplication::processEvents();
    };
    // DASHDOT, then its first length and its first gap typed.
    form.EditPenStyleBox->setFocus();
    for (int i = 0; i < 3; ++i)
        QTest::keyClick(form.EditPenStyleBox, Qt::Key_Down);
    ASSERT_EQ(objects()[0]->DashStyle, 3);
    typeInto(form.eSet[0], "4");
    typeInto(form.eSet[1], "0");
    const TVecData& rect = *objects()[0];
    ASSERT_EQ(rect.DashStyle, 5);
    ASSERT_EQ(rect.LineWidth, 2);
    ASSERT_EQ(rect.DashLengths[0], 2);
    ASSERT_EQ(rect.DashLengths[1], 0);
    saveAs(designs + "/pen.tfc", MainForm->FSaveAsItem);
    ASSERT_FALSE(MainImageForm->Modified);
    VQVectorUndo& undo = VecDraw->UndoOf(*MainImageForm);

    const struct {
        const char* what;
        QLineEdit* edit;
        const char* typed;
    } cases[] = {
        { "the first length typed again", form.eSet[0], "4" },
        { "the first length typed again with its unit", form.eSet[0], "4 pt" },
        { "a negative gap where the gap is held at 0", form.eSet[1], "-7" },
        { "the width typed again", form.EditPenComboBox->lineEdit(), "2" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const int bundles = undo.BundleCount(), current = undo.Current();
        const std::array<double, 6> lengths = rect.DashLengths;
        typeInto(c.edit, c.typed);
        EXPECT_EQ(rect.DashLengths, lengths);
        EXPECT_EQ(rect.LineWidth, 2);
        EXPECT_EQ(undo.BundleCount(), bundles) << "no step recorded";
        EXPECT_EQ(undo.Current(), current);
        EXPECT_FALSE(MainImageForm->Modified);
    }

    // Another length is a step that Ctrl+Z takes back to the saved design.
    const int bundles = undo.BundleCount();
    typeInto(form.eSet[0], "6");
    EXPECT_EQ(rect.DashLengths[0], 3);
    EXPECT_EQ(undo.BundleCount(), bundles + 1);
    EXPECT_TRUE(MainImageForm->Modified);
    key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(objects()[0]->DashLengths[0], 2);
    EXPECT_FALSE(MainImageForm->Modified);
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
}

} // namespace

// Text typed with the vector tool marks the design as its step does: taken
// back to where the design was saved, the design is as saved; typed after a
// save in the middle of an edit, it is a change Close asks about; a key that
// changes nothing marks nothing.
TEST_F(VectorWorkKept, TextTypedAfterASaveMarksTheDesignAsItsStepDoes)
{
    TVectorForm& form = openVectorTool();
    press(form.sbRect);
    drag({ 120, 20 }, { 160, 60 });
    saveAs(designs + "/typed.tfc", MainForm->FSaveAsItem);
    ASSERT_FALSE(MainImageForm->Modified);

    press(form.ToolButtons.at(7));
    click({ 30, 60 });
    QTest::keyClicks(MainImageForm->iMainImage, QStringLiteral("Ab"));
    QCoreApplication::processEvents();
    ASSERT_EQ(objects().size(), 2u);
    EXPECT_TRUE(MainImageForm->Modified);
    key(Qt::Key_Escape);
    key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(objects().size(), 1u);
    EXPECT_FALSE(MainImageForm->Modified) << "the text taken back: the design is as saved";
    key(Qt::Key_Y, Qt::ControlModifier);
    ASSERT_EQ(objects().size(), 2u);
    EXPECT_TRUE(MainImageForm->Modified);

    // File > Save in the middle of an edit, then a key that deletes
    // nothing, then a letter.
    press(form.ToolButtons.at(7));
    click({ 30, 60 });
    QTest::keyClicks(MainImageForm->iMainImage, QStringLiteral("c"));
    ASSERT_TRUE(MainImageForm->IsTextEditActive());
    ASSERT_TRUE(clickMenuItem(*MainForm, MainForm->FileItem, MainForm->FSaveItem));
    QCoreApplication::processEvents();
    ASSERT_FALSE(MainImageForm->Modified);
    ASSERT_TRUE(MainImageForm->IsTextEditActive());
    key(Qt::Key_End);
    key(Qt::Key_Delete);
    EXPECT_FALSE(MainImageForm->Modified) << "Delete at the end of the text changed nothing";
    QTest::keyClicks(MainImageForm->iMainImage, QStringLiteral("d"));
    QCoreApplication::processEvents();
    EXPECT_TRUE(MainImageForm->Modified) << "a letter typed after the save";
    key(Qt::Key_Escape);
    EXPECT_TRUE(MainImageForm->Modified);
    KeptAnswering cancel(mrCancel);
    ASSERT_TRUE(clickMenuItem(*MainForm, MainForm->FileItem, MainForm->FCloseItem));
    QCoreApplication::processEvents();
    EXPECT_EQ(cancel.asked, 1) << "Close asks about the letter typed after the save";
}

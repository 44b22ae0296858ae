// Rich text as a user makes it with the vector tool: the Text Edit tool
// pressed, a click on the canvas, "Ab", Enter and a Hangul input-method
// commit typed, a glyph selected with Shift+Left, 24 pt and a face set in
// the font panel, the glyph recoloured from the palette, a text typed along a
// curve, the path of a path text shown while it is edited, a text
// rasterised onto a masked layer, and the design saved and reopened.
// DejaVu (fonts-dejavu-core) draws the glyphs.
#include "FrameInput.h"
#include "ToolFileManager.h"
#include "VectorCanvasInput.h"

#include "colour/Palette.h"
#include "foundation/Configuration.h"
#include "foundation/Dialog_F.h"
#include "foundation/StringTable.h"
#include "pens/PenManager.h"
#include "pens/Shape.h"
#include "tools/LumActionManager.h"
#include "tools/MainMenu.h"
#include "tools/ShortcutKeys.h"
#include "tools/ToolForm.h"
#include "vector/LogFont.h"
#include "vector/RichTextLayout.h"
#include "vector/VecData.h"
#include "vector/WordList.h"
#include "vectortool/TextFontPanel.h"
#include "vectortool/VecDraw.h"
#include "vectortool/VectorForm.h"
#include "vectortool/VectorPopupMenu.h"
#include "viewer/Layer_f.h"
#include "viewer/MainImage.h"
#include "viewer/RasterizeDialog.h"
#include "views/VQLayerImage.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QTimer>
#include <QToolButton>
#include <QtTest/QTest>
#include <cstdlib>
#include <gtest/gtest.h>

namespace {

using namespace lumora::test;

class VectorTextEndToEnd : public VectorCanvasTest {
protected:
    static QByteArray fileBytes(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    void startDesign()
    {
        startFrame();
        newSmallDesign(24);
        ASSERT_NE(MainImageForm, nullptr);
        pickColour(2);
        press(MainMenuForm->Button(TToolTag::sbVector));
        ASSERT_EQ(MainMenuForm->ActiveToolId, tiVector);
        ASSERT_NE(VectorForm, nullptr);
    }
    // The Text Edit tool pressed (the font size typed first when given), a
    // click at where and typed typed there.
    static void startTextWith(const QPoint& where, const QString& typed, const QString& size = {})
    {
        press(VectorForm->ToolButtons.at(7));
        if (!size.isEmpty())
            typeInto(VectorForm->NewTextPanel->FontSizeComboBox, size);
        click(where);
        QTest::keyClicks(canvas(), typed);
    }
    // A text typed at (30, 60) and its last glyph selected by Shift+Left.
    static void startTextWithLastGlyphSelected(const QString& typed)
    {
        startTextWith({ 30, 60 }, typed);
        key(Qt::Key_Left, Qt::ShiftModifier);
        ASSERT_EQ(texts().size(), 1u);
    }
    // A rectangle from (120, 40) to (180, 100), then the text "Ab" at
    // (30, 60), ended by Esc.
    static void drawRectangleAndText()
    {
        press(VectorForm->sbRect);
        drag({ 120, 40 }, { 180, 100 });
        startTextWith({ 30, 60 }, QStringLiteral("Ab"));
        key(Qt::Key_Escape);
    }
    // A path of two points drawn with the Curve tool and ended by Enter.
    static void drawLine(const QPoint& from, const QPoint& to)
    {
        press(VectorForm->sbCurve);
        click(from);
        click(to);
        key(Qt::Key_Return);
    }
    // The path under onPath selected in Object Edit and its text opened from
    // it by the Curve Text Edit button.
    static void openTextOfPath(const QPoint& onPath)
    {
        press(VectorForm->sbObjectEdit);
        click(onPath);
        press(VectorForm->sbCurveTextEdit);
    }
    // A text typed along the path under onPath, ended by Esc.
    static void typeAlongPath(const QPoint& onPath, const QString& typed)
    {
        openTextOfPath(onPath);
        QTest::keyClicks(canvas(), typed);
        key(Qt::Key_Escape);
    }
    static QString glyphsOf(const TVecData& text)
    {
        QString out;
        for (int i = 0; i < text.Words->CharCount(); ++i) {
            const GlyphRecord& g = *text.Words->GetChar(i);
            out += IsLineBreak(g) ? QStringLiteral("|") : GlyphText(g);
        }
        return out;
    }
    static std::vector<const TVecData*> texts()
    {
        std::vector<const TVecData*> out;
        for (const auto& o : objects())
            if (o->Kind == VecPathText)
                out.push_back(o.get());
        return out;
    }
    static void commit(const QString& text)
    {
        QInputMethodEvent event;
        event.setCommitString(text);
        QCoreApplication::sendEvent(canvas(), &event);
        QCoreApplication::processEvents();
    }
    static QColor colourOf(uint32_t ref) { return QColor(ref & 0xFF, (ref >> 8) & 0xFF, (ref >> 16) & 0xFF); }
    // Pixels of the area neither paper nor ink: the edge shades of smoothed
    // glyphs.
    static int edgeShades(const QRect& area, const QColor& ink)
    {
        const QImage shown = canvas()->grab().toImage();
        const QColor paper = shown.pixelColor(at({ 200, 20 }));
        int n = 0;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x) {
                const QColor c = shown.pixelColor(x, y);
                n += c != paper && c != ink;
            }
        return n;
    }
    static void clickBox(QCheckBox* box)
    {
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
        QCoreApplication::processEvents();
    }
    static int pixelsOf(const QImage& image, const QRect& area, const QColor& colour)
    {
        int n = 0;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                n += image.pixelColor(x, y) == colour;
        return n;
    }
};

TEST_F(VectorTextEndToEnd, TypeStyleRecolourFollowACurveSaveAndReopen)
{
    ASSERT_NO_FATAL_FAILURE(startDesign());
    TVectorForm& form = *VectorForm;
    QToolButton* textTool = form.ToolButtons.at(7);
    press(textTool);
    ASSERT_TRUE(form.NewTextPanel->isVisible());

    // A click on the empty canvas starts a text; keys and a commit type it.
    click({ 30, 60 });
    QTest::keyClicks(canvas(), QStringLiteral("Ab"));
    key(Qt::Key_Return);
    commit(QString::fromUtf8("한"));
    ASSERT_EQ(texts().size(), 1u);
    const TVecData& text = *texts()[0];
    EXPECT_EQ(glyphsOf(text), QString::fromUtf8("Ab|한"));
    EXPECT_EQ(text.Words->LineCount(), 2);
    EXPECT_EQ(text.TextOrigin, QPoint(30, 60));
    const uint32_t ink = text.Words->GetChar(0)->GlyphColor;
    EXPECT_EQ(ink, MainImageForm->Palette->GetColorRef(2));

    // Shift+Left selects the Hangul glyph; the panel sets its size and face.
    key(Qt::Key_Left, Qt::ShiftModifier);
    ASSERT_TRUE(text.Words->GetChar(3)->GlyphSelected);
    EXPECT_FALSE(text.Words->GetChar(0)->GlyphSelected);
    typeInto(form.NewTextPanel->FontSizeComboBox, QStringLiteral("24"));
    EXPECT_EQ(form.NewTextPanel->FontSizeComboBox->currentText(), QStringLiteral("24 pt"));
    EXPECT_EQ(text.Words->GetChar(3)->GlyphFont.lfHeight, 24);
    EXPECT_EQ(text.Words->GetChar(0)->GlyphFont.lfHeight, 12);
    EXPECT_EQ(text.Words->Lines[1]->LineHeight, 24);
    typeInto(form.NewTextPanel->FontNameBox, QStringLiteral("DejaVu Serif"));
    EXPECT_EQ(FaceName(text.Words->GetChar(3)->GlyphFont), QStringLiteral("DejaVu Serif"));
    EXPECT_NE(FaceName(text.Words->GetChar(0)->GlyphFont), QStringLiteral("DejaVu Serif"));

    // A palette colour recolours the selected glyph only.
    pickColour(5);
    QCoreApplication::processEvents();
    const uint32_t red = MainImageForm->Palette->GetColorRef(5);
    ASSERT_NE(red, ink);
    EXPECT_EQ(text.Words->GetChar(3)->GlyphColor, red);
    EXPECT_EQ(text.Words->GetChar(0)->GlyphColor, ink);

    // The caret blinks over the view while the text is edited: drawn, kept,
    // erased, kept, one step per tick of its timer.
    EXPECT_TRUE(form.CaretShown());
    std::vector<bool> blink;
    for (int tick = 0; tick < 4; ++tick) {
        form.DrawCaretTimer();
        blink.push_back(form.CaretShown());
    }
    EXPECT_EQ(blink, (std::vector<bool> { true, false, false, true }));
    const QImage caretOn = canvas()->grab().toImage();
    form.DrawCaretTimer();
    form.DrawCaretTimer();
    EXPECT_NE(canvas()->grab().toImage(), caretOn) << "the caret is painted over the view";
    key(Qt::Key_Escape);
    EXPECT_FALSE(MainImageForm->IsTextEditActive());

    // A click outside ends an edit; an empty text is dropped.
    click({ 200, 20 });
    click({ 200, 150 });
    EXPECT_EQ(texts().size(), 1u);

    // Text along a curve: drawn, then the path-text button, and a click on
    // the text along it puts the caret there.
    EXPECT_FALSE(form.sbCurveTextDraw->isEnabled()) << "no path yet";
    drawLine({ 60, 140 }, { 200, 140 });
    ASSERT_EQ(objects().size(), 2u);
    press(form.sbCurveTextDraw);
    click({ 130, 140 });
    ASSERT_TRUE(textTool->isChecked());
    QTest::keyClicks(canvas(), QStringLiteral("xyz"));
    ASSERT_EQ(texts().size(), 2u);
    const TVecData& along = *texts()[1];
    ASSERT_NE(along.Words->Path, nullptr);
    EXPECT_EQ(glyphsOf(along), QStringLiteral("xyz"));
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(along.Words->GetChar(i)->OnPath, 1) << i;
        EXPECT_NEAR(along.Words->GetChar(i)->PathY, 140, 1) << i;
    }
    key(Qt::Key_Escape);
    ASSERT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();

    // Saved, closed and reopened: the same glyphs, drawn on the view.
    const QString folder = QDir::tempPath() + "/lumora-vectortext-e2e";
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    saveAs(folder + "/texts.tfc");
    ASSERT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
    press(MainMenuForm->Button(TToolTag::sbVector));
    ASSERT_TRUE(clickMenuItem(*MainForm, MainForm->FileItem, MainForm->FCloseItem));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_EQ(MainImageForm, nullptr);
    const QList<QAction*> recent = MainForm->FReopenItem->actions();
    ASSERT_FALSE(recent.isEmpty());
    ASSERT_TRUE(clickSubmenuItem(*MainForm, MainForm->FileItem, { MainForm->FReopenItem }, recent.front()));
    ASSERT_NE(MainImageForm, nullptr);
    ASSERT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
    ASSERT_EQ(texts().size(), 2u);
    EXPECT_EQ(glyphsOf(*texts()[0]), QString::fromUtf8("Ab|한"));
    EXPECT_EQ(texts()[0]->Words->GetChar(3)->GlyphFont.lfHeight, 24);
    EXPECT_EQ(texts()[0]->Words->GetChar(3)->GlyphColor, red);
    EXPECT_EQ(glyphsOf(*texts()[1]), QStringLiteral("xyz"));
    EXPECT_NE(texts()[1]->Words->Path, nullptr);

    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(texts()[1]->Words->GetChar(i)->OnPath, 1) << i;
    const QImage shown = canvas()->grab().toImage();
    const QRect firstLine(at({ 30, 48 }), at({ 50, 61 }));
    EXPECT_GT(pixelsOf(shown, firstLine, colourOf(ink)), 5) << "\"Ab\" in the first colour";
    const QRect hangul(at({ 30, 62 }), at({ 56, 84 }));
    EXPECT_GT(pixelsOf(shown, hangul, colourOf(red)), 5) << "the Hangul glyph recoloured";
    const QRect curve(at({ 60, 125 }), at({ 100, 141 }));
    EXPECT_GT(pixelsOf(shown, curve, colourOf(texts()[1]->Words->GetChar(0)->GlyphColor)), 5);
}


// Path Text turns the newest path into the line a text follows: the path
// itself is not stroked any more, but while its text is edited (in Text
// mode) the path shows by its outline in the selection colour, before and
// after typing.
TEST_F(VectorTextEndToEnd, ThePathOfAPathTextShowsWhileItsTextIsEdited)
{
    ASSERT_NO_FATAL_FAILURE(startDesign());
    TVectorForm& form = *VectorForm;
    drawLine({ 40, 140 }, { 220, 140 });
    ASSERT_EQ(objects().size(), 1u);
    const QColor outline(0, 255, 255);
    // Beyond the few glyphs typed below: only the path can show there.
    const QRect past(at({ 150, 136 }), at({ 210, 144 }));
    press(form.sbCurveTextDraw);
    ASSERT_TRUE(form.ToolButtons.at(7)->isChecked()) << "Text mode";
    ASSERT_EQ(texts().size(), 1u);
    ASSERT_NE(texts()[0]->Words->Path, nullptr);
    EXPECT_GT(pixelsOf(canvas()->grab().toImage(), past, outline), 20) << "right after Path Text";
    QTest::keyClicks(canvas(), QStringLiteral("ab"));
    EXPECT_EQ(glyphsOf(*texts()[0]), QStringLiteral("ab"));
    EXPECT_GT(pixelsOf(canvas()->grab().toImage(), past, outline), 20) << "while the text is typed";
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
}

// A text rasterised by File > Rasterize onto a layer whose mask is
// transparent there: its glyphs are made opaque in the mask and show.
TEST_F(VectorTextEndToEnd, TextRasterisedOntoAMaskedLayerShows)
{
    startFrame();
    newSmallDesign(24);
    ASSERT_NE(MainImageForm, nullptr);
    pickColour(2);
    // View > Layer and the layer window's New button: a second layer with its mask.
    ASSERT_TRUE(clickMenuItem(*MainForm, frameMenu(*MainForm, "ViewItem"), frameItem(*MainForm, "VLayerItem")));
    ASSERT_TRUE(LayerForm && LayerForm->isVisible());
    QTimer::singleShot(0, [] {
        if (auto* dialog = qobject_cast<TDialogForm*>(QApplication::activeModalWidget())) {
            dialog->EditCopy->setText(QStringLiteral("Top"));
            dialog->accept();
        }
    });
    QTest::mouseClick(LayerForm->sbNew, Qt::LeftButton);
    VQLayerImage& view = *MainImageForm->iMainImage;
    ASSERT_EQ(view.LayerCount(), 2);
    ASSERT_NE(view.CurrentMask, nullptr);

    press(MainMenuForm->Button(TToolTag::sbVector));
    ASSERT_NE(VectorForm, nullptr);
    startTextWith({ 30, 60 }, QStringLiteral("HHH"));
    key(Qt::Key_Escape);
    ASSERT_EQ(texts().size(), 1u);
    const uint32_t ink = texts()[0]->Words->GetChar(0)->GlyphColor;
    const TileRect box = texts()[0]->Bounds;

    ASSERT_NO_FATAL_FAILURE(rasterizeAnsweringYes());
    ASSERT_TRUE(texts().empty()) << "the text became pixels";
    const QRect area(at({ box.left, box.top }), at({ box.right, box.bottom }));
    EXPECT_GT(pixelsOf(canvas()->grab().toImage(), area, colourOf(ink)), 10);
}

TEST_F(VectorTextEndToEnd, ScalingShowsTheTextsScaledWhileTheCornerIsDragged)
{
    ASSERT_NO_FATAL_FAILURE(startDesign());
    TVectorForm& form = *VectorForm;
    startTextWith({ 30, 40 }, QStringLiteral("Ab"));
    key(Qt::Key_Escape);
    drawLine({ 40, 150 }, { 120, 140 });
    press(form.sbCurveTextDraw);
    QTest::keyClicks(canvas(), QStringLiteral("xyz"));
    key(Qt::Key_Escape);
    ASSERT_EQ(texts().size(), 2u);
    const TVecData& boxed = *texts()[0];
    const TVecData& along = *texts()[1];
    ASSERT_EQ(along.Words->Path, objects()[1].get());
    const TileRect box = boxed.Bounds;
    const double alongY = along.Words->GetChar(0)->PathY;
    ASSERT_NEAR(alongY, 150, 1);

    // The boxed text alone, scaled to three times its size by its frame's
    // corner: while the pointer is down the scaled glyphs show in the
    // translucent preview colour beyond the text's own box.
    press(form.sbObjectEdit);
    click({ (box.left + box.right) / 2, (box.top + box.bottom) / 2 });
    ASSERT_TRUE(boxed.Selected);
    ASSERT_EQ(selected().size(), 1u);
    press(form.sbProportion);
    const QPoint corner(box.right, box.bottom);
    const QPoint far(box.left + 3 * (box.right - box.left), box.top + 3 * (box.bottom - box.top));
    const QRect beyond(at({ box.right + 4, box.top + 2 }), at({ far.x() - 2, far.y() - 2 }));
    const auto previewPixels = [&] {
        const QImage shown = canvas()->grab().toImage();
        int n = 0;
        for (int y = beyond.top(); y <= beyond.bottom(); ++y)
            for (int x = beyond.left(); x <= beyond.right(); ++x) {
                const QColor c = shown.pixelColor(x, y);
                n += c.blue() > c.red() + 30 && c.blue() > c.green() + 30 && c.red() > 60;
            }
        return n;
    };
    ASSERT_EQ(previewPixels(), 0);
    QTest::mousePress(canvas(), Qt::LeftButton, Qt::NoModifier, at(corner));
    QMouseEvent move(QEvent::MouseMove, at(far), canvas()->mapToGlobal(at(far)), Qt::NoButton, Qt::LeftButton,
        Qt::NoModifier);
    QCoreApplication::sendEvent(canvas(), &move);
    QCoreApplication::processEvents();
    EXPECT_GT(previewPixels(), 40) << "the scaled glyphs are seen while dragging";
    EXPECT_EQ(boxed.Words->GetChar(0)->GlyphFont.lfHeight, 12) << "nothing changed yet";
    EXPECT_EQ(boxed.Bounds, box);
    QTest::mouseRelease(canvas(), Qt::LeftButton, Qt::NoModifier, at(far));
    QCoreApplication::processEvents();
    EXPECT_EQ(boxed.Words->GetChar(0)->GlyphFont.lfHeight, 36);
    EXPECT_EQ(previewPixels(), 0) << "the preview is gone once the drag ends";

    // The path carrying "xyz", selected by a click on it and stretched to
    // three times its height about its top: its text is seen along the
    // stretched path during the drag and follows it.
    key(Qt::Key_Z, Qt::ControlModifier);
    ASSERT_EQ(boxed.Words->GetChar(0)->GlyphFont.lfHeight, 12);
    press(form.sbObjectEdit);
    click({ 80, 145 });
    ASSERT_TRUE(along.Words->Path->Selected);
    ASSERT_FALSE(boxed.Selected);
    press(form.sbProportion);
    const TileRect pathBox = along.Words->Path->Bounds;
    const QRect scaledRun(at({ 40, 158 }), at({ 75, 175 }));
    const QColor ink = colourOf(along.Words->GetChar(0)->GlyphColor);
    // Smoothed glyph pixels near the ink; the frame's cyan outline of the
    // stretched path is not counted.
    const auto inkIn = [&](const QRect& area) {
        const QImage shown = canvas()->grab().toImage();
        int n = 0;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x) {
                const QColor c = shown.pixelColor(x, y);
                n += c != QColor(0, 255, 255)
                    && std::abs(c.red() - ink.red()) + std::abs(c.green() - ink.green())
                            + std::abs(c.blue() - ink.blue())
                        < 120;
            }
        return n;
    };
    ASSERT_EQ(inkIn(scaledRun), 0);
    const QPoint pathCorner(pathBox.right, pathBox.bottom);
    const QPoint doubled(pathBox.right, pathBox.top + 3 * (pathBox.bottom - pathBox.top));
    QTest::mousePress(canvas(), Qt::LeftButton, Qt::NoModifier, at(pathCorner));
    QMouseEvent stretch(QEvent::MouseMove, at(doubled), canvas()->mapToGlobal(at(doubled)), Qt::NoButton,
        Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(canvas(), &stretch);
    QCoreApplication::processEvents();
    EXPECT_GT(inkIn(scaledRun), 5) << "the text along the stretched path";
    EXPECT_DOUBLE_EQ(along.Words->GetChar(0)->PathY, alongY) << "laid out on the path as it is again";
    QTest::mouseRelease(canvas(), Qt::LeftButton, Qt::NoModifier, at(doubled));
    QCoreApplication::processEvents();
    EXPECT_GT(along.Words->GetChar(0)->PathY, 165) << "the text follows the scaled path";
    EXPECT_GT(inkIn(scaledRun), 5);
    ASSERT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
}

TEST_F(VectorTextEndToEnd, ThePathTextIsEditedFromItsPath)
{
    ASSERT_NO_FATAL_FAILURE(startDesign());
    TVectorForm& form = *VectorForm;
    QToolButton* textTool = form.ToolButtons.at(7);
    drawLine({ 40, 150 }, { 160, 150 });
    press(form.sbObjectEdit);
    EXPECT_TRUE(form.sbCurveTextEdit->isVisible());
    EXPECT_FALSE(form.sbCurveTextEdit->isEnabled()) << "nothing selected";
    click({ 100, 150 });
    ASSERT_EQ(selected(), (std::vector<int> { 0 }));

    // A selected path without a text: the button lays a new one along it.
    press(form.sbCurveTextEdit);
    ASSERT_TRUE(textTool->isChecked());
    QTest::keyClicks(canvas(), QStringLiteral("xyz"));
    key(Qt::Key_Escape);
    ASSERT_EQ(texts().size(), 1u);
    const TVecData& along = *texts()[0];
    ASSERT_NE(along.Words->Path, nullptr);
    EXPECT_EQ(glyphsOf(along), QStringLiteral("xyz"));

    // The path selected again: the button opens its text with the first
    // line selected; typing replaces it, Esc ends, and one undo step
    // brings "xyz" back.
    press(form.sbObjectEdit);
    click({ 100, 150 });
    ASSERT_TRUE(along.Words->Path->Selected);
    ASSERT_TRUE(form.sbCurveTextEdit->isEnabled());
    press(form.sbCurveTextEdit);
    ASSERT_TRUE(textTool->isChecked());
    ASSERT_TRUE(MainImageForm->IsTextEditActive());
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(along.Words->GetChar(i)->GlyphSelected) << i;
    QTest::keyClicks(canvas(), QStringLiteral("QR"));
    EXPECT_EQ(glyphsOf(along), QStringLiteral("QR"));
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(along.Words->GetChar(i)->OnPath, 1) << i;
        EXPECT_NEAR(along.Words->GetChar(i)->PathY, 150, 1) << i;
    }
    key(Qt::Key_Escape);
    EXPECT_FALSE(MainImageForm->IsTextEditActive());
    key(Qt::Key_Z, Qt::ControlModifier);
    ASSERT_EQ(texts().size(), 1u);
    EXPECT_EQ(glyphsOf(*texts()[0]), QStringLiteral("xyz"));

    // A click on the text along the path with the Text Edit tool puts the
    // caret there; a click away ends the edit.
    press(textTool);
    click({ 40 + 1, 148 });
    ASSERT_TRUE(MainImageForm->IsTextEditActive());
    key(Qt::Key_End);
    QTest::keyClicks(canvas(), QStringLiteral("!"));
    EXPECT_EQ(glyphsOf(*texts()[0]), QStringLiteral("xyz!"));
    click({ 150, 40 });
    EXPECT_FALSE(MainImageForm->IsTextEditActive()) << "a click away from the path ends the edit";
    EXPECT_EQ(texts().size(), 1u);
    click({ 150, 40 });
    ASSERT_TRUE(MainImageForm->IsTextEditActive()) << "and the next one starts a text there";
    QTest::keyClicks(canvas(), QStringLiteral("k"));
    ASSERT_EQ(texts().size(), 2u);
    EXPECT_EQ(glyphsOf(*texts()[0]), QStringLiteral("xyz!"));
    EXPECT_EQ(glyphsOf(*texts()[1]), QStringLiteral("k"));
    key(Qt::Key_Escape);

    // The path dragged 30 pixels up in Object Edit takes its text along.
    press(form.sbObjectEdit);
    click({ 100, 150 });
    ASSERT_TRUE(texts()[0]->Words->Path->Selected);
    drag({ 100, 150 }, { 100, 120 });
    EXPECT_NEAR(texts()[0]->Words->Path->Points[0].y(), 120, 0.5);
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(texts()[0]->Words->GetChar(i)->PathY, 120, 1) << i;
    ASSERT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
}

} // namespace

namespace {

// A size typed into the font panel and the box left by Tab, not Enter: the
// selected glyph takes it, and the text's own keys work again once the
// text is clicked.
TEST_F(VectorTextEndToEnd, LeavingAFontBoxTakesWhatWasTypedAndGivesTheKeysBack)
{
    ASSERT_NO_FATAL_FAILURE(startDesign());
    TVectorForm& form = *VectorForm;
    ASSERT_NO_FATAL_FAILURE(startTextWithLastGlyphSelected(QStringLiteral("Abc")));
    const TVecData& text = *texts()[0];
    ASSERT_TRUE(text.Words->GetChar(2)->GlyphSelected);

    QComboBox* size = form.NewTextPanel->FontSizeComboBox;
    QTest::mouseDClick(size->lineEdit(), Qt::LeftButton);
    // The window the click landed in takes the keyboard, as on a desktop.
    QApplication::setActiveWindow(size->window());
    size->setFocus(Qt::MouseFocusReason);
    ASSERT_TRUE(size->hasFocus());
    size->lineEdit()->selectAll();
    QTest::keyClicks(size->lineEdit(), QStringLiteral("30"));
    QTest::keyClick(size->lineEdit(), Qt::Key_Tab);
    QCoreApplication::processEvents();
    EXPECT_FALSE(size->hasFocus());
    EXPECT_EQ(text.Words->GetChar(2)->GlyphFont.lfHeight, 30) << "what was typed was not taken";
    EXPECT_EQ(text.Words->GetChar(0)->GlyphFont.lfHeight, 12);

    // Typed again, then the text clicked: the keys edit the text.
    QTest::mouseDClick(size->lineEdit(), Qt::LeftButton);
    QTest::keyClicks(size->lineEdit(), QStringLiteral("4"));
    const QPoint inText = at({ 33, 56 });
    QTest::mouseClick(canvas(), Qt::LeftButton, Qt::NoModifier, inText);
    QCoreApplication::processEvents();
    ASSERT_TRUE(VecDraw && VecDraw->Text.TextEditing);
    key(Qt::Key_End);
    key(Qt::Key_Backspace);
    EXPECT_EQ(glyphsOf(text), QStringLiteral("Ab")) << "Backspace did not reach the text";
}

} // namespace

namespace {

// The font panel's smoothing box takes its caption and its hint from the
// language file, as the drawing panel's box does.
TEST_F(VectorTextEndToEnd, TheAntiAliasBoxSpeaksTheLanguageFile)
{
    ASSERT_NO_FATAL_FAILURE(startDesign());
    TVectorForm& form = *VectorForm;
    press(form.ToolButtons.at(7));
    TStringTable vector;
    vector.LoadStrings(BinFolder, LanguageName, QStringLiteral("Vector"));
    const QCheckBox* smooth = form.NewTextPanel->cbTextAntialiasing;
    ASSERT_TRUE(smooth->isVisible());
    EXPECT_EQ(smooth->text(), vector.GetString(166));
    EXPECT_FALSE(smooth->toolTip().isEmpty());
    EXPECT_EQ(smooth->toolTip(), form.cbObjAntialiasing->toolTip());
}

// A font box double-clicked or dropped down keeps the text's keys from the
// text until it is left or closed; a box only double-clicked and left
// changes no glyph.
TEST_F(VectorTextEndToEnd, AFontBoxDoubleClickedOrDroppedDownHoldsTheTextKeysUntilLeft)
{
    ASSERT_NO_FATAL_FAILURE(startDesign());
    TVectorForm& form = *VectorForm;
    TTextFontPanel& panel = *form.NewTextPanel;
    ASSERT_NO_FATAL_FAILURE(startTextWithLastGlyphSelected(QStringLiteral("Abcdefg")));
    const auto glyphs = [] { return texts().size() == 1 ? glyphsOf(*texts()[0]) : QStringLiteral("?"); };
    const QPoint inText = at({ 33, 56 });

    QComboBox* size = panel.FontSizeComboBox;
    const int item = size->currentIndex();
    QTest::mouseDClick(size->lineEdit(), Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_TRUE(panel.PanelTyping) << "a double click starts typing into the box";
    EXPECT_EQ(panel.FontValueTable[0], item);
    QApplication::setActiveWindow(size->window());
    size->setFocus(Qt::MouseFocusReason);
    QTest::keyClick(size->lineEdit(), Qt::Key_Tab);
    QCoreApplication::processEvents();
    EXPECT_FALSE(panel.PanelTyping) << "leaving the box ends the typing";
    EXPECT_EQ(texts()[0]->Words->GetChar(6)->GlyphFont.lfHeight, 12) << "nothing typed, nothing changed";

    QTest::mouseClick(canvas(), Qt::LeftButton, Qt::NoModifier, inText);
    QCoreApplication::processEvents();
    key(Qt::Key_End);
    key(Qt::Key_Backspace);
    EXPECT_EQ(glyphs(), QStringLiteral("Abcdef"));

    for (QComboBox* box : { panel.FontNameBox, size, panel.WidthGapComboBox, panel.HeightGapComboBox }) {
        SCOPED_TRACE(box->objectName().toStdString());
        const QString before = glyphs();
        QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, QPoint(box->width() - 6, box->height() / 2));
        QCoreApplication::processEvents();
        QWidget* list = QApplication::activePopupWidget();
        ASSERT_NE(list, nullptr);
        EXPECT_TRUE(panel.PanelTyping) << "the list dropped down starts typing into the box";
        QTest::keyClick(list, Qt::Key_Escape);
        QCoreApplication::processEvents();
        EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
        EXPECT_FALSE(panel.PanelTyping) << "the list closed ends it";
        QTest::mouseClick(canvas(), Qt::LeftButton, Qt::NoModifier, inText);
        QCoreApplication::processEvents();
        key(Qt::Key_End);
        key(Qt::Key_Backspace);
        EXPECT_EQ(glyphs(), before.chopped(1)) << "Backspace did not reach the text";
    }
}

} // namespace

namespace {

// The style box, focused without its list dropped down, takes the keys:
// a letter and Down do not reach the text being edited, Down picks the
// next style and Enter applies it to the selected glyph.
TEST_F(VectorTextEndToEnd, TheFocusedStyleBoxKeepsItsKeys)
{
    ASSERT_NO_FATAL_FAILURE(startDesign());
    TVectorForm& form = *VectorForm;
    ASSERT_NO_FATAL_FAILURE(startTextWithLastGlyphSelected(QStringLiteral("Abc")));
    const TVecData& text = *texts()[0];
    ASSERT_TRUE(text.Words->GetChar(2)->GlyphSelected);

    QComboBox* style = form.NewTextPanel->FontStyleBox;
    ASSERT_FALSE(style->isEditable());
    QApplication::setActiveWindow(style->window());
    style->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(style->hasFocus());
    QTest::keyClick(style, Qt::Key_X);
    QTest::keyClick(style, Qt::Key_Down);
    QTest::keyClick(style, Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_EQ(glyphsOf(text), QStringLiteral("Abc")) << "the box's keys reached the text";
    EXPECT_EQ(style->currentIndex(), 1);
    EXPECT_NE(text.Words->GetChar(2)->GlyphFont.lfItalic, 0) << "the style picked was not applied";
    EXPECT_EQ(text.Words->GetChar(0)->GlyphFont.lfItalic, 0);
    EXPECT_TRUE(QTest::qWaitFor([] { return QApplication::focusWidget() == canvas(); }, 1000))
        << "the style applied, the keys go back to the text";

    // A style picked from the dropped-down list: what is typed next is text.
    key(Qt::Key_End);
    QTest::mouseClick(style, Qt::LeftButton, Qt::NoModifier, QPoint(style->width() - 6, style->height() / 2));
    QCoreApplication::processEvents();
    ASSERT_NE(QApplication::activePopupWidget(), nullptr);
    QAbstractItemView* list = style->view();
    ASSERT_EQ(list->currentIndex().row(), style->currentIndex());
    for (int i = style->currentIndex(); i < 2; ++i)
        QTest::keyClick(list, Qt::Key_Down);
    QTest::keyClick(list, Qt::Key_Return);
    QCoreApplication::processEvents();
    ASSERT_EQ(style->currentIndex(), 2);
    ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::focusWidget() == canvas(); }, 1000));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_B);
    EXPECT_EQ(glyphsOf(text), QStringLiteral("Abcb"));
    EXPECT_EQ(style->currentIndex(), 2) << "the letter went to the style box";
}

// A vertical-writing face in the list whose plain face is not installed:
// choosing it types in the default face, not in the list's first.
TEST_F(VectorTextEndToEnd, AFaceChosenThatIsNotInstalledTypesInTheDefaultFace)
{
    ASSERT_NO_FATAL_FAILURE(startDesign());
    TVectorForm& form = *VectorForm;
    TTextFontPanel& panel = *form.NewTextPanel;
    QComboBox* faces = panel.FontNameBox;
    const QString standard = faces->currentText();
    ASSERT_FALSE(standard.isEmpty());
    ASSERT_NE(faces->itemText(0), standard);
    faces->addItem(QStringLiteral("@No Such Face"));
    press(form.ToolButtons.at(7));

    QTest::mouseClick(faces, Qt::LeftButton, Qt::NoModifier, QPoint(faces->width() - 6, faces->height() / 2));
    QCoreApplication::processEvents();
    QAbstractItemView* list = faces->view();
    ASSERT_TRUE(list->isVisible());
    const QModelIndex vertical = list->model()->index(faces->count() - 1, 0);
    list->scrollTo(vertical);
    const QPoint on = list->visualRect(vertical).center();
    QTest::mouseMove(list->viewport(), on);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, on);
    QCoreApplication::processEvents();
    EXPECT_EQ(faces->currentText(), standard);
    EXPECT_EQ(panel.Font.Face, standard);

    click({ 30, 60 });
    QTest::keyClicks(canvas(), QStringLiteral("W"));
    ASSERT_EQ(texts().size(), 1u);
    EXPECT_EQ(FaceName(texts()[0]->Words->GetChar(0)->GlyphFont), standard);
}

} // namespace

namespace {

// Anti-Alias ticked while a text is edited: the text is drawn smoothed at
// once, and unticked again without smoothing.
TEST_F(VectorTextEndToEnd, AntiAliasTickedWhileATextIsEditedAppliesToIt)
{
    ASSERT_NO_FATAL_FAILURE(startDesign());
    TVectorForm& form = *VectorForm;
    startTextWith({ 30, 100 }, QStringLiteral("Wo"), QStringLiteral("36"));
    ASSERT_EQ(texts().size(), 1u);
    const TVecData& text = *texts()[0];
    QCheckBox* smooth = form.NewTextPanel->cbTextAntialiasing;
    ASSERT_FALSE(smooth->isChecked());
    ASSERT_EQ(text.AntiAlias, 0);
    const QColor ink = colourOf(text.Words->GetChar(0)->GlyphColor);
    const QRect area(at({ 30, 60 }), at({ 110, 110 }));
    const auto shades = [&] { return edgeShades(area, ink); };
    const auto tick = [smooth] { clickBox(smooth); };
    const int plain = shades();
    tick();
    ASSERT_TRUE(smooth->isChecked());
    ASSERT_TRUE(VecDraw->Text.TextEditing);
    EXPECT_EQ(text.AntiAlias, 1);
    EXPECT_GT(shades(), plain + 20) << "the edited text is not drawn smoothed";
    tick();
    EXPECT_EQ(text.AntiAlias, 0);
    EXPECT_EQ(shades(), plain);
}

// A text drawn without smoothing, the box ticked while no text is edited,
// then the text clicked: the edit takes the box, and one Ctrl+Z gives the
// plain drawing back. A path text opened from its path takes it too.
TEST_F(VectorTextEndToEnd, AnEditBegunOnATextDrawnTheOtherWayTakesTheAntiAliasBox)
{
    ASSERT_NO_FATAL_FAILURE(startDesign());
    TVectorForm& form = *VectorForm;
    startTextWith({ 30, 100 }, QStringLiteral("Wo"), QStringLiteral("36"));
    click({ 250, 180 });
    ASSERT_FALSE(VecDraw->Text.TextEditing);
    ASSERT_EQ(texts().size(), 1u);
    ASSERT_EQ(texts()[0]->AntiAlias, 0);
    const QColor ink = colourOf(texts()[0]->Words->GetChar(0)->GlyphColor);
    const QRect area(at({ 30, 60 }), at({ 110, 110 }));
    const int plain = edgeShades(area, ink);
    QCheckBox* smooth = form.NewTextPanel->cbTextAntialiasing;
    clickBox(smooth);
    ASSERT_TRUE(smooth->isChecked());
    EXPECT_EQ(texts()[0]->AntiAlias, 0) << "no text was edited";

    click({ 40, 90 });
    ASSERT_TRUE(VecDraw->Text.TextEditing);
    EXPECT_EQ(texts()[0]->AntiAlias, 1) << "the edit did not take the box";
    EXPECT_GT(edgeShades(area, ink), plain + 20) << "the edited text is not drawn smoothed";

    key(Qt::Key_Z, Qt::ControlModifier);
    ASSERT_EQ(texts().size(), 1u);
    EXPECT_EQ(texts()[0]->AntiAlias, 0) << "Ctrl+Z did not give the plain drawing back";

    // The same road from a path: a text laid along it with the box off, the
    // box ticked, the text opened from its path.
    key(Qt::Key_Escape);
    clickBox(smooth);
    ASSERT_FALSE(smooth->isChecked());
    drawLine({ 40, 150 }, { 160, 150 });
    typeAlongPath({ 100, 150 }, QStringLiteral("xyz"));
    ASSERT_EQ(texts().size(), 2u);
    ASSERT_NE(texts()[1]->Words->Path, nullptr);
    ASSERT_EQ(texts()[1]->AntiAlias, 0);
    clickBox(smooth);
    openTextOfPath({ 100, 150 });
    ASSERT_TRUE(MainImageForm->IsTextEditActive());
    EXPECT_EQ(texts()[1]->AntiAlias, 1) << "the edit opened from the path did not take the box";
}

} // namespace

namespace {

// One rich text selected in Object Edit: Fill, Reverse Copy (button and
// popup item) and Ratio are off; a rectangle selected instead has them.
TEST_F(VectorTextEndToEnd, ARichTextSelectedLeavesFillReverseCopyAndRatioOff)
{
    ASSERT_NO_FATAL_FAILURE(startDesign());
    TVectorForm& form = *VectorForm;
    drawRectangleAndText();
    ASSERT_EQ(texts().size(), 1u);

    press(form.sbObjectEdit);
    const TileRect box = texts()[0]->Bounds;
    click({ (box.left + box.right) / 2, (box.top + box.bottom) / 2 });
    ASSERT_EQ(selected(), (std::vector<int> { 1 }));
    QCoreApplication::processEvents();
    EXPECT_FALSE(form.sbFill->isEnabled());
    EXPECT_FALSE(form.btReverseCopy->isEnabled());
    EXPECT_FALSE(form.VectorPopupMenu->ReverseCopy->isEnabled());
    EXPECT_FALSE(form.sbRatio->isEnabled());

    click({ 120, 70 });
    ASSERT_EQ(selected(), (std::vector<int> { 0 }));
    EXPECT_TRUE(form.sbFill->isEnabled());
    EXPECT_TRUE(form.btReverseCopy->isEnabled());
    EXPECT_TRUE(form.sbRatio->isEnabled());
}

} // namespace

namespace {

// Several objects selected with a rich text or a path carrying a text among
// them: Fill and Ratio are off as for one text; the popup's Copy and Move
// leave a path with its text alone, and Edit > Cut and Copy are off where
// they would find nothing to take.
TEST_F(VectorTextEndToEnd, ATextAmongSeveralSelectedLeavesFillAndRatioOff)
{
    ASSERT_NO_FATAL_FAILURE(startDesign());
    TVectorForm& form = *VectorForm;
    drawRectangleAndText();
    drawLine({ 40, 150 }, { 160, 150 });
    typeAlongPath({ 100, 150 }, QStringLiteral("xyz"));
    ASSERT_EQ(texts().size(), 2u);
    press(form.sbObjectEdit);
    const TileRect box = texts()[0]->Bounds;
    const QPoint rect(120, 70), text((box.left + box.right) / 2, (box.top + box.bottom) / 2), path(100, 150);

    struct Case {
        const char* name;
        std::vector<QPoint> picks;
        bool commands; // Fill and Ratio
        bool copyMove; // the popup's Copy and Move
        bool editCopy; // Edit > Cut and Copy of the main menu
    };
    const Case cases[] = {
        { "rectangle", { rect }, true, true, true },
        { "rectangle and rich text", { rect, text }, false, true, true },
        { "rectangle and path with text", { rect, path }, false, false, true },
        { "path with text", { path }, false, false, false },
    };
    click({ 250, 180 });
    ASSERT_TRUE(selected().empty());
    EXPECT_FALSE(enabledInMenu(*MainForm, MainForm->EditItem, MainForm->ECopyItem)) << "nothing selected";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        click({ 250, 180 });
        ASSERT_TRUE(selected().empty());
        for (size_t i = 0; i < c.picks.size(); ++i)
            click(c.picks[i], i ? Qt::ShiftModifier : Qt::NoModifier);
        ASSERT_GE(selected().size(), c.picks.size());
        EXPECT_EQ(form.sbFill->isEnabled(), c.commands);
        EXPECT_EQ(form.sbRatio->isEnabled(), c.commands);
        click(c.picks.front(), Qt::NoModifier, Qt::RightButton);
        TVectorPopupMenu& menu = *form.VectorPopupMenu;
        ASSERT_TRUE(menu.isVisible());
        EXPECT_EQ(menu.PopupCopy->isEnabled(), c.copyMove);
        EXPECT_EQ(menu.PopupCut->isEnabled(), c.copyMove);
        menu.close();
        QCoreApplication::processEvents();
        EXPECT_EQ(enabledInMenu(*MainForm, MainForm->EditItem, MainForm->ECopyItem), c.editCopy);
        EXPECT_EQ(enabledInMenu(*MainForm, MainForm->EditItem, MainForm->ECutItem), c.editCopy);
    }
}

} // namespace

namespace {

// Typing goes on in the colour of the glyph before the caret: a colour
// picked in the palette takes over until the caret moves onto another
// glyph.
TEST_F(VectorTextEndToEnd, TypingContinuesInTheColourOfTheGlyphBeforeTheCaret)
{
    ASSERT_NO_FATAL_FAILURE(startDesign());
    startTextWith({ 30, 60 }, QStringLiteral("Ab"));
    ASSERT_EQ(texts().size(), 1u);
    const TVecData& text = *texts()[0];
    const uint32_t first = MainImageForm->Palette->GetColorRef(2);
    const uint32_t second = MainImageForm->Palette->GetColorRef(5);
    ASSERT_NE(first, second);
    pickColour(5);
    QCoreApplication::processEvents();
    QTest::keyClicks(canvas(), QStringLiteral("c"));
    ASSERT_EQ(glyphsOf(text), QStringLiteral("Abc"));
    EXPECT_EQ(text.Words->GetChar(2)->GlyphColor, second) << "a colour picked is typed";
    key(Qt::Key_Left);
    key(Qt::Key_Left);
    QTest::keyClicks(canvas(), QStringLiteral("x"));
    ASSERT_EQ(glyphsOf(text), QStringLiteral("Axbc"));
    EXPECT_EQ(text.Words->GetChar(1)->GlyphColor, first) << "typing after A takes A's colour";
    // The pen window's swatch shows the colour typed in.
    ASSERT_NE(PenManagerForm, nullptr);
    EXPECT_EQ(PenManagerForm->PenShape->BrushColor(), first);
    key(Qt::Key_End);
    EXPECT_EQ(PenManagerForm->PenShape->BrushColor(), second);
}

// A text begun on a path running down the design: before the first glyph
// the caret stands across the path, along its normal.
TEST_F(VectorTextEndToEnd, TheCaretOfAnEmptyPathTextStandsAlongThePathsNormal)
{
    ASSERT_NO_FATAL_FAILURE(startDesign());
    TVectorForm& form = *VectorForm;
    drawLine({ 100, 20 }, { 100, 160 });
    press(form.sbObjectEdit);
    click({ 100, 90 });
    ASSERT_EQ(selected(), (std::vector<int> { 0 }));
    press(form.sbCurveTextEdit);
    ASSERT_TRUE(VecDraw && VecDraw->Text.TextEditing);
    const QLineF caret = VecDraw->Text.CaretSegment();
    ASSERT_GT(caret.length(), 0);
    EXPECT_NEAR(caret.dy(), 0, 0.5) << "the caret stands upright on a path that runs down";
    EXPECT_GT(caret.dx(), 0);
}

// A character beyond the basic plane typed into a rich text (an emoji by a
// key, an Extension-B Hanja committed by the input method) goes in whole,
// as one glyph between the letters around it; the text is saved as SVG by
// File > Save As and comes back the same when the file is opened.
TEST_F(VectorTextEndToEnd, CharactersBeyondTheBasicPlaneAreTypedAndComeBackFromSvg)
{
    ASSERT_NO_FATAL_FAILURE(startDesign());
    press(VectorForm->ToolButtons.at(7));
    click({ 30, 60 });
    const QString emoji = QString::fromUcs4(U"\U0001F600");
    const QString hanja = QString::fromUcs4(U"\U00020000");
    QTest::keyClicks(canvas(), QStringLiteral("a"));
    QTest::sendKeyEvent(QTest::Click, canvas(), Qt::Key_unknown, emoji, Qt::NoModifier);
    QTest::keyClicks(canvas(), QStringLiteral("b"));
    commit(hanja);
    QTest::keyClicks(canvas(), QStringLiteral("c"));
    ASSERT_EQ(texts().size(), 1u);
    const QString typed = "a" + emoji + "b" + hanja + "c";
    EXPECT_EQ(glyphsOf(*texts()[0]), typed);
    ASSERT_EQ(texts()[0]->Words->CharCount(), 5);
    for (const int i : { 1, 3 }) {
        const GlyphRecord& wide = *texts()[0]->Words->GetChar(i);
        EXPECT_EQ(wide.GlyphFlag, 2) << i;
        EXPECT_GT(wide.Advance, 0) << i;
    }
    key(Qt::Key_Escape);
    ASSERT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();

    const QString designs = home + "/designs";
    ASSERT_TRUE(QDir().mkpath(designs));
    saveAsSvg(designs + "/planes.svg");
    ASSERT_TRUE(QFileInfo::exists(designs + "/planes.svg")) << Messages.join('\n').toStdString();
    MainForm->ExecModal = openingByFileManager(designs, QStringLiteral("planes.svg"), SvgTypeEntry);
    EXPECT_TRUE(clickMenuItem(*MainForm, MainForm->FileItem, MainForm->FManagerItem));
    answerDialogs(*MainForm);
    ASSERT_EQ(MainForm->MDIChildCount(), 2) << Messages.join('\n').toStdString();
    ASSERT_EQ(texts().size(), 1u);
    EXPECT_EQ(glyphsOf(*texts()[0]), typed);
    EXPECT_EQ(texts()[0]->Words->GetChar(1)->GlyphFlag, 2);
}

} // namespace

namespace {

// Text another program put on the system clipboard pastes into the text
// being edited by Ctrl+V as typed characters (a character beyond the basic
// plane whole, a line end a line break), one step Ctrl+Z takes back; glyphs
// copied inside the tool still paste as glyphs while the system clipboard
// keeps what it held; the pasted text comes back from the design and from
// an SVG.
// The save key of the shortcut set, pressed on the canvas while a text is
// typed, saves the design as File > Save does: the text stays in its edit,
// the mark clears, and the next letter marks the design again.
TEST_F(VectorTextEndToEnd, TheSaveKeySavesWhileATextIsTyped)
{
    startDesign();
    const QString designs = home + "/designs";
    ASSERT_TRUE(QDir().mkpath(designs));
    const QString path = designs + "/typed.tfc";
    saveAs(path);
    ASSERT_TRUE(QFileInfo::exists(path)) << Messages.join('\n').toStdString();
    ASSERT_FALSE(MainImageForm->Modified);
    const QByteArray empty = fileBytes(path);

    startTextWith({ 30, 60 }, QStringLiteral("Ab"));
    ASSERT_TRUE(VecDraw->Text.TextEditing);
    ASSERT_TRUE(MainImageForm->Modified);
    TLumAction* save = LumActionManager ? LumActionManager->FindAction(QStringLiteral("Main"), QStringLiteral("Save"), true)
                                        : nullptr;
    ASSERT_TRUE(save && save->ShortCut() != 0);
    QTest::keySequence(canvas(), KeySequenceOf(save->ShortCut()));
    QCoreApplication::processEvents();
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
    EXPECT_NE(fileBytes(path), empty) << "the file holds the text";
    EXPECT_FALSE(MainImageForm->Modified);
    EXPECT_TRUE(VecDraw->Text.TextEditing) << "the text stays in its edit";
    ASSERT_EQ(texts().size(), 1u);
    EXPECT_EQ(glyphsOf(*texts()[0]), QStringLiteral("Ab")) << "no letter of the key is typed";

    QTest::keyClicks(canvas(), QStringLiteral("c"));
    QCoreApplication::processEvents();
    EXPECT_EQ(glyphsOf(*texts()[0]), QStringLiteral("Abc"));
    EXPECT_TRUE(MainImageForm->Modified);
}

TEST_F(VectorTextEndToEnd, TextFromAnotherProgramPastesAtTheCaret)
{
    // A 256-colour design, so that it saves as such.
    startFrame();
    newSmallDesign(8);
    ASSERT_NE(MainImageForm, nullptr);
    pickColour(2);
    press(MainMenuForm->Button(TToolTag::sbVector));
    ASSERT_NE(VectorForm, nullptr);
    QClipboard& clipboard = *QGuiApplication::clipboard();
    const QString emoji = QString::fromUcs4(U"\U0001F600");
    clipboard.setText("x" + emoji + "y\r\nz");
    startTextWith({ 30, 60 }, QStringLiteral("Ab"));
    key(Qt::Key_Escape);
    ASSERT_EQ(texts().size(), 1u);
    // A click into the text edits it again; End puts the caret after "Ab".
    click({ 33, 55 });
    key(Qt::Key_End);
    key(Qt::Key_V, Qt::ControlModifier);
    ASSERT_EQ(texts().size(), 1u);
    const QString pasted = "Abx" + emoji + "y|z";
    ASSERT_EQ(glyphsOf(*texts()[0]), pasted);
    EXPECT_EQ(texts()[0]->Words->GetChar(3)->GlyphFlag, 2) << "the emoji is one glyph";
    key(Qt::Key_Escape);
    key(Qt::Key_Z, Qt::ControlModifier);
    ASSERT_EQ(texts().size(), 1u);
    EXPECT_EQ(glyphsOf(*texts()[0]), QStringLiteral("Ab"));

    // Glyphs copied here paste as glyphs while the system clipboard holds
    // what it held; new text from outside pastes over them.
    click({ 33, 55 });
    key(Qt::Key_End);
    key(Qt::Key_Left, Qt::ShiftModifier);
    key(Qt::Key_C, Qt::ControlModifier);
    key(Qt::Key_End);
    key(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(glyphsOf(*texts()[0]), QStringLiteral("Abb"));
    clipboard.setText(QStringLiteral("Q"));
    key(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(glyphsOf(*texts()[0]), QStringLiteral("AbbQ"));
    key(Qt::Key_Escape);
    key(Qt::Key_Z, Qt::ControlModifier);
    ASSERT_EQ(texts().size(), 1u);
    EXPECT_EQ(glyphsOf(*texts()[0]), QStringLiteral("Ab"));

    clipboard.setText("x" + emoji + "y\nz");
    click({ 33, 55 });
    key(Qt::Key_End);
    key(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(glyphsOf(*texts()[0]), pasted);
    key(Qt::Key_Escape);
    ASSERT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();

    const QString designs = home + "/designs";
    ASSERT_TRUE(QDir().mkpath(designs));
    saveAs(designs + "/pasted.vaz");
    ASSERT_TRUE(QFileInfo::exists(designs + "/pasted.vaz")) << Messages.join('\n').toStdString();
    saveAsSvg(designs + "/pasted.svg");
    ASSERT_TRUE(QFileInfo::exists(designs + "/pasted.svg")) << Messages.join('\n').toStdString();
    for (const char* name : { "pasted.svg", "pasted.vaz" }) {
        SCOPED_TRACE(name);
        const int before = MainForm->MDIChildCount();
        openFromFrameFileManager(designs, QString::fromLatin1(name));
        answerDialogs(*MainForm);
        ASSERT_EQ(MainForm->MDIChildCount(), before + 1) << Messages.join('\n').toStdString();
        ASSERT_EQ(texts().size(), 1u);
        EXPECT_EQ(glyphsOf(*texts()[0]), pasted);
    }
}

} // namespace

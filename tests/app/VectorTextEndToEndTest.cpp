// Rich text as a user makes it with the vector tool: the Text Edit tool
// pressed, a click on the canvas, "Ab", Enter and a Hangul input-method
// commit typed, a glyph selected with Shift+Left, 24 pt and a face set in
// the font panel, the glyph recoloured from the palette, a text typed along a
// curve, and the design saved and reopened. DejaVu (fonts-dejavu-core)
// draws the glyphs.
#include "FrameInput.h"
#include "VectorCanvasInput.h"

#include "colour/Palette.h"
#include "tools/MainMenu.h"
#include "tools/ToolForm.h"
#include "vector/LogFont.h"
#include "vector/RichTextLayout.h"
#include "vector/VecData.h"
#include "vector/WordList.h"
#include "vectortool/TextFontPanel.h"
#include "vectortool/VectorForm.h"
#include "viewer/MainImage.h"
#include "views/VQLayerImage.h"

#include <QComboBox>
#include <QDir>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QToolButton>
#include <QtTest/QTest>
#include <gtest/gtest.h>

namespace {

using namespace lumora::test;

class VectorTextEndToEnd : public VectorCanvasTest {
protected:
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
    // Typed into an editable box of the font panel, then Enter.
    static void typeInto(QComboBox* box, const QString& typed)
    {
        QTest::mouseDClick(box->lineEdit(), Qt::LeftButton);
        box->lineEdit()->selectAll();
        QTest::keyClicks(box->lineEdit(), typed);
        QTest::keyClick(box->lineEdit(), Qt::Key_Return);
        QCoreApplication::processEvents();
    }
    static void commit(const QString& text)
    {
        QInputMethodEvent event;
        event.setCommitString(text);
        QCoreApplication::sendEvent(canvas(), &event);
        QCoreApplication::processEvents();
    }
    static QColor colourOf(uint32_t ref) { return QColor(ref & 0xFF, (ref >> 8) & 0xFF, (ref >> 16) & 0xFF); }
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
    press(form.sbCurve);
    click({ 60, 140 });
    click({ 200, 140 });
    key(Qt::Key_Return);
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

} // namespace

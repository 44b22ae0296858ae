// Vector drawings in the running program: an SVG, a DXF and a vector style
// file opened through File > File Manager (file type chosen by keys, the
// file double-clicked), the SVG saved again with Ctrl+S and reopened with
// the same objects, and a file no reader takes refused with a message.
#include "FreshAccount.h"
#include "filemanager/FileManagerDriver.h"

#include "files/FileType.h"
#include "imaging/UnionBitmap.h"
#include "tools/MainMenu.h"
#include "tools/ToolForm.h"
#include "vector/LineTextBox.h"
#include "vector/WordList.h"
#include "vectorio/SvgExport.h"
#include "vectorio/SvgScene.h"
#include "vectorio/VectorFiles.h"
#include "viewer/MainImage.h"
#include "views/VQLayerImage.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QtTest/QTest>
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
        frame->ExecModal = [this, name, filter](QDialog& dialog) {
            if (auto* canvas = qobject_cast<TNewCanvasForm*>(&dialog)) {
                canvas->BtnOK->click();
                return dialog.result();
            }
            return fmtest::runShown(dialog, [&](TFileManagerForm& form) {
                fmtest::typeFolder(form, designs);
                QComboBox* types = form.FilterComboBox;
                types->setFocus();
                QTest::keyClick(types, Qt::Key_Home);
                for (int i = 0; i < filter; ++i)
                    QTest::keyClick(types, Qt::Key_Down);
                QApplication::processEvents();
                ASSERT_GE(fmtest::rowOf(form, name), 0) << name.toStdString();
                fmtest::doubleClick(form, name);
                if (form.isVisible())
                    QTest::keyClick(&form, Qt::Key_Escape);
            });
        };
        frame->FManagerItem->trigger();
        frame->ExecModal = [](QDialog&) { return int(QDialog::Rejected); };
        QApplication::processEvents();
    }

    TMainForm* frame = nullptr;
    QString designs;
};

TEST_F(VectorFilesEndToEndTest, AnSvgOpensSavesWithCtrlSAndReopensTheSame)
{
    TVecList scene = svgtest::scene();
    writeFile(designs + "/scene.svg", svgtest::svgOf(scene));

    open("scene.svg", SvgFilter);
    ASSERT_EQ(frame->MDIChildCount(), 1) << Messages.join('\n').toStdString();
    ASSERT_NE(MainImageForm, nullptr);
    EXPECT_EQ(MainImageForm->FileType, ftSvg);
    EXPECT_EQ(MainImageForm->iMainImage->CurrentBitmap->Width, 800);
    EXPECT_EQ(MainImageForm->iMainImage->CurrentBitmap->Height, 700);
    const QStringList first = summaries(*MainImageForm);
    ASSERT_EQ(first.size(), 9);
    // The drawing is worked on with the vector tool, which opens on it.
    EXPECT_EQ(MainMenuForm->ActiveToolId, tiVector);

    // The file goes away; Ctrl+S writes the drawing back as SVG.
    ASSERT_TRUE(QFile::remove(designs + "/scene.svg"));
    frame->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(frame));
    QTest::keyClick(MainImageForm->iMainImage, Qt::Key_S, Qt::ControlModifier);
    ASSERT_TRUE(QFileInfo::exists(designs + "/scene.svg")) << Messages.join('\n').toStdString();
    QFile saved(designs + "/scene.svg");
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_TRUE(saved.readAll().startsWith("<?xml version=\"1.0\" encoding=\"utf-8\"?>"));

    open("scene.svg", SvgFilter);
    ASSERT_EQ(frame->MDIChildCount(), 2);
    EXPECT_EQ(summaries(*MainImageForm), first);
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
}

TEST_F(VectorFilesEndToEndTest, MotifCopiesOfTextsAreSavedAndDoNotComeBackAsLooseTexts)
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

    frame->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(frame));
    QTest::keyClick(MainImageForm->iMainImage, Qt::Key_S, Qt::ControlModifier);
    QFile saved(designs + "/motif.svg");
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    const QByteArray bytes = saved.readAll();
    const qsizetype group = bytes.indexOf("<g kind = \"motive\"");
    ASSERT_GE(group, 0);
    // Each of the motif's two copies writes the text.
    EXPECT_EQ(bytes.mid(group).count("<g kind=\"text\">"), 2) << bytes.mid(group).toStdString();

    open("motif.svg", SvgFilter);
    ASSERT_EQ(frame->MDIChildCount(), 2);
    EXPECT_EQ(summaries(*MainImageForm), first);
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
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

    TVecList style;
    style.push_back(vectest::line({ 1000, 500 }, { 1200, 520 }));
    style.front()->LineWidth = 3;
    writeFile(designs + "/style.vst", vftest::vst(style));
    open("style.vst", VstFilter);
    ASSERT_EQ(frame->MDIChildCount(), 2) << Messages.join('\n').toStdString();
    EXPECT_EQ(MainImageForm->iMainImage->CurrentBitmap->Width, 300);
    EXPECT_EQ(MainImageForm->iMainImage->CurrentBitmap->Height, 200);
    ASSERT_EQ(MainImageForm->VectorObjects().size(), 1u);
    EXPECT_EQ(MainImageForm->VectorObjects().front()->Bounds.left, 6);
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
}

TEST_F(VectorFilesEndToEndTest, AFileNoReaderTakesOpensNothingAndSaysSo)
{
    writeFile(designs + "/plain.svg", "<svg width=\"10\" height=\"10\"><line x1=\"0\" y1=\"0\" x2=\"1\" y2=\"1\"/></svg>");
    writeFile(designs + "/broken.dxf", "  0\nSECTION\n  2\nHEADER\n  9\n$EXTMIN\n 10\n");
    open("plain.svg", SvgFilter);
    EXPECT_EQ(frame->MDIChildCount(), 0);
    ASSERT_EQ(Messages.size(), 1);
    Messages.clear();
    open("broken.dxf", DxfFilter);
    EXPECT_EQ(frame->MDIChildCount(), 0);
    EXPECT_EQ(Messages.size(), 1);
}

} // namespace

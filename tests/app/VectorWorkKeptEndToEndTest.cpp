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
#include "foundation/StringTable.h"
#include "vectorio/SvgScene.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <cmath>
#include <numbers>

namespace {

using namespace lumora::test;

constexpr int SvgTypeEntry = 18;  // entry of the frame's file manager type box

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

    QString designs;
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
    QStringList offered;
    MainForm->ExecModal = [&offered, path](QDialog& dialog) {
        auto* files = qobject_cast<QFileDialog*>(&dialog);
        if (!files)
            return int(QDialog::Rejected);
        offered = files->nameFilters();
        const QString svg = offered.filter(QStringLiteral("*.svg")).value(0);
        QTimer::singleShot(0, files, [files, path, svg] {
            files->selectNameFilter(svg);
            files->findChild<QLineEdit*>("fileNameEdit")->setText(path);
            static_cast<QDialog*>(files)->accept();
        });
        return dialog.exec();
    };
    ASSERT_TRUE(clickMenuItem(*MainForm, MainForm->FileItem, MainForm->FSaveAsItem));
    answerDialogs(*MainForm);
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

} // namespace

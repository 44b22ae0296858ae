// A large pattern-filled object saved by File > Save As SVG: the file holds
// its pattern (and the program's own reader brings it back), the status bar
// shows the save's progress, the pictures made for the file are let go,
// and a key that arrives while the file is made does not run afterwards.
#include "ProgressWatch.h"
#include "VectorCanvasInput.h"

#include "selection/WindowForm.h"
#include "vectorio/Svg2Vector.h"

#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QRandomGenerator>

namespace {

using namespace lumora::test;

class VectorSvgExport : public VectorCanvasTest {
protected:
    static constexpr int Width = 1100;
    static constexpr int Height = 900;

    // A 64 x 64 picture of noise at (20, 20), chosen as the work area with
    // the Window tool: a tile whose fill JPEG over a large box is large.
    void selectNoise()
    {
        TUnionBitmap& image = *MainImageForm->iMainImage->CurrentBitmap;
        constexpr int Side = 64;
        std::vector<uint8_t> rows(Side * Side * 3);
        QRandomGenerator random(7);
        for (uint8_t& b : rows)
            b = uint8_t(random.bounded(256));
        ASSERT_TRUE(image.PutRect(rows.data(), Side * 3, 20, 20, 20 + Side, 20 + Side));
        QToolButton* window = MainMenuForm->Button(TToolTag::sbWindow);
        QTest::mouseClick(window, Qt::LeftButton);
        drag({ 20, 20 }, { 20 + Side, 20 + Side });
        QTest::mouseClick(window, Qt::LeftButton);
        QCoreApplication::processEvents();
        ASSERT_TRUE(MainImageForm->WorkArea && MainImageForm->WorkArea->Mask);
    }
};

TEST_F(VectorSvgExport, ALargePatternFillIsWrittenWithProgressAndKeysTypedMeanwhileDoNotRun)
{
    startFrame();
    newDesignOfSize(24, Width, Height);
    ASSERT_NE(MainImageForm, nullptr);
    selectNoise();
    pickColour(2);
    press(MainMenuForm->Button(TToolTag::sbVector));
    TVectorForm& form = *VectorForm;
    press(form.sbRect);
    drag({ 10, 10 }, { 1060, 860 });
    press(form.sbObjectEdit);
    click({ 10, 400 });
    press(form.sbFill);
    press(form.sbPatternFill);
    click({ 500, 400 });
    ASSERT_EQ(objects().size(), 1u);
    ASSERT_EQ(objects().at(0)->HasPattern, 1);
    // The work area is let go (Window tool, Off), so the whole design is
    // saved; back in the vector tool the rectangle is selected.
    press(MainMenuForm->Button(TToolTag::sbWindow));
    ASSERT_NE(WindowForm, nullptr);
    press(WindowForm->rzmtbtOff);
    press(MainMenuForm->Button(TToolTag::sbVector));
    ASSERT_NE(VectorForm, nullptr);
    press(VectorForm->sbObjectEdit);
    click({ 10, 400 });
    ASSERT_EQ(objects().at(0)->Selected, 1);
    ASSERT_FALSE(MainImageForm->WorkArea && MainImageForm->WorkArea->Mask);
    const TVecData& object = *objects().at(0);
    const TileRect boxBefore = object.PatternBox;
    const bool heldBefore = object.PatternImage != nullptr;

    const QString designs = home + "/designs";
    ASSERT_TRUE(QDir().mkpath(designs));
    const QString path = designs + "/pattern.svg";
    ProgressWatch watch(MainForm->StatusBar);
    const int messagesBefore = int(Messages.size());
    // Delete, as a key the window system hands over while the file is made:
    // it must not delete the selected object once the save is done.
    saveAsSvg(path, [] {
        QCoreApplication::postEvent(canvas(), new QKeyEvent(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier));
        QCoreApplication::postEvent(canvas(), new QKeyEvent(QEvent::KeyRelease, Qt::Key_Delete, Qt::NoModifier));
    });
    QCoreApplication::processEvents();

    ASSERT_NE(MainImageForm, nullptr);
    EXPECT_EQ(objects().size(), 1u) << "the key typed during the save ran afterwards";
    EXPECT_GT(watch.PaintsWithBlocks, 0) << "the save showed no progress";
    EXPECT_EQ(int(Messages.size()), messagesBefore) << Messages.join('\n').toStdString();

    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    EXPECT_TRUE(bytes.contains("fill=\"url(#pattern_id")) << "the pattern fill was left out of the file";

    TVecList read;
    const TSvgImportResult result = ImportSVG(designs, bytes, read, MainImageForm->iMainImage->CurrentBitmap->LayerKey);
    ASSERT_TRUE(result.Ok);
    ASSERT_EQ(read.size(), 1u);
    EXPECT_EQ(read.at(0)->HasPattern, 1) << "the reader got no pattern back";

    // What the export made for the file is not kept with the object.
    if (!objects().empty()) {
        const TVecData& after = *objects().at(0);
        EXPECT_TRUE(after.PatternImage == nullptr || (heldBefore && after.PatternBox == boxBefore))
            << "the export's whole-box picture stays in memory";
    }
}

} // namespace

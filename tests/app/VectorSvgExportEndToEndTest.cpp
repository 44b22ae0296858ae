// A large pattern-filled object saved by File > Save As SVG: the file holds
// its pattern (and the program's own reader brings it back), the status bar
// shows the save's progress, the pictures made for the file are let go,
// and a key that arrives while the file is made does not run afterwards.
// A file larger than the reader takes is refused with a message, and a dash
// length typed past what the reader takes is held where it is typed.
#include "ProgressWatch.h"
#include "VectorCanvasInput.h"

#include "selection/WindowForm.h"
#include "vectorio/Svg2Vector.h"
#include "vectorio/SvgExport.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QRandomGenerator>
#include <QTimer>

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
    // A rectangle drawn and selected in the vector tool.
    void selectedRectangle()
    {
        startFrame();
        newDesignOfSize(24, 400, 300);
        ASSERT_NE(MainImageForm, nullptr);
        pickColour(2);
        press(MainMenuForm->Button(TToolTag::sbVector));
        press(VectorForm->sbRect);
        drag({ 20, 20 }, { 120, 90 });
        press(VectorForm->sbObjectEdit);
        click({ 20, 50 });
        ASSERT_EQ(objects().size(), 1u);
        ASSERT_EQ(objects().at(0)->Selected, 1);
    }
    static QByteArray contentOf(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // Save As SVG over a file already there, the dialog's question about
    // replacing it answered Yes.
    void saveAsSvgOver(const QString& path)
    {
        QTimer replace;
        QObject::connect(&replace, &QTimer::timeout, [] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible() && box->button(QMessageBox::Yes))
                    box->button(QMessageBox::Yes)->click();
        });
        replace.start(50);
        saveAsSvg(path);
        replace.stop();
        QCoreApplication::processEvents();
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

// With the export's cap set below the size of the drawing's file, Save As
// SVG is refused with the message that says so: a new name gets no file and
// a file already under the name stays as it was.
TEST_F(VectorSvgExport, AFileLargerThanTheReaderTakesIsRefusedWithAMessage)
{
    selectedRectangle();
    const QString designs = home + "/designs";
    ASSERT_TRUE(QDir().mkpath(designs));
    struct CapReset {
        ~CapReset() { SetSvgWriteCap(-1); }
    } reset;
    SetSvgWriteCap(200);

    Messages.clear();
    const QString fresh = designs + "/fresh.svg";
    saveAsSvg(fresh);
    QCoreApplication::processEvents();
    ASSERT_EQ(Messages.size(), 1) << Messages.join('\n').toStdString();
    EXPECT_TRUE(Messages[0].startsWith(GetMessageText(ErrSvgTooLarge))) << Messages[0].toStdString();
    EXPECT_FALSE(QFile::exists(fresh));

    Messages.clear();
    const QString old = designs + "/old.svg";
    {
        QFile file(old);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("old drawing");
    }
    saveAsSvgOver(old);
    ASSERT_EQ(Messages.size(), 1) << Messages.join('\n').toStdString();
    EXPECT_TRUE(Messages[0].startsWith(GetMessageText(ErrSvgTooLarge))) << Messages[0].toStdString();
    EXPECT_EQ(contentOf(old), QByteArray("old drawing"));
    EXPECT_EQ(QDir(designs).entryList(QDir::Files), QStringList { "old.svg" });
    ASSERT_NE(MainImageForm, nullptr);
    EXPECT_EQ(objects().size(), 1u);
}

// A dash length typed below zero, as far below as the SVG reader takes no
// number, is held at 0 in its edit; the drawing saved as SVG then opens
// again, its line dashed.
TEST_F(VectorSvgExport, ADashLengthTypedPastTheReadersNumbersIsHeldAndTheFileOpensAgain)
{
    selectedRectangle();
    TVectorForm& form = *VectorForm;
    form.EditPenStyleBox->setFocus();
    for (int step = 0; step < 3; ++step)
        QTest::keyClick(form.EditPenStyleBox, Qt::Key_Down);
    ASSERT_EQ(objects().at(0)->DashStyle, 3);
    QLineEdit* edit = form.eSet[0];
    ASSERT_TRUE(edit->isVisible());
    edit->selectAll();
    QTest::keyClicks(edit, QStringLiteral("-5000000000"));
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_EQ(edit->text(), QStringLiteral("0 pt"));
    ASSERT_EQ(objects().at(0)->DashStyle, 5);
    EXPECT_EQ(objects().at(0)->DashLengths[0], 0);

    const QString designs = home + "/designs";
    ASSERT_TRUE(QDir().mkpath(designs));
    const QString path = designs + "/dashed.svg";
    Messages.clear();
    saveAsSvg(path);
    QCoreApplication::processEvents();
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
    TVecList read;
    const TSvgImportResult result
        = ImportSVG(designs, contentOf(path), read, MainImageForm->iMainImage->CurrentBitmap->LayerKey);
    ASSERT_TRUE(result.Ok) << "the reader refuses the saved drawing";
    ASSERT_EQ(read.size(), 1u);
    EXPECT_NE(read.at(0)->DashStyle, 0) << "the line came back solid";
}

} // namespace

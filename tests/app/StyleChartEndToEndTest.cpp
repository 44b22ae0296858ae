// The style pattern chart as a user reaches it: the tool palette's style
// button, a style bar and a column made by name, the selection of the design
// inserted as a style, found by name and F3, loaded onto the design (plain
// or mirrored) where it floats while the chart stays open, placed, taken off
// again or fixed, and deleted from the chart again.
#include "DesignFrame.h"
#include "FrameInput.h"

#include "colour/Palette.h"
#include "files/DesignFileHeader.h"
#include "files/DesignSave.h"
#include "files/DesignTestSupport.h"
#include "foundation/Configuration.h"
#include "foundation/Dialog_F.h"
#include "foundation/MessageCode.h"
#include "foundation/StringTable.h"
#include "imaging/Undo.h"
#include "imaging/WorkArea.h"
#include "platform/UserFolders.h"
#include "tools/MainMenu.h"
#include "tools/ToolForm.h"
#include "vector/LineTextBox.h"
#include "vector/LogFont.h"
#include "vector/RichTextLayout.h"
#include "vector/VecTestSupport.h"
#include "vector/WordList.h"
#include "vectorio/VectorFiles.h"
#include "vectorio/VstLoad.h"
#include "weave/Style_F.h"

#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDir>
#include <QDirIterator>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QTableWidget>
#include <QToolButton>
#include <cmath>
#include <functional>

namespace {

using namespace lumora::test;

class StyleChartEndToEndTest : public DesignFrameTest {
protected:
    void SetUp() override
    {
        DesignFrameTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(startDesign());
        StyleFolder = scratch.file("styles");
        VStyleFolder = scratch.file("vstyles");
        ASSERT_TRUE(QDir().mkpath(StyleFolder));
    }
    void TearDown() override
    {
        StyleFolder = savedRoot;
        VStyleFolder = savedVectorRoot;
        DesignFrameTest::TearDown();
    }
    // The frame with a small 256-colour design; the style folders it set
    // come back after the test.
    void startDesign()
    {
        startFrame();
        newSmallDesign(8);
        ASSERT_NE(MainImageForm, nullptr);
        view = MainImageForm->iMainImage;
        savedRoot = StyleFolder;
        savedVectorRoot = VStyleFolder;
    }
    static TStyleForm* styleForm()
    {
        TToolForm* tool = ToolFormOf(tiStyle);
        return tool ? qobject_cast<TStyleForm*>(tool->Form()) : nullptr;
    }
    TStyleForm* openTool()
    {
        QTest::mouseClick(MainMenuForm->Button(TToolTag::sbStyle), Qt::LeftButton);
        QApplication::processEvents();
        return styleForm();
    }
    QPoint at(int x, int y) const { return QPoint(view->BitmapToCanvasX(x), view->BitmapToCanvasY(y)); }
    void selectRect(const QPoint& from, const QPoint& to)
    {
        QTest::mouseClick(MainMenuForm->Button(TToolTag::sbWindow), Qt::LeftButton);
        ASSERT_EQ(MainMenuForm->ActiveToolId, tiWindow);
        QTest::mousePress(view, Qt::LeftButton, Qt::NoModifier, at(from.x(), from.y()));
        QTest::mouseMove(view, at((from.x() + to.x()) / 2, (from.y() + to.y()) / 2));
        QTest::mouseMove(view, at(to.x(), to.y()));
        QTest::mouseRelease(view, Qt::LeftButton, Qt::NoModifier, at(to.x(), to.y()));
        QApplication::processEvents();
        ASSERT_TRUE(MainImageForm->WorkArea->Mask);
    }
    // The name dialog answered with text typed into it and OK.
    void answerName(const QString& name)
    {
        MainForm->ExecModal = [name](QDialog& dialog) {
            auto* input = qobject_cast<TDialogForm*>(&dialog);
            if (!input)
                return int(QDialog::Rejected);
            input->show();
            QTest::keyClicks(input->InputEdit, name);
            QTest::mouseClick(input->Button1, Qt::LeftButton);
            return input->result();
        };
    }
    void clickCell(TStyleForm& form, int row, int column, bool twice = false)
    {
        const QRect cell = form.StringGrid->visualRect(form.StringGrid->model()->index(row, column));
        if (twice)
            QTest::mouseDClick(form.StringGrid->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
        else
            QTest::mouseClick(form.StringGrid->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
        QApplication::processEvents();
    }
    // The style of a cell loaded mirrored through the chart's popup.
    static bool loadMirrored(TStyleForm& form, int row, int column)
    {
        const QRect cell = form.StringGrid->visualRect(form.StringGrid->model()->index(row, column));
        QTest::mouseClick(form.StringGrid->viewport(), Qt::RightButton, Qt::NoModifier, cell.center());
        if (!QTest::qWaitFor([&form] { return form.Popup->isVisible(); }, 2000))
            return false;
        QAction* mirrored = form.Popup->findChild<QAction*>(QStringLiteral("MirrorRight"));
        if (!mirrored)
            return false;
        QTest::mouseClick(form.Popup, Qt::LeftButton, Qt::NoModifier, form.Popup->actionGeometry(mirrored).center());
        return true;
    }
    // A 60 x 50 style "carrier.vaz" in column whose design holds two
    // vector paths, 30 dots apart.
    static void saveCarrier(const QString& column)
    {
        ASSERT_TRUE(QDir().mkpath(column));
        designtest::Design carrier;
        carrier.create(60, 50, 8);
        designtest::addVectorPath(carrier.document, 10, 2);
        designtest::addVectorPath(carrier.document, 40, 1);
        ASSERT_EQ(SaveToTEXTFC(carrier.document, column, "carrier.vaz", 2, DesignVersionCurrent), NoError);
    }
    static bool toolClosed() { return QTest::qWaitFor([] { return styleForm() == nullptr; }, 2000); }
    // A drag on the canvas between two bitmap points.
    void drag(const QPoint& from, const QPoint& to)
    {
        QTest::mousePress(view, Qt::LeftButton, Qt::NoModifier, at(from.x(), from.y()));
        QTest::mouseMove(view, at((from.x() + to.x()) / 2, (from.y() + to.y()) / 2));
        QTest::mouseMove(view, at(to.x(), to.y()));
        QTest::mouseRelease(view, Qt::LeftButton, Qt::NoModifier, at(to.x(), to.y()));
        QApplication::processEvents();
    }
    // The canvas popup at a bitmap point, as a right click opens it.
    QMenu* canvasPopup(const QPoint& p)
    {
        const QPoint local = at(p.x(), p.y());
        QContextMenuEvent event(QContextMenuEvent::Mouse, local, view->mapToGlobal(local));
        QApplication::sendEvent(view, &event);
        QApplication::processEvents();
        return qobject_cast<QMenu*>(QApplication::activePopupWidget());
    }

    VQLayerImage* view = nullptr;
    QString savedRoot;
    QString savedVectorRoot;
};

// A style file of the older layout: the head ('X', marker, version), the
// 80 x 100 thumbnail with row i filled with the value i, and for marker 0x54
// from version 200 on the use colour and a palette whose colour i is grey i.
QByteArray olderStyle(uint8_t marker, uint16_t version)
{
    QByteArray bytes;
    bytes.append('X');
    bytes.append(char(marker));
    bytes.append(char(version & 0xFF));
    bytes.append(char(version >> 8));
    for (int i = 0; i < 100; ++i)
        bytes += QByteArray(80, char(i));
    bytes += QByteArray(2, 0);
    for (int i = 0; i < 256; ++i) {
        const char record[10] = { 0, 0, 0, 0, 0, 0, char(i), char(i), char(i), 0 };
        bytes.append(record, 10);
    }
    return bytes;
}

// Older style files: without colours of their own they show ground white and
// everything else black; with colours of their own they show those, and the
// chart says the style is of an older version.
TEST_F(StyleChartEndToEndTest, OlderStyleFilesShowTheirThumbnailsInTheChartsColours)
{
    const QString column = StyleFolder + "/Old/Column";
    ASSERT_TRUE(QDir().mkpath(column));
    for (const auto& [name, bytes] : { std::pair { "plain.vaz", olderStyle(0x43, 0) },
             std::pair { "coloured.vaz", olderStyle(0x54, 230) } }) {
        QFile file(column + "/" + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    TStyleForm* form = openTool();
    ASSERT_NE(form, nullptr);
    ASSERT_EQ(form->ComboBox->currentText(), QStringLiteral("Old"));
    const TFileInfor* coloured = form->Chart.StyleAt(form->StyleBarIndex, 0, 0);
    const TFileInfor* plain = form->Chart.StyleAt(form->StyleBarIndex, 0, 1);
    ASSERT_TRUE(coloured && plain);
    ASSERT_EQ(plain->Name, QStringLiteral("plain.vaz"));
    ASSERT_TRUE(plain->Thumbnail && coloured->Thumbnail);
    const QImage& two = *plain->Thumbnail;
    EXPECT_EQ(two.pixelIndex(0, 5), 5) << "top row first";
    const struct {
        int entry;
        QRgb colour;
    } table[] = { { 0, qRgb(0, 0, 0) }, { 1, qRgb(255, 255, 255) }, { 2, qRgb(0, 0, 0) }, { 217, qRgb(0, 0, 0) } };
    for (const auto& row : table)
        EXPECT_EQ(two.color(row.entry), row.colour) << row.entry;
    EXPECT_EQ(coloured->Thumbnail->pixelIndex(0, 0), 99) << "bottom row first";
    EXPECT_EQ(coloured->Thumbnail->color(77), qRgb(77, 77, 77));
    TStringTable texts;
    texts.LoadStrings(BinFolder, LanguageName, QStringLiteral("Style"));
    EXPECT_EQ(Messages, QStringList { texts.GetString(24).arg("coloured.vaz") });
}

// Styles whose files cannot be read (a damaged file, a folder under a style's
// name) show blank, and one message names them; the readable style beside
// them keeps its thumbnail.
TEST_F(StyleChartEndToEndTest, UnreadableStylesAreNamedInOneMessage)
{
    const QString column = StyleFolder + "/Damaged/Column";
    ASSERT_TRUE(QDir().mkpath(column));
    const std::pair<const char*, QByteArray> files[] = { { "a_good.vaz", olderStyle(0x43, 0) },
        { "b_cut.vaz", olderStyle(0x43, 0).left(40) } };
    for (const auto& [name, bytes] : files) {
        QFile file(column + "/" + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    ASSERT_TRUE(QDir().mkpath(column + "/c_folder.vaz"));
    TStyleForm* form = openTool();
    ASSERT_NE(form, nullptr);
    ASSERT_EQ(form->ComboBox->currentText(), QStringLiteral("Damaged"));
    const TFileInfor* good = form->Chart.StyleAt(form->StyleBarIndex, 0, 0);
    ASSERT_NE(good, nullptr);
    ASSERT_EQ(good->Name, QStringLiteral("a_good.vaz"));
    EXPECT_TRUE(good->Thumbnail) << "the readable style keeps its thumbnail";
    ASSERT_EQ(Messages.size(), 1) << Messages.join('|').toStdString();
    const QString& said = Messages.first();
    EXPECT_TRUE(said.startsWith(GetMessageText(WarnStylesUnread))) << said.toStdString();
    EXPECT_TRUE(said.contains("b_cut.vaz")) << said.toStdString();
    EXPECT_FALSE(said.contains("a_good.vaz")) << said.toStdString();
}

TEST_F(StyleChartEndToEndTest, InsertSearchLoadStampAndDeleteByInput)
{
    TUnionBitmap& image = *view->CurrentBitmap;
    // The ground is colour 1 where nothing was drawn; a line of colour 2.
    const std::vector<uint8_t> ground = imagePixels(image);
    ASSERT_EQ(ground[0], 1) << "a new design's ground";
    pickColour(2);
    stroke({ 12, 20 }, { 40, 20 });
    selectRect({ 10, 10 }, { 49, 39 });
    const QRect selected = MainImageForm->WorkArea->Bounds;
    const std::vector<uint8_t> drawn = imagePixels(image);

    TStyleForm* form = openTool();
    ASSERT_NE(form, nullptr);
    ASSERT_TRUE(form->isVisible());
    const int styleColour = form->StyleColorIndex;
    EXPECT_TRUE(form->rbStyle->isChecked());
    EXPECT_TRUE(form->rzbitbtnBitmap->isChecked());
    EXPECT_FALSE(form->rzbitbtnVector->isChecked());

    // A bar and a column made by name; a name leading out of the root is refused.
    QTest::mouseClick(form->rbStyleBar, Qt::LeftButton);
    answerName(QStringLiteral("../escape"));
    QTest::mouseClick(form->rztbInsert, Qt::LeftButton);
    EXPECT_FALSE(QFileInfo::exists(scratch.file("escape")));
    EXPECT_EQ(Messages.size(), 1);
    Messages.clear();
    answerName(QStringLiteral("Flowers"));
    QTest::mouseClick(form->rztbInsert, Qt::LeftButton);
    ASSERT_TRUE(QFileInfo(StyleFolder + "/Flowers").isDir());
    EXPECT_EQ(form->ComboBox->currentText(), QStringLiteral("Flowers"));
    EXPECT_FALSE(form->sbNext->isEnabled());
    answerName(QStringLiteral("Leaves"));
    QTest::mouseClick(form->rztbInsert, Qt::LeftButton);
    EXPECT_EQ(form->ComboBox->currentText(), QStringLiteral("Leaves")) << "the new bar is shown";
    ASSERT_TRUE(form->sbPrevious->isEnabled());
    QTest::mouseClick(form->sbPrevious, Qt::LeftButton);
    EXPECT_EQ(form->ComboBox->currentText(), QStringLiteral("Flowers"));
    EXPECT_FALSE(form->sbPrevious->isEnabled());
    EXPECT_TRUE(form->sbNext->isEnabled());
    QTest::mouseClick(form->rbHorz, Qt::LeftButton);
    answerName(QStringLiteral("Roses"));
    QTest::mouseClick(form->rztbInsert, Qt::LeftButton);
    ASSERT_TRUE(QFileInfo(StyleFolder + "/Flowers/Roses").isDir());

    // The selection inserted as a style into the column.
    QTest::mouseClick(form->rbStyle, Qt::LeftButton);
    ASSERT_TRUE(form->rztbInsert->isEnabled()) << "a selection exists";
    EXPECT_FALSE(form->rztbDelete->isEnabled()) << "no style to delete yet";
    QTest::mouseClick(form->rztbInsert, Qt::LeftButton);
    EXPECT_TRUE(form->rztbInsert->isChecked()) << "the next click on the chart inserts";
    answerName(QStringLiteral("rose"));
    clickCell(*form, 1, 1);
    const QString file = StyleFolder + "/Flowers/Roses/rose.vaz";
    ASSERT_TRUE(QFileInfo::exists(file)) << Messages.join('\n').toStdString();
    ASSERT_NE(form->Chart.StyleAt(form->StyleBarIndex, 0, 0), nullptr);
    EXPECT_TRUE(form->Chart.StyleAt(form->StyleBarIndex, 0, 0)->Thumbnail) << "the new style shows its thumbnail";
    answerDialogs(*MainForm);

    // Found by name, then F3 finds no further one.
    form->StringGrid->setCurrentCell(0, 0);
    QTest::mouseClick(form->edSearch, Qt::LeftButton);
    QTest::keyClicks(form->edSearch, QStringLiteral("ROSE"));
    QTest::keyClick(form->edSearch, Qt::Key_Return);
    EXPECT_EQ(form->StringGrid->currentRow(), 1);
    EXPECT_EQ(form->StringGrid->currentColumn(), 1);
    EXPECT_EQ(form->StatusBar1->currentMessage(), QStringLiteral("1/1"));
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
    QTest::keyClick(form->StringGrid, Qt::Key_F3);
    ASSERT_EQ(Messages.size(), 1);
    EXPECT_EQ(Messages.first(), QStringLiteral("There is no further file name with the text you searched for."));
    Messages.clear();

    // Loaded by double click: the style floats centred on the view while the
    // chart stays open, is dragged by its centre and placed by Fix.
    const int steps = MainImageForm->Undo->Count();
    clickCell(*form, 1, 1, true);
    EXPECT_EQ(styleForm(), form);
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(MainMenuForm->ActiveToolId, tiStyle);
    ASSERT_TRUE(view->SubVisible);
    ASSERT_EQ(view->SubRect.size(), selected.size());
    EXPECT_EQ(imagePixels(image), drawn) << "a floating style is not in the design yet";
    EXPECT_EQ(MainImageForm->Palette->GetColorRef(styleColour), 0u) << "the loaded style's colour is black";
    const QPoint hotSpot(selected.width() / 2, selected.height() / 2);
    drag(view->SubRect.topLeft() + QPoint(1, 1), QPoint(100, 100));
    const QPoint placed = QPoint(100, 100) - hotSpot;
    EXPECT_EQ(view->SubRect.topLeft(), placed) << "the style is held by its centre";
    ASSERT_TRUE(form->rztbFixStyle->isEnabled());
    QTest::mouseClick(form->rztbFixStyle, Qt::LeftButton);
    EXPECT_FALSE(view->SubVisible);
    EXPECT_FALSE(form->rztbFixStyle->isEnabled());
    EXPECT_EQ(MainImageForm->Undo->Count(), steps + 1);
    const std::vector<uint8_t> stamped = imagePixels(image);
    const int w = image.Width;
    int lines = 0;
    for (int y = 0; y < selected.height(); ++y)
        for (int x = 0; x < selected.width(); ++x) {
            const int dx = placed.x() + x, dy = placed.y() + y;
            if (dx < 0 || dy < 0 || dx >= w || dy >= image.Height)
                continue;
            const uint8_t source = drawn[size_t(selected.top() + y) * size_t(w) + size_t(selected.left() + x)];
            const uint8_t expected = source >= 2 ? uint8_t(styleColour) : drawn[size_t(dy) * size_t(w) + size_t(dx)];
            lines += source >= 2;
            ASSERT_EQ(stamped[size_t(dy) * size_t(w) + size_t(dx)], expected) << x << "," << y;
        }
    EXPECT_GT(lines, 20) << "the stroke lay in the style";

    // Loaded mirrored through the chart's popup, then taken off again with Delete Style.
    ASSERT_TRUE(loadMirrored(*form, 1, 1));
    ASSERT_TRUE(QTest::qWaitFor([this] { return view->SubVisible; }, 2000));
    std::vector<uint8_t> mirroredMask;
    {
        TUnionBitmap& floating = *view->SubMask;
        ASSERT_EQ(floating.Width, selected.width());
        ASSERT_TRUE(floating.BeginLineAccess());
        const uint8_t* row = floating.ReadLine(20 - selected.top());
        mirroredMask.assign(row, row + floating.Width);
        floating.EndLineAccess();
    }
    std::vector<uint8_t> expectedRow(size_t(selected.width()));
    for (int x = 0; x < selected.width(); ++x)
        expectedRow[size_t(x)] = drawn[size_t(20) * size_t(w) + size_t(selected.right() - x)] >= 2 ? 0 : 255;
    EXPECT_EQ(mirroredMask, expectedRow) << "the style's row through the line, mirrored";
    ASSERT_TRUE(form->rztbDeleteStyle->isEnabled());
    QTest::mouseClick(form->rztbDeleteStyle, Qt::LeftButton);
    EXPECT_TRUE(form->rztbDeleteStyle->isChecked());
    const QPoint onIt = view->SubRect.center();
    QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, at(onIt.x(), onIt.y()));
    QApplication::processEvents();
    EXPECT_FALSE(view->SubVisible);
    EXPECT_FALSE(form->rztbDeleteStyle->isChecked());
    EXPECT_TRUE(form->StyleImageList.Empty());
    EXPECT_EQ(imagePixels(image), stamped) << "a deleted style leaves the design as it was";
    EXPECT_EQ(MainImageForm->Undo->Count(), steps + 1) << "a style taken off leaves no step";

    // Loaded and dropped again with Esc on the canvas.
    clickCell(*form, 1, 1, true);
    ASSERT_TRUE(view->SubVisible);
    QTest::keyClick(view, Qt::Key_Escape);
    QApplication::processEvents();
    EXPECT_FALSE(view->SubVisible);
    EXPECT_TRUE(form->StyleImageList.Empty());
    EXPECT_EQ(styleForm(), form) << "Esc drops the style, not the chart";
    EXPECT_EQ(imagePixels(image), stamped);

    // Loaded again and placed where it floats by a click beside it.
    clickCell(*form, 1, 1, true);
    ASSERT_TRUE(view->SubVisible);
    const QRect floatsAt = view->SubRect;
    const QPoint beside(floatsAt.right() + 20, floatsAt.bottom() + 20);
    ASSERT_LT(beside.x(), w);
    ASSERT_LT(beside.y(), image.Height);
    QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, at(beside.x(), beside.y()));
    QApplication::processEvents();
    EXPECT_FALSE(view->SubVisible);
    EXPECT_EQ(styleForm(), form) << "the chart stays open";
    const std::vector<uint8_t> clicked = imagePixels(image);
    for (int y = 0; y < image.Height; ++y)
        for (int x = 0; x < w; ++x) {
            const bool inPiece = floatsAt.contains(x, y);
            const bool line = inPiece
                && drawn[size_t(selected.top() + y - floatsAt.top()) * size_t(w)
                       + size_t(selected.left() + x - floatsAt.left())]
                    >= 2;
            const uint8_t expected = line ? uint8_t(styleColour) : stamped[size_t(y) * size_t(w) + size_t(x)];
            ASSERT_EQ(clicked[size_t(y) * size_t(w) + size_t(x)], expected) << x << "," << y;
        }

    // One more, dragged aside and placed with Enter; Fix keeps both.
    clickCell(*form, 1, 1, true);
    ASSERT_TRUE(view->SubVisible);
    drag(view->SubRect.center(), QPoint(40, 150));
    const QRect enteredAt = view->SubRect;
    QTest::keyClick(view, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_FALSE(view->SubVisible);
    ASSERT_EQ(form->StyleImageList.Count(), 2);
    EXPECT_TRUE(form->StyleImageList.At(1)->Placed);
    EXPECT_EQ(form->StyleImageList.At(1)->Rect(), enteredAt);
    const std::vector<uint8_t> entered = imagePixels(image);
    EXPECT_NE(entered, clicked);
    QTest::mouseClick(form->rztbFixStyle, Qt::LeftButton);
    EXPECT_EQ(imagePixels(image), entered);
    QTest::mouseClick(form->rztbExit, Qt::LeftButton);
    ASSERT_TRUE(toolClosed());
    EXPECT_EQ(imagePixels(image), entered) << "closing keeps what was fixed";

    // Deleted from the chart (after the confirmation) into the trash.
    form = openTool();
    ASSERT_NE(form, nullptr);
    ASSERT_NE(form->Chart.StyleAt(form->StyleBarIndex, 0, 0), nullptr) << "the bar is remembered";
    QTest::mouseClick(form->rztbDelete, Qt::LeftButton);
    EXPECT_TRUE(form->rztbDelete->isChecked());
    clickCell(*form, 1, 1);
    EXPECT_EQ(Messages.size(), 1) << "the delete asks first";
    EXPECT_FALSE(QFileInfo::exists(file)) << Messages.join('\n').toStdString();
    EXPECT_EQ(form->Chart.StyleAt(form->StyleBarIndex, 0, 0), nullptr);
    QTest::mouseClick(form->rztbExit, Qt::LeftButton);
    EXPECT_TRUE(toolClosed());
}

TEST_F(StyleChartEndToEndTest, TwoLoadedStylesFloatUntilDeletedOrFixedInOneUndoStep)
{
    ASSERT_TRUE(QDir().mkpath(StyleFolder + "/Bar/Column"));
    TUnionBitmap& image = *view->CurrentBitmap;
    pickColour(2);
    stroke({ 12, 20 }, { 40, 20 });
    selectRect({ 10, 10 }, { 49, 39 });
    const QRect selected = MainImageForm->WorkArea->Bounds;
    TStyleForm* form = openTool();
    ASSERT_NE(form, nullptr);
    QTest::mouseClick(form->rztbInsert, Qt::LeftButton);
    answerName(QStringLiteral("line"));
    clickCell(*form, 1, 1);
    ASSERT_TRUE(QFileInfo::exists(StyleFolder + "/Bar/Column/line.vaz")) << Messages.join('\n').toStdString();
    answerDialogs(*MainForm);
    const std::vector<uint8_t> before = imagePixels(image);
    const int steps = MainImageForm->Undo->Count();
    const QPoint hotSpot(selected.width() / 2, selected.height() / 2);

    // The first style floats and is dragged aside; loading the second places
    // the first where it stands, and the second floats in the chart's view.
    clickCell(*form, 1, 1, true);
    ASSERT_TRUE(view->SubVisible);
    drag(view->SubRect.center(), QPoint(60, 120));
    const QRect first(QPoint(60, 120) - hotSpot, selected.size());
    EXPECT_EQ(view->SubRect, first);
    clickCell(*form, 1, 1, true);
    EXPECT_EQ(styleForm(), form) << "the chart stays open while styles float";
    ASSERT_EQ(form->StyleImageList.Count(), 2);
    ASSERT_TRUE(view->SubVisible);
    drag(view->SubRect.center(), QPoint(180, 50));
    const QRect second(QPoint(180, 50) - hotSpot, selected.size());
    EXPECT_EQ(view->SubRect, second);
    const std::vector<uint8_t> firstPlaced = imagePixels(image);
    EXPECT_NE(firstPlaced, before) << "the first style is drawn where it was left";
    EXPECT_EQ(MainImageForm->Undo->Count(), steps + 1);

    // A click on the placed first style takes it up again (and places the
    // second): dragged back to where it was, it floats there.
    drag(first.center(), QPoint(60, 120));
    EXPECT_EQ(form->StyleImageList.ImageIndex, 0);
    EXPECT_EQ(view->SubRect, first);
    const std::vector<uint8_t> secondPlaced = imagePixels(image);
    EXPECT_NE(secondPlaced, firstPlaced);
    EXPECT_NE(secondPlaced, before) << "the second style is drawn where it was left";

    // The canvas popup's Delete Image arms the deletion; a click on the first removes it.
    QMenu* popup = canvasPopup(QPoint(5, 5));
    ASSERT_NE(popup, nullptr);
    QAction* deleteItem = popup->findChild<QAction*>(QStringLiteral("DeleteImage1"));
    ASSERT_NE(deleteItem, nullptr);
    ASSERT_TRUE(clickItem(popup, deleteItem));
    closeMenus();
    QApplication::processEvents();
    EXPECT_TRUE(form->rztbDeleteStyle->isChecked());
    QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, at(first.center().x(), first.center().y()));
    QApplication::processEvents();
    ASSERT_EQ(form->StyleImageList.Count(), 1);
    EXPECT_FALSE(form->rztbDeleteStyle->isChecked());
    EXPECT_EQ(imagePixels(image), secondPlaced) << "the first style is gone, the second stays";
    EXPECT_FALSE(view->SubVisible) << "nothing floats now";

    // Fix leaves the second in the design for good in the one step; undo takes it back.
    QTest::mouseClick(form->rztbFixStyle, Qt::LeftButton);
    EXPECT_FALSE(view->SubVisible);
    EXPECT_TRUE(form->StyleImageList.Empty());
    EXPECT_EQ(MainImageForm->Undo->Count(), steps + 1);
    const std::vector<uint8_t> fixed = imagePixels(image);
    const int w = image.Width;
    for (int y = 0; y < image.Height; ++y)
        for (int x = 0; x < w; ++x) {
            const bool line = second.contains(x, y)
                && before[size_t(selected.top() + y - second.top()) * size_t(w)
                       + size_t(selected.left() + x - second.left())]
                    >= 2;
            const uint8_t expected = line ? uint8_t(form->StyleColorIndex) : before[size_t(y) * size_t(w) + size_t(x)];
            ASSERT_EQ(fixed[size_t(y) * size_t(w) + size_t(x)], expected) << x << "," << y;
        }
    QTest::mouseClick(form->rztbExit, Qt::LeftButton);
    ASSERT_TRUE(toolClosed());
    activateFrame(*MainForm);
    QTest::keyClick(view, Qt::Key_Z, Qt::ControlModifier);
    QApplication::processEvents();
    EXPECT_EQ(imagePixels(image), before);
}

// A design of six colours: opening the chart leaves every palette entry and
// pixel as it was; the style colour a loaded style needs comes after the
// colours in use, inside the style's step, and goes with its undo.
TEST_F(StyleChartEndToEndTest, OpeningChangesNoColourAndTheStyleColourGoesWithItsUndo)
{
    ASSERT_TRUE(QDir().mkpath(StyleFolder + "/Bar/Column"));
    TUnionBitmap& image = *view->CurrentBitmap;
    TPalette& palette = *MainImageForm->Palette;
    for (int colour = 2; colour <= 6; ++colour) {
        pickColour(colour);
        const int y = colour == 2 ? 20 : 40 + colour * 20;
        stroke({ 12, y }, { 40, y });
    }
    ASSERT_EQ(palette.GetUseColor(), 6);
    ASSERT_NE(palette.GetColorRef(6), 0u) << "the last colour in use is no black";
    selectRect({ 10, 10 }, { 49, 39 });
    const std::vector<uint8_t> design = imagePixels(image);
    TPalette opened;
    opened.Assign(palette);
    auto samePalette = [&palette](const TPalette& other, int upTo) {
        for (int i = 0; i <= upTo; ++i)
            if (palette.GetColorRef(i) != other.GetColorRef(i))
                return false;
        return true;
    };
    const int steps = MainImageForm->Undo->Count();

    TStyleForm* form = openTool();
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(samePalette(opened, 255)) << "opening the chart changes no palette entry";
    EXPECT_EQ(palette.GetUseColor(), 6);
    EXPECT_EQ(palette.GetColorCount(), opened.GetColorCount());
    EXPECT_EQ(imagePixels(image), design);
    EXPECT_EQ(MainImageForm->Undo->Count(), steps);
    QTest::mouseClick(form->rztbInsert, Qt::LeftButton);
    answerName(QStringLiteral("line"));
    clickCell(*form, 1, 1);
    answerDialogs(*MainForm);
    ASSERT_TRUE(QFileInfo::exists(StyleFolder + "/Bar/Column/line.vaz")) << Messages.join('\n').toStdString();
    EXPECT_TRUE(samePalette(opened, 255)) << "storing a style gives colour 1 back";

    // Loaded and fixed: the lines take entry 7, the colours in use stay.
    clickCell(*form, 1, 1, true);
    ASSERT_TRUE(view->SubVisible);
    EXPECT_EQ(form->StyleColorIndex, 7);
    QTest::mouseClick(form->rztbFixStyle, Qt::LeftButton);
    EXPECT_TRUE(samePalette(opened, 6)) << "no colour in use changes";
    EXPECT_EQ(palette.GetColorRef(7), 0u);
    EXPECT_EQ(palette.GetUseColor(), 7) << "the lines' colour counts as in use";
    const std::vector<uint8_t> fixed = imagePixels(image);
    EXPECT_NE(fixed, design);
    for (size_t i = 0; i < fixed.size(); ++i)
        if (fixed[i] != design[i])
            ASSERT_EQ(fixed[i], 7) << i;
    QTest::mouseClick(form->rztbExit, Qt::LeftButton);
    ASSERT_TRUE(toolClosed());
    EXPECT_EQ(MainImageForm->Undo->Count(), steps + 1);

    // Edit > Undo takes the style and its colour back.
    ASSERT_TRUE(clickMenuItem(*MainForm, MainForm->EditItem, MainForm->EUndoItem));
    EXPECT_EQ(imagePixels(image), design);
    EXPECT_TRUE(samePalette(opened, 255));
    EXPECT_EQ(palette.GetUseColor(), 6);

    // Opened and closed again without a load: nothing changes.
    form = openTool();
    ASSERT_NE(form, nullptr);
    QTest::mouseClick(form->rztbExit, Qt::LeftButton);
    ASSERT_TRUE(toolClosed());
    EXPECT_TRUE(samePalette(opened, 255));
    EXPECT_EQ(palette.GetUseColor(), 6);
    EXPECT_EQ(imagePixels(image), design);
}

TEST_F(StyleChartEndToEndTest, RefusedSelectionsAndAFullPaletteChangeNothing)
{
    ASSERT_TRUE(QDir().mkpath(StyleFolder + "/Bar/Column"));
    // A selection holding a colour other than ground and lines is refused.
    pickColour(5);
    stroke({ 12, 20 }, { 40, 20 });
    selectRect({ 10, 10 }, { 49, 39 });
    TStyleForm* form = openTool();
    ASSERT_NE(form, nullptr);
    ASSERT_TRUE(form->rztbInsert->isEnabled());
    QTest::mouseClick(form->rztbInsert, Qt::LeftButton);
    answerName(QStringLiteral("refused"));
    clickCell(*form, 1, 1);
    answerDialogs(*MainForm);
    ASSERT_EQ(Messages.size(), 1);
    EXPECT_EQ(Messages.first(), QStringLiteral("A style may hold the ground colour (1) and the line colour (2) only."));
    EXPECT_TRUE(QDir(StyleFolder + "/Bar/Column").isEmpty());
    EXPECT_FALSE(form->rztbInsert->isChecked());
    Messages.clear();
    // Overwrite refuses it in the vector chart too, and the style stays.
    const QString vectorColumn = VStyleFolder + "/Bar/Column";
    ASSERT_TRUE(QDir().mkpath(vectorColumn));
    TVecList leaf;
    leaf.push_back(vectest::line({ 1, 1 }, { 20, 10 }));
    const QByteArray stored = vftest::vst(leaf);
    writeFile(vectorColumn + "/leaf.vst", stored);
    QTest::mouseClick(form->rzbitbtnVector, Qt::LeftButton);
    ASSERT_TRUE(form->VectorMode);
    ASSERT_TRUE(form->rztbOverwrite->isEnabled());
    QTest::mouseClick(form->rztbOverwrite, Qt::LeftButton);
    clickCell(*form, 1, 1);
    answerDialogs(*MainForm);
    ASSERT_EQ(Messages.size(), 1);
    EXPECT_EQ(Messages.first(), QStringLiteral("A style may hold the ground colour (1) and the line colour (2) only."));
    EXPECT_EQ(readFile(vectorColumn + "/leaf.vst"), stored);
    QTest::mouseClick(form->rztbExit, Qt::LeftButton);
    ASSERT_TRUE(toolClosed());
    Messages.clear();

    // A palette with no room for the style colour: the chart closes again.
    TPalette& palette = *MainImageForm->Palette;
    palette.SetUseColor(252);
    palette.SetRGB(251, 10, 10, 10);
    const uint32_t before = palette.GetColorRef(252);
    QTest::mouseClick(MainMenuForm->Button(TToolTag::sbStyle), Qt::LeftButton);
    EXPECT_TRUE(toolClosed());
    ASSERT_EQ(Messages.size(), 1);
    EXPECT_EQ(Messages.first(), GetMessageText(InfoStyleColourFull));
    EXPECT_EQ(palette.GetUseColor(), 252);
    EXPECT_EQ(palette.GetColorRef(252), before);
}

TEST_F(StyleChartEndToEndTest, FullColourDesignsTakeNoBitmapStyles)
{
    newSmallDesign(24);
    view = MainImageForm->iMainImage;
    ASSERT_EQ(view->CurrentBitmap->BitsPerPixel, 24);
    selectRect({ 10, 10 }, { 49, 39 });
    TStyleForm* form = openTool();
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(form->rbStyle->isChecked());
    EXPECT_FALSE(form->rztbInsert->isEnabled());
    EXPECT_FALSE(form->rztbOverwrite->isEnabled());
    QTest::mouseClick(form->rbHorz, Qt::LeftButton);
    EXPECT_FALSE(form->rztbInsert->isEnabled()) << "no bar to hold a column";
    QTest::mouseClick(form->rbStyleBar, Qt::LeftButton);
    EXPECT_TRUE(form->rztbInsert->isEnabled()) << "bars are made on any design";
}

TEST_F(StyleChartEndToEndTest, TheChartOpensInTheKindLastChosen)
{
    newSmallDesign(8);
    view = MainImageForm->iMainImage;
    for (const bool vector : { true, false }) {
        TStyleForm* form = openTool();
        ASSERT_NE(form, nullptr);
        QTest::mouseClick(vector ? form->rzbitbtnVector : form->rzbitbtnBitmap, Qt::LeftButton);
        QTest::mouseClick(form->rztbExit, Qt::LeftButton);
        ASSERT_TRUE(toolClosed());
        form = openTool();
        ASSERT_NE(form, nullptr);
        EXPECT_EQ(form->VectorMode, vector);
        EXPECT_EQ(form->rzbitbtnVector->isChecked(), vector);
        EXPECT_EQ(form->rzbitbtnBitmap->isChecked(), !vector);
        EXPECT_EQ(form->Chart.Root(), vector ? VStyleFolder : StyleFolder);
        QTest::mouseClick(form->rztbExit, Qt::LeftButton);
        ASSERT_TRUE(toolClosed());
    }
}

TEST_F(StyleChartEndToEndTest, OverwriteReplacesAStyleAndTurnsAVectorOneIntoABitmapOne)
{
    const QString column = StyleFolder + "/Bar/Column";
    ASSERT_TRUE(QDir().mkpath(column));
    {
        QFile vector(column + "/leaf.vst");
        ASSERT_TRUE(vector.open(QIODevice::WriteOnly));
        vector.write("not a style");
    }
    pickColour(2);
    stroke({ 12, 20 }, { 40, 20 });
    selectRect({ 10, 10 }, { 49, 39 });
    TStyleForm* form = openTool();
    ASSERT_NE(form, nullptr);
    ASSERT_NE(form->Chart.StyleAt(form->StyleBarIndex, 0, 0), nullptr);
    EXPECT_FALSE(form->Chart.StyleAt(form->StyleBarIndex, 0, 0)->Thumbnail) << "a damaged file shows its name only";
    ASSERT_EQ(Messages.size(), 1) << "and the chart says so";
    EXPECT_EQ(Messages.first(), GetMessageText(WarnStylesUnread) + "\nleaf.vst");
    Messages.clear();
    EXPECT_TRUE(form->rztbDelete->isEnabled());

    // Overwriting the vector style writes a bitmap style of its stem.
    QTest::mouseClick(form->rztbOverwrite, Qt::LeftButton);
    ASSERT_TRUE(form->rztbOverwrite->isChecked());
    clickCell(*form, 1, 1);
    EXPECT_FALSE(QFileInfo::exists(column + "/leaf.vst"));
    ASSERT_TRUE(QFileInfo::exists(column + "/leaf.vaz")) << Messages.join('\n').toStdString();
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
    QFile written(column + "/leaf.vaz");
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    const QByteArray first = written.readAll();
    written.close();
    EXPECT_TRUE(form->Chart.StyleAt(form->StyleBarIndex, 0, 0)->Thumbnail);

    // Overwritten again after more lines were drawn: the new style replaces it.
    QTest::mouseClick(form->rztbExit, Qt::LeftButton);
    ASSERT_TRUE(toolClosed());
    stroke({ 20, 12 }, { 20, 36 });
    ASSERT_TRUE(MainImageForm->WorkArea->Mask) << "the selection outlived the stroke";
    form = openTool();
    ASSERT_NE(form, nullptr);
    QTest::mouseClick(form->rztbOverwrite, Qt::LeftButton);
    clickCell(*form, 1, 1);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_NE(written.readAll(), first);
    EXPECT_EQ(QDir(column).entryList(QDir::Files), QStringList { "leaf.vaz" });
}

// A bitmap style saved from a design that holds vector objects: loaded in
// the bitmap chart, its lines and its objects float together, centred on
// each other, follow one drag, are placed by one Enter, taken off by one Esc
// and kept by Fix; mirrored, the objects turn over within their box. A style
// whose objects cannot be read brings neither.
TEST_F(StyleChartEndToEndTest, ABitmapStyleBringsTheObjectsItsDesignCarriesAlongWithItsLines)
{
    const QString column = StyleFolder + "/Bar/Column";
    ASSERT_NO_FATAL_FAILURE(saveCarrier(column));
    TVecList& objects = MainImageForm->VectorObjects();
    ASSERT_TRUE(objects.empty());
    auto centreOf = [&objects](size_t from) {
        QRect united;
        for (size_t i = from; i < objects.size(); ++i) {
            const TileRect& b = objects[i]->Bounds;
            united |= QRect(QPoint(b.left, b.top), QPoint(b.right, b.bottom));
        }
        return united.center();
    };
    const QPoint target(150, 100);

    TStyleForm* form = openTool();
    ASSERT_NE(form, nullptr);
    ASSERT_FALSE(form->VectorMode);
    clickCell(*form, 1, 1, true);
    answerDialogs(*MainForm);
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
    ASSERT_TRUE(view->SubVisible) << "the style's lines float";
    ASSERT_EQ(objects.size(), 2u) << "and so do the objects its design carries";
    EXPECT_TRUE(objects[0]->Selected && objects[1]->Selected);
    EXPECT_TRUE(MainImageForm->VectorState.FloatingActive);
    EXPECT_EQ(objects[1]->Points[0].x() - objects[0]->Points[0].x(), 30.0) << "as they lie in the style";
    EXPECT_LE((centreOf(0) - view->SubRect.center()).manhattanLength(), 4) << "centred on the lines";

    // One drag moves both; Enter places both where they stand.
    drag(view->SubRect.center(), target);
    EXPECT_LE((view->SubRect.center() - target).manhattanLength(), 2);
    EXPECT_LE((centreOf(0) - target).manhattanLength(), 4) << "the objects went with the lines";
    EXPECT_TRUE(MainImageForm->VectorState.FloatingActive) << "a drag leaves them floating";
    QTest::keyClick(view, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_FALSE(view->SubVisible);
    EXPECT_FALSE(MainImageForm->VectorState.FloatingActive);
    ASSERT_EQ(form->StyleImageList.Count(), 1);
    EXPECT_TRUE(form->StyleImageList.At(0)->Placed);
    ASSERT_EQ(objects.size(), 2u);
    EXPECT_LE((centreOf(0) - target).manhattanLength(), 4);

    // Loaded mirrored through the chart's popup: the objects turn over too.
    ASSERT_TRUE(loadMirrored(*form, 1, 1));
    ASSERT_TRUE(QTest::qWaitFor([this] { return view->SubVisible; }, 2000));
    ASSERT_EQ(objects.size(), 4u);
    EXPECT_EQ(objects[2]->Points[0].x() - objects[3]->Points[0].x(), 30.0) << "mirrored within their box";
    EXPECT_GT(objects[2]->Points[0].x(), objects[2]->Points[1].x());
    EXPECT_FALSE(objects[0]->Selected) << "the placed ones are left alone";

    // Esc takes both off; the placed style and objects stay.
    activateFrame(*MainForm);
    QTest::keyClick(view, Qt::Key_Escape);
    QApplication::processEvents();
    EXPECT_FALSE(view->SubVisible);
    EXPECT_FALSE(MainImageForm->VectorState.FloatingActive);
    EXPECT_EQ(objects.size(), 2u);
    EXPECT_EQ(form->StyleImageList.Count(), 1);
    EXPECT_EQ(styleForm(), form);

    // Loaded again, dragged aside and fixed: both stay, also after the chart closes.
    clickCell(*form, 1, 1, true);
    ASSERT_TRUE(view->SubVisible);
    ASSERT_EQ(objects.size(), 4u);
    drag(view->SubRect.center(), QPoint(60, 130));
    QTest::mouseClick(form->rztbFixStyle, Qt::LeftButton);
    EXPECT_FALSE(view->SubVisible);
    EXPECT_FALSE(MainImageForm->VectorState.FloatingActive);
    EXPECT_LE((centreOf(2) - QPoint(60, 130)).manhattanLength(), 4);
    QTest::mouseClick(form->rztbExit, Qt::LeftButton);
    ASSERT_TRUE(toolClosed());
    EXPECT_EQ(objects.size(), 4u);

    // A copy cut short in its objects: neither its lines nor its objects come in.
    const QByteArray whole = readFile(column + "/carrier.vaz");
    writeFile(column + "/broken.vaz", whole.left(whole.size() - 10));
    const int steps = MainImageForm->Undo->Count();
    form = openTool();
    ASSERT_NE(form, nullptr);
    ASSERT_EQ(form->Chart.StyleAt(form->StyleBarIndex, 0, 0)->Name, QStringLiteral("broken.vaz"));
    Messages.clear();
    clickCell(*form, 1, 1, true);
    answerDialogs(*MainForm);
    EXPECT_EQ(Messages.size(), 1);
    EXPECT_FALSE(view->SubVisible);
    EXPECT_TRUE(form->StyleImageList.Empty());
    EXPECT_FALSE(MainImageForm->VectorState.FloatingActive);
    EXPECT_EQ(objects.size(), 4u);
    EXPECT_EQ(MainImageForm->Undo->Count(), steps) << "no step is left behind";
    QTest::mouseClick(form->rztbExit, Qt::LeftButton);
    EXPECT_TRUE(toolClosed());
}

// Placed and the chart closed: one Undo takes the lines and the objects the
// style carried back, one Redo brings both again.
TEST_F(StyleChartEndToEndTest, ABitmapStyleAndItsObjectsGoBackAndComeAgainInOneStep)
{
    const QString column = StyleFolder + "/Bar/Column";
    ASSERT_NO_FATAL_FAILURE(saveCarrier(column));
    TUnionBitmap& image = *view->CurrentBitmap;
    TVecList& objects = MainImageForm->VectorObjects();
    const std::vector<uint8_t> before = imagePixels(image);
    const int steps = MainImageForm->Undo->Count();

    TStyleForm* form = openTool();
    ASSERT_NE(form, nullptr);
    clickCell(*form, 1, 1, true);
    answerDialogs(*MainForm);
    ASSERT_EQ(objects.size(), 2u);
    QTest::keyClick(view, Qt::Key_Return);
    QApplication::processEvents();
    ASSERT_FALSE(view->SubVisible);
    QTest::mouseClick(form->rztbExit, Qt::LeftButton);
    ASSERT_TRUE(toolClosed());
    const std::vector<uint8_t> placed = imagePixels(image);
    ASSERT_NE(placed, before);
    ASSERT_EQ(objects.size(), 2u);
    const QPointF first = objects[0]->Points[0];
    EXPECT_EQ(MainImageForm->Undo->Count(), steps + 1);

    activateFrame(*MainForm);
    ASSERT_TRUE(clickMenuItem(*MainForm, MainForm->EditItem, MainForm->EUndoItem));
    EXPECT_EQ(imagePixels(image), before);
    EXPECT_TRUE(objects.empty()) << "the objects go with the lines";

    ASSERT_TRUE(clickMenuItem(*MainForm, MainForm->EditItem, MainForm->ERedoItem));
    EXPECT_EQ(imagePixels(image), placed);
    ASSERT_EQ(objects.size(), 2u) << "and come again with them";
    EXPECT_EQ(objects[0]->Points[0], first);
}

TEST_F(StyleChartEndToEndTest, VectorChartInsertsTheSelectedObjectsAndPlacesLoadedOnesByInput)
{
    newSmallDesign(24);
    view = MainImageForm->iMainImage;
    const QString column = VStyleFolder + "/Bar/Column";
    ASSERT_TRUE(QDir().mkpath(column));
    // A filled triangle inside the selection and a line outside it.
    const int32_t key = view->CurrentBitmap->LayerKey;
    auto path = [key](std::initializer_list<QPointF> points) {
        auto object = std::make_unique<TVecData>(key);
        object->Count = int32_t((points.size() - 1) / 3);
        object->ResizePoints(object->PointCountForKind());
        std::copy(points.begin(), points.end(), object->Points.begin());
        object->LineWidth = 3;
        object->LineColor = 0x0000FF;
        object->UpdateBounds();
        return object;
    };
    TVecList& objects = MainImageForm->VectorObjects();
    objects.push_back(path({ { 20, 20 }, { 60, 20 }, { 60, 60 }, { 20, 20 } }));
    objects.front()->Closed = 1;
    objects.front()->Filled = 1;
    objects.front()->FillColor = 0x00FF00;
    objects.push_back(path({ { 150, 100 }, { 170, 110 }, { 190, 120 }, { 210, 130 } }));
    selectRect({ 10, 10 }, { 79, 69 });

    TStyleForm* form = openTool();
    ASSERT_NE(form, nullptr);
    EXPECT_FALSE(form->rztbInsert->isEnabled()) << "the bitmap chart takes no full-colour design";
    ASSERT_TRUE(form->rzbitbtnVector->isEnabled());
    QTest::mouseClick(form->rzbitbtnVector, Qt::LeftButton);
    EXPECT_TRUE(form->VectorMode);
    EXPECT_TRUE(form->rzbitbtnVector->isChecked());
    EXPECT_FALSE(form->rzbitbtnBitmap->isChecked());
    EXPECT_EQ(form->Chart.Root(), VStyleFolder);
    EXPECT_EQ(form->ComboBox->currentText(), QStringLiteral("Bar"));
    ASSERT_TRUE(form->rztbInsert->isEnabled()) << "vector styles come from any design with a selection";

    // The objects inside the selection inserted as a style.
    QTest::mouseClick(form->rztbInsert, Qt::LeftButton);
    answerName(QStringLiteral("leaf"));
    clickCell(*form, 1, 1);
    answerDialogs(*MainForm);
    const QString file = column + "/leaf.vst";
    ASSERT_TRUE(QFileInfo::exists(file)) << Messages.join('\n').toStdString();
    // The triangle's colours and fill stay out of the style, and the user is told once.
    TStringTable vecDrawTexts;
    vecDrawTexts.LoadStrings(BinFolder, LanguageName, QStringLiteral("VecDraw"));
    EXPECT_EQ(Messages, QStringList(vecDrawTexts.GetString(12)));
    Messages.clear();
    const TFileInfor* style = form->Chart.StyleAt(form->StyleBarIndex, 0, 0);
    ASSERT_NE(style, nullptr);
    EXPECT_EQ(style->Name, QStringLiteral("leaf.vst"));
    ASSERT_TRUE(style->Thumbnail && !style->Thumbnail->isNull()) << "the new style shows its thumbnail";
    {
        const QImage thumbnail = style->Thumbnail->convertToFormat(QImage::Format_RGB32);
        int drawn = 0;
        for (int y = 0; y < thumbnail.height(); ++y)
            for (int x = 0; x < thumbnail.width(); ++x)
                drawn += thumbnail.pixel(x, y) != qRgb(255, 255, 255);
        EXPECT_GT(drawn, 20) << "the triangle shows on white";
    }
    {
        QFile stored(file);
        ASSERT_TRUE(stored.open(QIODevice::ReadOnly));
        TPalette palette;
        DesignFileHeader header;
        ASSERT_EQ(LoadVector(stored, palette, header), NoError);
        EXPECT_EQ(header.CanvasSize.PaperKind, 5);
        EXPECT_EQ(CanvasSizeWidth(header.CanvasSize), 70);
        EXPECT_EQ(CanvasSizeHeight(header.CanvasSize), 60);
        TVecList back;
        TVstLoadTarget target;
        target.List = &back;
        TVstLoadResult result;
        ASSERT_TRUE(LoadVectorObjects(stored, target, result));
        ASSERT_EQ(back.size(), 1u) << "only the objects wholly inside the selection";
        EXPECT_EQ(back.front()->Filled, 0) << "without their fills";
    }

    // Loaded by double click: the objects float centred on the view while
    // the chart stays open, follow a drag by their centre and stay where a
    // click beside them leaves them.
    const size_t count = objects.size();
    clickCell(*form, 1, 1, true);
    EXPECT_EQ(styleForm(), form);
    ASSERT_TRUE(form->VectorObjectsFloat());
    ASSERT_EQ(objects.size(), count + 1);
    EXPECT_TRUE(MainImageForm->VectorState.FloatingActive);
    EXPECT_TRUE(objects.back()->Selected);
    EXPECT_TRUE(form->rztbFixStyle->isEnabled());
    auto centre = [&objects] {
        const TileRect& b = objects.back()->Bounds;
        return QPoint((b.left + b.right) / 2, (b.top + b.bottom) / 2);
    };
    const QPoint before = centre();
    drag(before, QPoint(150, 60));
    EXPECT_LE((centre() - QPoint(150, 60)).manhattanLength(), 12) << "held by its centre";
    EXPECT_TRUE(form->VectorObjectsFloat()) << "a drag leaves it floating";
    QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, at(20, 160));
    QApplication::processEvents();
    EXPECT_FALSE(form->VectorObjectsFloat());
    EXPECT_FALSE(MainImageForm->VectorState.FloatingActive);
    ASSERT_EQ(objects.size(), count + 1) << "placed where it stood";
    EXPECT_LE((centre() - QPoint(150, 60)).manhattanLength(), 12);
    EXPECT_TRUE(MainImageForm->Modified);
    {
        // The placed triangle shows on the canvas where it was left, and
        // nowhere else: the style keeps no colour, so its lines are black.
        const TileRect& b = objects.back()->Bounds;
        const QImage placed = view->grab().toImage();
        QRect dark;
        for (int y = 0; y < placed.height(); ++y)
            for (int x = 0; x < placed.width(); ++x)
                if (qGray(placed.pixel(x, y)) < 60)
                    dark |= QRect(x, y, 1, 1);
        ASSERT_FALSE(dark.isEmpty()) << "the triangle's lines on the canvas";
        const QRect expected(at(b.left, b.top), at(b.right, b.bottom));
        // (Lines run past an open path's box by their caps and joins.)
        EXPECT_TRUE(expected.adjusted(-8, -8, 8, 8).contains(dark.center()))
            << dark.x() << "," << dark.y() << " " << dark.width() << "x" << dark.height();
        EXPECT_LE(dark.height(), expected.height() + 16) << "nothing left where it floated before";
    }

    // Loaded mirrored through the chart's popup and taken off with Esc.
    ASSERT_TRUE(loadMirrored(*form, 1, 1));
    ASSERT_TRUE(QTest::qWaitFor([form] { return form->VectorObjectsFloat(); }, 2000));
    ASSERT_EQ(objects.size(), count + 2);
    {
        const TVecData& plain = *objects[count];
        const TVecData& turned = *objects.back();
        // The triangle's first edge runs right in the style, left mirrored.
        EXPECT_LT(plain.Points[0].x(), plain.Points[1].x());
        EXPECT_GT(turned.Points[0].x(), turned.Points[1].x());
    }
    activateFrame(*MainForm);
    QTest::keyClick(view, Qt::Key_Escape);
    QApplication::processEvents();
    EXPECT_FALSE(form->VectorObjectsFloat());
    EXPECT_EQ(objects.size(), count + 1) << "Esc takes the floating objects off";
    EXPECT_EQ(styleForm(), form) << "Esc drops the style, not the chart";

    // Loaded again and placed with Enter; Fix and the popup wait for the next load.
    clickCell(*form, 1, 1, true);
    ASSERT_TRUE(form->VectorObjectsFloat());
    QTest::keyClick(view, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_FALSE(form->VectorObjectsFloat());
    EXPECT_EQ(objects.size(), count + 2);
    EXPECT_FALSE(form->rztbFixStyle->isEnabled());

    // One more floating when the chart closes goes with it.
    clickCell(*form, 1, 1, true);
    ASSERT_TRUE(form->VectorObjectsFloat());
    QTest::mouseClick(form->rztbExit, Qt::LeftButton);
    ASSERT_TRUE(toolClosed());
    EXPECT_EQ(objects.size(), count + 2);
    EXPECT_FALSE(MainImageForm->VectorState.FloatingActive);

    // A damaged style says so and brings nothing.
    writeFile(column + "/bad.vst", QByteArray("QV").append(QByteArray(40, '\x01')));
    form = openTool();
    ASSERT_NE(form, nullptr);
    QTest::mouseClick(form->rzbitbtnVector, Qt::LeftButton);
    ASSERT_TRUE(form->VectorMode);
    ASSERT_NE(form->Chart.StyleAt(form->StyleBarIndex, 0, 0), nullptr);
    ASSERT_EQ(form->Chart.StyleAt(form->StyleBarIndex, 0, 0)->Name, QStringLiteral("bad.vst"));
    EXPECT_EQ(Messages, QStringList(GetMessageText(WarnStylesUnread) + "\nbad.vst")) << "the chart names it";
    Messages.clear();
    clickCell(*form, 1, 1, true);
    answerDialogs(*MainForm);
    EXPECT_EQ(Messages.size(), 1) << Messages.join('\n').toStdString();
    EXPECT_FALSE(form->VectorObjectsFloat());
    EXPECT_EQ(objects.size(), count + 2);
    Messages.clear();

    // Overwriting a bitmap style in the vector chart writes a vector style of
    // its stem in its place.
    QTest::mouseClick(form->rztbExit, Qt::LeftButton);
    ASSERT_TRUE(toolClosed());
    writeFile(column + "/bad.vaz", QByteArray("not a style"));
    ASSERT_TRUE(QFile::remove(column + "/bad.vst"));
    form = openTool();
    ASSERT_NE(form, nullptr);
    QTest::mouseClick(form->rzbitbtnVector, Qt::LeftButton);
    ASSERT_EQ(form->Chart.StyleAt(form->StyleBarIndex, 0, 0)->Name, QStringLiteral("bad.vaz"));
    EXPECT_EQ(Messages, QStringList(GetMessageText(WarnStylesUnread) + "\nbad.vaz")) << "the chart names it";
    Messages.clear();
    ASSERT_TRUE(form->rztbOverwrite->isEnabled());
    QTest::mouseClick(form->rztbOverwrite, Qt::LeftButton);
    clickCell(*form, 1, 1);
    answerDialogs(*MainForm);
    EXPECT_EQ(QDir(column).entryList(QDir::Files), QStringList({ "bad.vst", "leaf.vst" }))
        << Messages.join('\n').toStdString();
    EXPECT_EQ(readFile(column + "/bad.vst"), readFile(file)) << "the same objects as the inserted style";
    EXPECT_EQ(Messages, QStringList(vecDrawTexts.GetString(12))) << "the colours left out again";
    Messages.clear();

    // A bitmap style whose design carries objects brings only its objects.
    QTest::mouseClick(form->rztbExit, Qt::LeftButton);
    ASSERT_TRUE(toolClosed());
    {
        designtest::Design carrier;
        carrier.create(60, 50, 8);
        designtest::addVectorPath(carrier.document, 10, 2);
        ASSERT_EQ(SaveToTEXTFC(carrier.document, column, "carrier.vaz", 2, DesignVersionCurrent), NoError);
    }
    const size_t placedCount = objects.size();
    form = openTool();
    ASSERT_NE(form, nullptr);
    QTest::mouseClick(form->rzbitbtnVector, Qt::LeftButton);
    ASSERT_NE(form->Chart.StyleAt(form->StyleBarIndex, 0, 1), nullptr);
    ASSERT_EQ(form->Chart.StyleAt(form->StyleBarIndex, 0, 1)->Name, QStringLiteral("carrier.vaz"));
    clickCell(*form, 2, 1, true);
    answerDialogs(*MainForm);
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
    EXPECT_TRUE(form->VectorObjectsFloat());
    EXPECT_GT(objects.size(), placedCount);
    EXPECT_FALSE(view->SubVisible) << "no bitmap floats in the vector chart";
    activateFrame(*MainForm);
    QTest::keyClick(view, Qt::Key_Escape);
    QApplication::processEvents();
    EXPECT_EQ(objects.size(), placedCount);
    QTest::mouseClick(form->rztbExit, Qt::LeftButton);
    EXPECT_TRUE(toolClosed());
}

// A vector style holding a turned text in a face that is not installed,
// loaded through the chart: the user is asked about the face once, as when
// the file is opened, and the floating style is measured by what the text
// covers, so that held against the canvas's corner all of it stays on the
// canvas.
TEST_F(StyleChartEndToEndTest, VectorStyleTextsAreCheckedAndMeasuredAsTheyAreTurned)
{
    newSmallDesign(24);
    view = MainImageForm->iMainImage;
    const QString column = VStyleFolder + "/Bar/Column";
    ASSERT_TRUE(QDir().mkpath(column));
    TVecList style;
    style.push_back(vectest::text({ u"Weft" }));
    TVecData& written = *style.front();
    for (auto& glyph : written.Words->Lines[0]->Glyphs) {
        SetFaceName(glyph->GlyphFont, QStringLiteral("No Such Face"));
        glyph->GlyphFont.lfHeight = 30;
    }
    written.TextAngle = 40;
    FitTextBox(written);
    written.TextCentre = { (written.Bounds.left + written.Bounds.right) / 2, (written.Bounds.top + written.Bounds.bottom) / 2 };
    LayoutTextOnPath(written);
    writeFile(column + "/turned.vst", vftest::vst(style));

    TStyleForm* form = openTool();
    ASSERT_NE(form, nullptr);
    QTest::mouseClick(form->rzbitbtnVector, Qt::LeftButton);
    ASSERT_TRUE(form->VectorMode);
    TVecList& objects = MainImageForm->VectorObjects();
    Messages.clear();
    clickCell(*form, 1, 1, true);
    answerDialogs(*MainForm);
    ASSERT_TRUE(form->VectorObjectsFloat());
    ASSERT_EQ(objects.size(), 1u);
    TStringTable vecDrawTexts;
    vecDrawTexts.LoadStrings(BinFolder, LanguageName, QStringLiteral("VecDraw"));
    EXPECT_EQ(Messages, QStringList(vecDrawTexts.GetString(4)));

    // Dragged to the canvas's top-left corner: the style stops there.
    const TVecData& text = *objects.front();
    const QPoint centre((text.Bounds.left + text.Bounds.right) / 2, (text.Bounds.top + text.Bounds.bottom) / 2);
    drag(centre, QPoint(5, 5));
    // What the text covers, from its box turned about its centre.
    auto laid = CopyOf(text, text.LayerKey);
    LayoutTextOnPath(*laid);
    const TileRect covered = GetObjectExtent(*laid);
    EXPECT_GE(covered.left, -2);
    EXPECT_GE(covered.top, -2);
    EXPECT_LE(covered.left, 3);
    EXPECT_LE(covered.top, 3);
    activateFrame(*MainForm);
    QTest::keyClick(view, Qt::Key_Escape);
    QApplication::processEvents();
    EXPECT_TRUE(objects.empty());
}

// The program started from an install folder that it may only read, with a
// bitmap style and a vector style shipped in it (bar "Shipped", column
// "Column"): the user's own styles go to the user's folders.
class StyleChartShippedTest : public StyleChartEndToEndTest {
protected:
    void SetUp() override
    {
        DesignFrameTest::SetUp();
        savedHome = qgetenv("LUMORA_HOME");
        const QString resources = platform::installFolder() + "/resources";
        install = scratch.file("install");
        const QString shipped = install + "/resources";
        ASSERT_TRUE(QDir().mkpath(shipped));
        for (const QString& entry : QDir(resources).entryList(QDir::AllEntries | QDir::NoDotAndDotDot))
            ASSERT_TRUE(QFile::link(resources + '/' + entry, shipped + '/' + entry)) << entry.toStdString();
        ASSERT_TRUE(QDir().mkpath(shipped + "/Style/Shipped/Column"));
        ASSERT_TRUE(QDir().mkpath(shipped + "/VStyle/Shipped/Column"));
        {
            designtest::Design ground;
            ground.create(40, 30, 8);
            ASSERT_EQ(SaveToTEXTFC(ground.document, shipped + "/Style/Shipped/Column", "ground.vaz", 2,
                          DesignVersionCurrent),
                NoError);
        }
        TVecList leaf;
        leaf.push_back(vectest::line({ 1, 1 }, { 20, 10 }));
        writeFile(shipped + "/VStyle/Shipped/Column/leaf.vst", vftest::vst(leaf));
        shippedBytes = { readFile(shipped + "/Style/Shipped/Column/ground.vaz"),
            readFile(shipped + "/VStyle/Shipped/Column/leaf.vst") };
        setenv("LUMORA_HOME", QFile::encodeName(install).constData(), 1);
        readOnly = std::make_unique<WriteDenied>(shipped);
        ASSERT_TRUE(readOnly->Denied());
        ASSERT_NO_FATAL_FAILURE(startDesign());
    }
    void TearDown() override
    {
        StyleChartEndToEndTest::TearDown();
        readOnly.reset();
        setenv("LUMORA_HOME", savedHome.constData(), 1);
    }
    // What the install folder holds under a style root, file by file.
    QStringList installed(const QString& root) const
    {
        QStringList files;
        QDirIterator it(install + "/resources/" + root, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            files << it.next().mid(install.size());
        files.sort();
        return files;
    }
    QString kept(const QString& name) const
    {
        TStringTable texts;
        texts.LoadStrings(BinFolder, LanguageName, QStringLiteral("Style"));
        return texts.GetString(23).arg(name);
    }

    QString install;
    QByteArray savedHome;
    std::unique_ptr<WriteDenied> readOnly;
    std::pair<QByteArray, QByteArray> shippedBytes;
};

TEST_F(StyleChartShippedTest, TheUsersStylesGoToTheUserFolderAndTheShippedOnesStay)
{
    const QString userStyles = UserFolder + "/Style";
    const QStringList shippedFiles = installed("Style");
    ASSERT_EQ(shippedFiles, QStringList { "/resources/Style/Shipped/Column/ground.vaz" });
    pickColour(2);
    stroke({ 12, 20 }, { 40, 20 });
    selectRect({ 10, 10 }, { 49, 39 });

    // The shipped bar is listed and its style loads from where it was installed.
    TStyleForm* form = openTool();
    ASSERT_NE(form, nullptr);
    ASSERT_EQ(form->ComboBox->currentText(), QStringLiteral("Shipped"));
    const TFileInfor* ground = form->Chart.StyleAt(form->StyleBarIndex, 0, 0);
    ASSERT_NE(ground, nullptr);
    EXPECT_EQ(ground->Name, QStringLiteral("ground.vaz"));
    EXPECT_TRUE(ground->Thumbnail);
    clickCell(*form, 1, 1, true);
    answerDialogs(*MainForm);
    EXPECT_TRUE(view->SubVisible);
    QTest::keyClick(view, Qt::Key_Escape);
    QApplication::processEvents();
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();

    // A bar of the user's own is made in the user's folder.
    QTest::mouseClick(form->rbStyleBar, Qt::LeftButton);
    answerName(QStringLiteral("Mine"));
    QTest::mouseClick(form->rztbInsert, Qt::LeftButton);
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
    EXPECT_TRUE(QFileInfo(userStyles + "/Mine").isDir());
    EXPECT_EQ(form->ComboBox->currentText(), QStringLiteral("Mine"));
    ASSERT_EQ(form->ComboBox->count(), 2) << "both the user's and the shipped bar";
    QTest::mouseClick(form->sbNext, Qt::LeftButton);
    ASSERT_EQ(form->ComboBox->currentText(), QStringLiteral("Shipped"));

    // A style inserted into the shipped column is the user's.
    QTest::mouseClick(form->rbStyle, Qt::LeftButton);
    QTest::mouseClick(form->rztbInsert, Qt::LeftButton);
    answerName(QStringLiteral("rose"));
    clickCell(*form, 1, 1);
    answerDialogs(*MainForm);
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
    EXPECT_TRUE(QFileInfo::exists(userStyles + "/Shipped/Column/rose.vaz"));
    ASSERT_NE(form->Chart.StyleAt(form->StyleBarIndex, 0, 1), nullptr);
    EXPECT_EQ(form->Chart.StyleAt(form->StyleBarIndex, 0, 0)->Name, QStringLiteral("ground.vaz"));
    EXPECT_EQ(form->Chart.StyleAt(form->StyleBarIndex, 0, 1)->Name, QStringLiteral("rose.vaz"));

    // Overwriting the shipped style writes the user's copy, which the chart shows in its place.
    QTest::mouseClick(form->rztbOverwrite, Qt::LeftButton);
    clickCell(*form, 1, 1);
    answerDialogs(*MainForm);
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
    ASSERT_TRUE(QFileInfo::exists(userStyles + "/Shipped/Column/ground.vaz"));
    ground = form->Chart.StyleAt(form->StyleBarIndex, 0, 0);
    ASSERT_NE(ground, nullptr);
    EXPECT_FALSE(form->Chart.IsShipped(*ground));
    EXPECT_EQ(form->Chart.StylePath(*ground), userStyles + "/Shipped/Column/ground.vaz");
    EXPECT_EQ(form->Chart.StyleAt(form->StyleBarIndex, 0, 2), nullptr) << "one ground style is shown";

    // Deleting the user's copy brings the shipped one back.
    QTest::mouseClick(form->rztbDelete, Qt::LeftButton);
    clickCell(*form, 1, 1);
    EXPECT_EQ(Messages.size(), 1) << "the delete asks first";
    Messages.clear();
    EXPECT_FALSE(QFileInfo::exists(userStyles + "/Shipped/Column/ground.vaz"));
    ground = form->Chart.StyleAt(form->StyleBarIndex, 0, 0);
    ASSERT_NE(ground, nullptr);
    EXPECT_TRUE(form->Chart.IsShipped(*ground));

    // The shipped style, its column and its bar are kept, with a word why.
    QTest::mouseClick(form->rztbDelete, Qt::LeftButton);
    clickCell(*form, 1, 1);
    EXPECT_EQ(Messages, QStringList(kept("ground.vaz")));
    Messages.clear();
    QTest::mouseClick(form->rbHorz, Qt::LeftButton);
    QTest::mouseClick(form->rztbDelete, Qt::LeftButton);
    clickCell(*form, 1, 1);
    EXPECT_EQ(Messages, QStringList(kept("Column")));
    Messages.clear();
    QTest::mouseClick(form->rbStyleBar, Qt::LeftButton);
    QTest::mouseClick(form->rztbDelete, Qt::LeftButton);
    EXPECT_EQ(Messages, QStringList(kept("Shipped")));
    Messages.clear();
    EXPECT_EQ(form->ComboBox->count(), 2);
    EXPECT_EQ(installed("Style"), shippedFiles);
    EXPECT_EQ(readFile(install + "/resources/Style/Shipped/Column/ground.vaz"), shippedBytes.first);

    // The vector chart lists the shipped vector style and writes the user's beside it.
    TVecList& objects = MainImageForm->VectorObjects();
    objects.push_back(vectest::line({ 20, 20 }, { 40, 30 }, view->CurrentBitmap->LayerKey));
    QTest::mouseClick(form->rzbitbtnVector, Qt::LeftButton);
    ASSERT_TRUE(form->VectorMode);
    ASSERT_EQ(form->ComboBox->currentText(), QStringLiteral("Shipped"));
    const TFileInfor* leaf = form->Chart.StyleAt(form->StyleBarIndex, 0, 0);
    ASSERT_NE(leaf, nullptr);
    EXPECT_EQ(leaf->Name, QStringLiteral("leaf.vst"));
    EXPECT_TRUE(form->Chart.IsShipped(*leaf));
    QTest::mouseClick(form->rbStyle, Qt::LeftButton);
    QTest::mouseClick(form->rztbInsert, Qt::LeftButton);
    answerName(QStringLiteral("twig"));
    clickCell(*form, 1, 1);
    answerDialogs(*MainForm);
    // (The line's colour is left out of the style, and the user is told.)
    EXPECT_TRUE(QFileInfo::exists(UserFolder + "/VStyle/Shipped/Column/twig.vst")) << Messages.join('\n').toStdString();
    EXPECT_EQ(installed("VStyle"), QStringList { "/resources/VStyle/Shipped/Column/leaf.vst" });
    EXPECT_EQ(readFile(install + "/resources/VStyle/Shipped/Column/leaf.vst"), shippedBytes.second);
    QTest::mouseClick(form->rztbExit, Qt::LeftButton);
    EXPECT_TRUE(toolClosed());
}

// Styles found by fuzzing whose curves store a width of NaN or -2^65 come
// in from the vector chart with the widths held within reach.
TEST_F(StyleChartEndToEndTest, StylesWithWidthsNoLineHasComeInWithTheWidthsHeld)
{
    newSmallDesign(24);
    view = MainImageForm->iMainImage;
    const QString column = VStyleFolder + "/Bar/Column";
    ASSERT_TRUE(QDir().mkpath(column));
    TVecList& objects = MainImageForm->VectorObjects();
    const std::function<bool(const TVecList&)> held = [&held](const TVecList& list) {
        for (const auto& object : list)
            if (!(std::abs(object->LineWidth) <= MaxVecCoordinate) || !held(object->Children))
                return false;
        return true;
    };
    for (const char* name : { "vst-linewidth-nan", "vst-linewidth-float-cast" }) {
        SCOPED_TRACE(name);
        writeFile(column + "/hostile.vst", readFile(dataFile(QStringLiteral("hostile/%1.bin").arg(name))));
        const size_t before = objects.size();
        TStyleForm* form = openTool();
        ASSERT_NE(form, nullptr);
        QTest::mouseClick(form->rzbitbtnVector, Qt::LeftButton);
        ASSERT_TRUE(form->VectorMode);
        ASSERT_NE(form->Chart.StyleAt(form->StyleBarIndex, 0, 0), nullptr);
        clickCell(*form, 1, 1, true);
        answerDialogs(*MainForm);
        ASSERT_TRUE(form->VectorObjectsFloat()) << Messages.join('\n').toStdString();
        QTest::keyClick(view, Qt::Key_Return);
        QApplication::processEvents();
        EXPECT_GT(objects.size(), before);
        EXPECT_TRUE(held(objects));
        QTest::mouseClick(form->rztbExit, Qt::LeftButton);
        ASSERT_TRUE(toolClosed());
        Messages.clear();
    }
}

} // namespace

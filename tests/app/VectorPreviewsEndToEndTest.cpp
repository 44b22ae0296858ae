// What the vector tool shows while the user works, as the view shows it: the
// rubber band of a line mirrored and drawn onto the mirror axis, the path of
// a text being typed along it, a turn of a path with its text previewed in
// the selection colour; and the text panel's choices, kept by each design
// and in "VectorText.ini".
#include "FrameInput.h"
#include "VectorCanvasInput.h"

#include "foundation/Configuration.h"
#include "foundation/MessageCode.h"
#include "platform/IniFile.h"
#include "vector/VecSettingsFiles.h"
#include "vector/WordList.h"
#include "vectortool/TextFontPanel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <algorithm>
#include <stdexcept>

namespace {

using namespace lumora::test;

const QColor Cyan(0, 255, 255);

class VectorPreviewsEndToEnd : public VectorCanvasTest {
protected:
    static QImage view() { return canvas()->grab().toImage(); }
    // The pointer moved over the canvas, the button held or not.
    static void moveTo(const QPoint& p, Qt::MouseButtons held = Qt::NoButton)
    {
        QMouseEvent move(QEvent::MouseMove, at(p), canvas()->mapToGlobal(at(p)), Qt::NoButton, held, Qt::NoModifier);
        QCoreApplication::sendEvent(canvas(), &move);
        QCoreApplication::processEvents();
    }
    // Pixels of colour c in the view within r pixels of document point p.
    static int countNear(const QImage& image, const QPoint& p, int r, const QColor& c)
    {
        const QPoint centre = at(p);
        int n = 0;
        for (int y = centre.y() - r; y <= centre.y() + r; ++y)
            for (int x = centre.x() - r; x <= centre.x() + r; ++x)
                n += image.valid(x, y) && image.pixelColor(x, y) == c;
        return n;
    }
    static int notPaperNear(const QImage& image, const QPoint& p, int r)
    {
        return (2 * r + 1) * (2 * r + 1) - countNear(image, p, r, Qt::white);
    }
    // A line from (90, 100) to (150, 130) as a curve path, "xyz" typed
    // along it, the text still being edited.
    TVectorForm& pathWithText()
    {
        TVectorForm& form = openVectorTool();
        press(form.sbCurve);
        click({ 90, 100 });
        click({ 150, 130 });
        key(Qt::Key_Return);
        EXPECT_EQ(objects().size(), 1u);
        press(form.sbCurveTextDraw);
        QTest::keyClicks(canvas(), QStringLiteral("xyz"));
        return form;
    }
    static TVecData& pathText()
    {
        for (const auto& o : objects())
            if (o->Kind == VecPathText)
                return *o;
        throw std::runtime_error("no text");
    }
    static void chooseItem(QComboBox* box, int item)
    {
        box->setFocus();
        while (box->currentIndex() != item) {
            const int before = box->currentIndex();
            QTest::keyClick(box, box->currentIndex() < item ? Qt::Key_Down : Qt::Key_Up);
            if (box->currentIndex() == before)
                break;
        }
        QCoreApplication::processEvents();
    }
    // While it lives, a question is answered No (ending a mirror edit puts
    // the design back as it was).
    struct AnsweringNo {
        TMessageDialogHandler previous
            = SetMessageDialogHandler([](const TMessageRequest&) { return int(mrNo); });
        ~AnsweringNo() { SetMessageDialogHandler(previous); }
    };
    // A rectangle from (20, 20) to (60, 60) drawn and selected in Object
    // Edit.
    static void selectARectangle(TVectorForm& form)
    {
        press(form.sbRect);
        drag({ 20, 20 }, { 60, 60 });
        press(form.sbObjectEdit);
        click({ 40, 20 });
    }
    // The view's mirror button clicked.
    static void clickMirrorButton()
    {
        QTest::mouseClick(MainImageForm->sbVertical, Qt::LeftButton);
        QCoreApplication::processEvents();
    }
    // Mirror editing started and its axis put at x = 140.
    static void mirrorAboutX140(TVectorForm& form)
    {
        clickMirrorButton();
        ASSERT_TRUE(form.MirrorEditing());
        click({ 140, 100 });
        ASSERT_EQ(MainImageForm->MirrorAxisX, 140);
    }
    static std::vector<QPointF> anchorsOf(const TVecData& path)
    {
        std::vector<QPointF> anchors;
        for (size_t i = 0; i < path.Points.size(); i += 3)
            anchors.push_back(path.Points[i]);
        return anchors;
    }
    // The design chosen from the Window menu's list of open designs.
    static void activate(TMainImageForm* design)
    {
        QMenu* menu = MainForm->WindowItem;
        ASSERT_TRUE(openMenu(*MainForm, menu));
        const int number = int(MainForm->ClientArea->subWindowList(QMdiArea::CreationOrder).indexOf(subWindowOf(design))) + 1;
        QAction* entry = nullptr;
        for (QAction* item : menu->actions())
            if (item->text().startsWith(QStringLiteral("&%1 ").arg(number)))
                entry = item;
        ASSERT_NE(entry, nullptr);
        ASSERT_TRUE(lumora::test::clickItem(menu, entry));
        closeMenus();
        QCoreApplication::processEvents();
        ASSERT_EQ(MainImageForm, design);
    }
};

// Mirror editing about x = 140: the line's start clicked 3 pixels off the
// axis lands on it; the rubber band to the pointer shows its mirror image,
// and a pointer within 5 pixels of the axis draws the band onto it.
TEST_F(VectorPreviewsEndToEnd, RubberBandIsMirroredAndSnappedToTheAxis)
{
    TVectorForm& form = openVectorTool();
    selectARectangle(form);
    const AnsweringNo answering;
    ASSERT_NO_FATAL_FAILURE(mirrorAboutX140(form));

    press(form.sbLine);
    click({ 143, 60 });
    moveTo({ 110, 90 });
    QImage shown = view();
    EXPECT_GT(notPaperNear(shown, { 125, 75 }, 1), 0) << "the band";
    EXPECT_GT(notPaperNear(shown, { 155, 75 }, 1), 0) << "its mirror image";
    EXPECT_EQ(notPaperNear(shown, { 143, 59 }, 0), 0) << "the band starts on the axis, not 3 pixels off it";

    click({ 110, 90 });
    moveTo({ 143, 130 });
    shown = view();
    EXPECT_GT(notPaperNear(shown, { 140, 129 }, 0), 0) << "the pointer drawn onto the axis";
    EXPECT_EQ(notPaperNear(shown, { 143, 130 }, 0), 0);
    click({ 143, 130 });
    key(Qt::Key_Return);
    ASSERT_FALSE(objects().empty());
    const std::vector<QPointF> anchors = anchorsOf(*objects().back());
    EXPECT_NE(std::find(anchors.begin(), anchors.end(), QPointF(140, 130)), anchors.end())
        << "the click near the axis placed its point on it";
    // The edit ended with No: the design as it was.
    clickMirrorButton();
    EXPECT_FALSE(form.MirrorEditing());
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
}

// Mirror editing about x = 140: J with the pointer within 5 pixels of the
// axis puts the next point on it, even when the pointer has moved further
// off by the click; the band shows it there at once. J further off does
// nothing, and the point after the snapped one goes where it is clicked.
TEST_F(VectorPreviewsEndToEnd, JPutsTheNextPointOnTheMirrorAxis)
{
    TVectorForm& form = openVectorTool();
    selectARectangle(form);
    const AnsweringNo answering;
    ASSERT_NO_FATAL_FAILURE(mirrorAboutX140(form));

    press(form.sbLine);
    click({ 100, 60 });
    // 8 pixels off the axis: J does nothing.
    moveTo({ 148, 70 });
    key(Qt::Key_J);
    click({ 148, 70 });
    // 3 pixels off: the next point lands on the axis.
    moveTo({ 143, 90 });
    key(Qt::Key_J);
    moveTo({ 149, 100 });
    const QImage shown = view();
    EXPECT_GT(notPaperNear(shown, { 140, 99 }, 0), 0) << "the band ends on the axis";
    EXPECT_EQ(notPaperNear(shown, { 149, 100 }, 1), 0) << "not at the pointer";
    click({ 149, 100 });
    click({ 150, 120 });
    key(Qt::Key_Return);
    ASSERT_FALSE(objects().empty());
    EXPECT_EQ(anchorsOf(*objects().back()), (std::vector<QPointF> { { 100, 60 }, { 148, 70 }, { 140, 100 }, { 150, 120 } }));
    clickMirrorButton();
    EXPECT_FALSE(form.MirrorEditing());
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
}

// While a text is typed along a path, the path's outline and its anchors are
// shown in the selection colour; they go when the edit ends.
TEST_F(VectorPreviewsEndToEnd, ThePathOfATextBeingEditedIsOutlined)
{
    ASSERT_NO_FATAL_FAILURE(pathWithText());
    ASSERT_EQ(pathText().Words->CharCount(), 3);
    EXPECT_GT(countNear(view(), { 150, 130 }, 4, Cyan), 0) << "the last anchor's handle";
    EXPECT_GT(countNear(view(), { 140, 125 }, 1, Cyan), 0) << "the outline where no glyph is";
    key(Qt::Key_Escape);
    EXPECT_EQ(countNear(view(), { 150, 130 }, 4, Cyan), 0);
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
}

// A drag about the selected path turns its outline in the selection colour
// and its text with it before the release; the release turns the path and
// lays the text out along it.
TEST_F(VectorPreviewsEndToEnd, TurnPreviewTurnsThePathAndItsText)
{
    TVectorForm& form = pathWithText();
    key(Qt::Key_Escape);
    TVecData& text = pathText();
    press(form.sbObjectEdit);
    click({ 140, 125 });
    ASSERT_TRUE(text.Words->Path->Selected);
    EXPECT_GT(countNear(view(), { 150, 130 }, 4, Cyan), 0) << "the selection's handles";
    press(form.sbRotation);
    ASSERT_TRUE(form.RotationPanel->isVisible());

    // From the frame's bottom-right corner a quarter turn counter-clockwise
    // about its centre, shown while the button is down: a point c + (x, y)
    // goes to c + (y, -x).
    const TileRect b = text.Words->Path->Bounds;
    const QPoint corner(b.right, b.bottom), centre((b.left + b.right) / 2, (b.top + b.bottom) / 2);
    const auto turned = [&](const QPointF& p) {
        return QPointF(centre.x() + (p.y() - centre.y()), centre.y() - (p.x() - centre.x()));
    };
    const QPoint toward = turned(corner).toPoint();
    const GlyphRecord& first = *text.Words->GetChar(0);
    const QPointF tangent(first.TangentX, first.TangentY), foot(first.PathX, first.PathY);
    const QPointF start = text.Words->Path->Points.front();
    QTest::mousePress(canvas(), Qt::LeftButton, Qt::NoModifier, at(corner));
    moveTo(toward, Qt::LeftButton);
    ASSERT_EQ(MainImageForm->VectorState.RotatePreviewOn, 1);
    const QPoint along = turned(QPointF(140, 125)).toPoint();
    EXPECT_GT(countNear(view(), along, 2, Cyan), 0) << "the outline turned";
    EXPECT_NEAR(first.TangentX, tangent.y(), 1e-3) << "the glyphs turned with it";
    EXPECT_NEAR(first.TangentY, -tangent.x(), 1e-3);
    EXPECT_NEAR(first.PathX, turned(foot).x(), 2);
    EXPECT_NEAR(first.PathY, turned(foot).y(), 2);

    QTest::mouseRelease(canvas(), Qt::LeftButton, Qt::NoModifier, at(toward));
    QCoreApplication::processEvents();
    EXPECT_EQ(MainImageForm->VectorState.RotatePreviewOn, 0);
    EXPECT_NEAR(text.Words->Path->Points.front().x(), turned(start).x(), 1.5);
    EXPECT_NEAR(text.Words->Path->Points.front().y(), turned(start).y(), 1.5);
    EXPECT_NEAR(text.Words->GetChar(0)->TangentX, tangent.y(), 1e-3) << "laid out along the turned path";
    EXPECT_GT(countNear(view(), along, 2, Cyan), 0) << "the turned path stays selected";
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
}

// Each design keeps the text panel's choices as the vector tool left them
// on it (the tool closes when another design becomes active); opened on a
// design again, the tool shows that design's.
TEST_F(VectorPreviewsEndToEnd, TextPanelFollowsTheActiveDesign)
{
    startFrame();
    newSmallDesign(24);
    TMainImageForm* first = MainImageForm;
    newSmallDesign(24);
    TMainImageForm* second = MainImageForm;
    ASSERT_NE(second, first);
    const auto openTool = [] {
        press(MainMenuForm->Button(TToolTag::sbVector));
        EXPECT_NE(VectorForm, nullptr);
        return VectorForm ? VectorForm->NewTextPanel : nullptr;
    };
    const auto choose = [](TTextFontPanel* panel, int size, int heightGap) {
        press(VectorForm->ToolButtons.at(7));
        chooseItem(panel->FontSizeComboBox, size);
        chooseItem(panel->HeightGapComboBox, heightGap);
    };
    TTextFontPanel* panel = openTool();
    ASSERT_NE(panel, nullptr);
    choose(panel, 4, 3);
    ASSERT_EQ(panel->FontSizeComboBox->currentText(), QStringLiteral("9 pt"));

    activate(first);
    ASSERT_NE(panel = openTool(), nullptr);
    EXPECT_EQ(panel->FontSizeComboBox->currentIndex(), 7) << "nothing kept by this design yet";
    choose(panel, 9, 9);
    ASSERT_EQ(panel->FontSizeComboBox->currentText(), QStringLiteral("18 pt"));

    activate(second);
    ASSERT_NE(panel = openTool(), nullptr);
    EXPECT_EQ(panel->FontSizeComboBox->currentIndex(), 4);
    EXPECT_EQ(panel->HeightGapComboBox->currentIndex(), 3);
    EXPECT_EQ(panel->Font.Size, 9);
    activate(first);
    ASSERT_NE(panel = openTool(), nullptr);
    EXPECT_EQ(panel->FontSizeComboBox->currentIndex(), 9);
    EXPECT_EQ(panel->HeightGapComboBox->currentIndex(), 9);
    EXPECT_EQ(panel->Font.Size, 18);
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
}

// "VectorText.ini" is written when another tool is picked and read when the
// Text Edit tool is chosen, also after the vector tool was closed; items a
// hand-edited file names that the boxes lack give the default items.
TEST_F(VectorPreviewsEndToEnd, TextSettingsFileIsWrittenAndRead)
{
    TVectorForm* form = &openVectorTool();
    const QString file = UserDezudezFile(VectorTextIni);
    QFile::remove(file);
    QAbstractButton* textTool = form->ToolButtons.at(7);
    press(textTool);
    chooseItem(form->NewTextPanel->FontSizeComboBox, 9);
    chooseItem(form->NewTextPanel->FontStyleBox, 2);
    chooseItem(form->NewTextPanel->WidthGapComboBox, 8);
    press(form->sbLine);
    ASSERT_TRUE(QFile::exists(file));
    {
        const platform::TIniFile ini(file);
        EXPECT_EQ(ini.ReadInteger(QStringLiteral("Text"), QStringLiteral("FontSizeComboBox"), -1), 9);
        EXPECT_EQ(ini.ReadInteger(QStringLiteral("Text"), QStringLiteral("FontStyleBox"), -1), 2);
        EXPECT_EQ(ini.ReadInteger(QStringLiteral("Text"), QStringLiteral("WidthGapComboBox"), -1), 8);
    }

    // Closed, the file given 24 pt (as another run of the program would
    // leave it), opened again: the Text Edit tool reads the file.
    press(MainMenuForm->Button(TToolTag::sbVector));
    ASSERT_NE(MainMenuForm->ActiveToolId, tiVector);
    {
        platform::TIniFile ini(file);
        ini.WriteInteger(QStringLiteral("Text"), QStringLiteral("FontSizeComboBox"), 11);
        ASSERT_TRUE(ini.UpdateFile());
    }
    press(MainMenuForm->Button(TToolTag::sbVector));
    ASSERT_NE(VectorForm, nullptr);
    form = VectorForm;
    EXPECT_EQ(form->NewTextPanel->FontSizeComboBox->currentIndex(), 9) << "as the design left it";
    press(form->ToolButtons.at(7));
    EXPECT_EQ(form->NewTextPanel->FontSizeComboBox->currentIndex(), 11);
    EXPECT_EQ(form->NewTextPanel->Font.Size, 24);
    EXPECT_EQ(form->NewTextPanel->FontStyleBox->currentIndex(), 2);
    EXPECT_EQ(form->NewTextPanel->WidthGapComboBox->currentIndex(), 8);
    EXPECT_TRUE(form->NewTextPanel->Font.Bold);

    // A file edited by hand: items the boxes lack give the default items.
    press(form->sbLine);
    QFile hostile(file);
    ASSERT_TRUE(hostile.open(QIODevice::WriteOnly | QIODevice::Truncate));
    hostile.write("[Text]\nFontNameBox=\nFontSizeComboBox=99\nFontStyleBox=-4\nWidthGapComboBox=1\n"
                  "HeightGapComboBox=0\ncbTextAntialiasing=1\n");
    hostile.close();
    press(form->ToolButtons.at(7));
    EXPECT_EQ(form->NewTextPanel->FontSizeComboBox->currentIndex(), 7);
    EXPECT_EQ(form->NewTextPanel->FontStyleBox->currentIndex(), 0);
    EXPECT_EQ(form->NewTextPanel->WidthGapComboBox->currentIndex(), 6);
    EXPECT_EQ(form->NewTextPanel->HeightGapComboBox->currentIndex(), 6);
    EXPECT_TRUE(form->NewTextPanel->cbTextAntialiasing->isChecked());
    EXPECT_EQ(form->NewTextPanel->Font.Size, 12);
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
}

} // namespace

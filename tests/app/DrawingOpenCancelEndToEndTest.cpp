// A drawing file asks for its canvas before it opens. Given up there, it
// opens nothing, and the design the user was on goes on showing every edit:
// read from File > File Manager or dropped on the frame.
#include "DesignFrame.h"
#include "FrameInput.h"

#include "colour/Palette.h"
#include "foundation/Dialog_F.h"
#include "viewer/Layer_f.h"

#include <QFile>
#include <QTimer>
#include <functional>

namespace {

using namespace lumora::test;

class DrawingOpenCancelEndToEndTest : public DesignFrameTest {
protected:
    // The layer window's New button, its name dialog confirmed.
    static void newLayer()
    {
        QTimer::singleShot(0, [] {
            auto* dialog = qobject_cast<TDialogForm*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            dialog->accept();
        });
        QTest::mouseClick(LayerForm->sbNew, Qt::LeftButton);
    }

    // File > File Manager, the drawing double-clicked; its canvas dialog
    // cancelled.
    static void readGivingUp(const QString& folder, const QString& name)
    {
        MainForm->ExecModal = [folder, name](QDialog& dialog) {
            if (qobject_cast<TNewCanvasForm*>(&dialog))
                return int(QDialog::Rejected);
            return fmtest::runShown(dialog, [&](TFileManagerForm& form) {
                const QString mask = QStringLiteral("*.") + QFileInfo(name).suffix();
                fmtest::choose(form, folder, form.FilterComboBox->findText(mask, Qt::MatchContains));
                fmtest::doubleClick(form, name);
                if (form.isVisible())
                    QTest::keyClick(&form, Qt::Key_Escape);
            });
        };
        MainForm->FManagerItem->trigger();
        QApplication::processEvents();
    }
};

TEST_F(DrawingOpenCancelEndToEndTest, GivingUpTheCanvasOfADrawingLeavesTheDesignShowingEdits)
{
    startFrame();
    newSmallDesign(24);
    ASSERT_NE(MainImageForm, nullptr);
    TMainImageForm* design = MainImageForm;
    if (!LayerForm->isVisible())
        ASSERT_TRUE(clickMenuItem(*MainForm, frameMenu(*MainForm, "ViewItem"), frameItem(*MainForm, "VLayerItem")));
    newLayer();
    ASSERT_EQ(design->iMainImage->LayerCount(), 2);

    const QString drawing = home + "/drawing.dxf";
    QFile file(drawing);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("  0\nSECTION\n  2\nENTITIES\n  0\nENDSEC\n  0\nEOF\n");
    file.close();

    struct Road {
        const char* name;
        std::function<void()> giveUp;
    };
    const Road roads[] = {
        { "file manager", [&] { readGivingUp(home, QStringLiteral("drawing.dxf")); } },
        { "drop", [&] {
             MainForm->ExecModal = [](QDialog&) { return int(QDialog::Rejected); };
             dropOnFrame(*MainForm, drawing);
         } },
    };
    int row = 20;
    for (const Road& road : roads) {
        SCOPED_TRACE(road.name);
        road.giveUp();
        answerDialogs(*MainForm);
        ASSERT_EQ(MainForm->MDIChildCount(), 1);
        ASSERT_EQ(MainImageForm, design);

        // A stroke after it is on the screen, over both layers.
        const int entry = 9 + row / 20;
        pickColour(entry);
        const uint32_t colour = design->Palette->GetColorRef(entry);
        const QColor ink(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF);
        stroke(QPoint(40, row), QPoint(160, row));
        QApplication::processEvents();
        VQLayerImage& view = *design->iMainImage;
        const QImage shown = view.grab().toImage();
        EXPECT_EQ(shown.pixelColor(view.BitmapToCanvasX(100), view.BitmapToCanvasY(row)), ink);
        row += 40;
    }
}

} // namespace

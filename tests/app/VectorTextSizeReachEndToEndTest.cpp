// A font size chosen for the letters of a text that runs near the reader's
// reach: a size the row still fits in is taken, up to the size the row was
// typed at; one that would carry the row past the reach is refused with its
// message and changes nothing. The design saves and reopens with the text.
#include "FrameInput.h"
#include "VectorCanvasInput.h"

#include "foundation/MessageCode.h"
#include "vector/WordList.h"
#include "vector/VecReach.h"
#include "vectortool/TextFontPanel.h"
#include "vectortool/VecDraw.h"

#include <QDir>

namespace {

using namespace lumora::test;

class VectorTextSizeReachEndToEnd : public VectorCanvasTest {
protected:
    static std::vector<int32_t> sizes(const TVecData& text)
    {
        std::vector<int32_t> all;
        for (int i = 0; i < text.Words->CharCount(); ++i)
            all.push_back(text.Words->GetChar(i)->GlyphFont.lfHeight);
        return all;
    }
};

TEST_F(VectorTextSizeReachEndToEnd, SizesUpToTheReachAreTakenAndBeyondRefusedAndTheTextReopens)
{
    TVectorForm& form = openVectorTool();
    press(form.ToolButtons.at(7));
    TTextFontPanel& panel = *form.NewTextPanel;
    const QString refused = GetMessageText(WarnBeyondVectorReach);

    // A row typed at the largest size until the reach refuses more.
    typeInto(panel.FontSizeComboBox, QStringLiteral("16384"));
    click({ 30, 100 });
    QTest::keyClicks(canvas(), QString(30, QLatin1Char('W')));
    ASSERT_EQ(objects().size(), 1u);
    const TVecData& text = *objects()[0];
    const int typed = text.Words->CharCount();
    ASSERT_GT(typed, 1);
    ASSERT_LT(typed, 30);
    const TileRect widest = text.Bounds;

    // Half the size, then the size it was typed at: both fit.
    Messages.clear();
    key(Qt::Key_Home, Qt::ShiftModifier);
    ASSERT_TRUE(VecDraw->Text.HasTextSelection);
    typeInto(panel.FontSizeComboBox, QStringLiteral("8192"));
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
    EXPECT_EQ(sizes(text), std::vector<int32_t>(size_t(typed), 8192));
    EXPECT_LT(text.Bounds.right, widest.right);
    typeInto(panel.FontSizeComboBox, QStringLiteral("16384"));
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
    EXPECT_EQ(sizes(text), std::vector<int32_t>(size_t(typed), 16384));
    EXPECT_EQ(text.Bounds, widest);

    // Back at half the size, the row typed on to the reach: now the largest
    // size would carry it past, and is refused.
    typeInto(panel.FontSizeComboBox, QStringLiteral("8192"));
    key(Qt::Key_End);
    ASSERT_FALSE(VecDraw->Text.HasTextSelection);
    QTest::keyClicks(canvas(), QString(30, QLatin1Char('W')));
    const int longer = text.Words->CharCount();
    ASSERT_GT(longer, typed);
    ASSERT_LT(longer, typed + 30);
    const TileRect nearReach = text.Bounds;
    EXPECT_TRUE(ObjectInVecReach(text));
    Messages.clear();
    key(Qt::Key_Home, Qt::ShiftModifier);
    typeInto(panel.FontSizeComboBox, QStringLiteral("16384"));
    EXPECT_EQ(Messages, QStringList { refused });
    EXPECT_EQ(sizes(text), std::vector<int32_t>(size_t(longer), 8192));
    EXPECT_EQ(text.Bounds, nearReach);
    EXPECT_TRUE(ListInVecReach(objects()));

    key(Qt::Key_Escape);
    press(form.sbObjectEdit);
    Messages.clear();
    const QString folder = scratch.file("sizes");
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_EQ(savedAndReopened(folder + "/sizes.tfc"), 1u);
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
    EXPECT_EQ(sizes(*objects()[0]), std::vector<int32_t>(size_t(longer), 8192));
    EXPECT_EQ(objects()[0]->Bounds, nearReach);
}

} // namespace

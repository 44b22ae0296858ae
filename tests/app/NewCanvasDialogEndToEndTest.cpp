// File > New as a user meets it: a size the memory cannot hold is refused
// with one message and leaves no design tab behind; the dialog opens in the
// unit chosen last; a paper taken over as a size of the user's own keeps its
// figures, and the design gets them.
#include "FrameInput.h"
#include "FreshAccount.h"
#include "LayoutChecks.h"
#include "ProgressWatch.h"

#include "foundation/Tnumedit.h"
#include "imaging/UnionBitmap.h"
#include "viewer/MainImage.h"
#include "viewer/NewCanvas.h"
#include "views/VQLayerImage.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QRadioButton>
#include <QTabBar>
#include <QtTest/QTest>

#include <functional>

namespace {

using namespace lumora::test;

class NewCanvasDialogEndToEndTest : public FreshAccountTest {
protected:
    void SetUp() override
    {
        FreshAccountTest::SetUp();
        frame = StartFrame(QString());
        ASSERT_NE(frame, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(frame));
    }

    // File > New (256 colours) by its menu item; the dialog is worked by
    // `work`, which answers it.
    void fileNew(const std::function<int(TNewCanvasForm&)>& work)
    {
        frame->ExecModal = [work](QDialog& dialog) {
            auto* form = qobject_cast<TNewCanvasForm*>(&dialog);
            return form ? work(*form) : int(QDialog::Rejected);
        };
        ASSERT_TRUE(clickMenuItem(*frame, frameMenu(*frame, "FileItem"), frameItem(*frame, "FNewCanvas256Item")));
        frame->ExecModal = [](QDialog&) { return int(QDialog::Rejected); };
    }

    static void clickRadio(QAbstractButton* button)
    {
        QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, QPoint(7, button->height() / 2));
    }

    static void type(TNumEdit* edit, const QString& text)
    {
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, text);
    }

    static int accepted(TNewCanvasForm& form)
    {
        QTest::mouseClick(form.BtnOK, Qt::LeftButton);
        return form.result();
    }

    TMainForm* frame = nullptr;
};

TEST_F(NewCanvasDialogEndToEndTest, ASizeTheMemoryCannotHoldShowsOneMessageAndNoTab)
{
    int tabsDuringMessage = -1;
    SetMessageDialogHandler([&](const TMessageRequest& request) {
        Messages << request.Text;
        tabsDuringMessage = frame->rztabctrlCanvas->count();
        return mrOk;
    });
    fileNew([](TNewCanvasForm& form) {
        clickRadio(form.rgUnitItems->button(2));
        form.cbSizeType->setFocus();
        QTest::keyClick(form.cbSizeType, Qt::Key_End);
        type(form.edWidth, QStringLiteral("2000000"));
        type(form.edHeight, QStringLiteral("2000000"));
        return accepted(form);
    });
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    ASSERT_EQ(Messages.size(), 1) << Messages.join('\n').toStdString();
    EXPECT_TRUE(Messages[0].contains(GetMessageText(ErrNoMemory))) << Messages[0].toStdString();
    EXPECT_EQ(tabsDuringMessage, 0);
    EXPECT_EQ(frame->rztabctrlCanvas->count(), 0);
    EXPECT_EQ(frame->MDIChildCount(), 0);
}

TEST_F(NewCanvasDialogEndToEndTest, TheDialogKeepsItsUnitAndAPaperItsFigures)
{
    fileNew([](TNewCanvasForm& form) {
        clickRadio(form.rgUnitItems->button(2));
        return int(QDialog::Rejected);
    });
    ASSERT_EQ(frame->MDIChildCount(), 0);

    QString width, listed;
    fileNew([&](TNewCanvasForm& form) {
        EXPECT_TRUE(form.rgUnitItems->button(2)->isChecked()) << "the dialog opens in dots again";
        listed = form.cbSizeType->itemText(0);
        // A4 taken over as a size of the user's own, then looked at in
        // centimetres and in dots again.
        form.cbSizeType->setFocus();
        QTest::keyClick(form.cbSizeType, Qt::Key_End);
        clickRadio(form.rgUnitItems->button(0));
        EXPECT_EQ(form.edWidth->text(), QStringLiteral("19.796"));
        clickRadio(form.rgUnitItems->button(2));
        width = form.edWidth->text();
        return accepted(form);
    });
    EXPECT_EQ(listed, QStringLiteral("A4 Size (1247 Dot * 1760 Dot)"));
    EXPECT_EQ(width, QStringLiteral("1247"));
    ASSERT_NE(MainImageForm, nullptr);
    EXPECT_EQ(MainImageForm->iMainImage->CurrentBitmap->Width, 1247);
    EXPECT_EQ(MainImageForm->iMainImage->CurrentBitmap->Height, 1760);
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
}

// The size list's texts come after the dialog is made and change with the
// unit: the dialog grows to them, the list's arrow stays inside its edge.
TEST_F(NewCanvasDialogEndToEndTest, TheDialogFitsItsSizeListInEveryUnit)
{
    QStringList faults;
    fileNew([&](TNewCanvasForm& form) {
        form.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&form));
        for (int unit : { 0, 1, 2 }) {
            clickRadio(form.rgUnitItems->button(unit));
            QCoreApplication::processEvents();
            faults << LayoutFaults(&form, QStringLiteral("NewCanvasForm"), frame);
            const QRect list(form.cbSizeType->mapTo(&form, QPoint(0, 0)), form.cbSizeType->size());
            EXPECT_TRUE(form.rect().contains(list)) << unit;
        }
        form.hide();
        return int(QDialog::Rejected);
    });
    EXPECT_TRUE(faults.isEmpty()) << faults.join('\n').toStdString();
}

// A large canvas takes a while: the status bar's progress runs meanwhile and
// is gone when the design shows.
TEST_F(NewCanvasDialogEndToEndTest, ALargeCanvasShowsProgressWhileItIsMade)
{
    lumora::test::ProgressWatch watch(frame->StatusBar);
    fileNew([](TNewCanvasForm& form) {
        clickRadio(form.rgUnitItems->button(2));
        form.cbSizeType->setFocus();
        QTest::keyClick(form.cbSizeType, Qt::Key_End);
        type(form.edWidth, QStringLiteral("3000"));
        type(form.edHeight, QStringLiteral("2000"));
        return accepted(form);
    });
    ASSERT_NE(MainImageForm, nullptr);
    ASSERT_EQ(MainImageForm->iMainImage->CurrentBitmap->Width, 3000);
    EXPECT_GT(watch.PaintsWithBlocks, 3);
    EXPECT_FALSE(watch.BlocksShown());
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
}

// The tab's caption fits beside its close button, also in a larger font
// than the test's own: a name that does not fit is cut at its end with
// "...", never clipped at both sides.
TEST_F(NewCanvasDialogEndToEndTest, CanvasTabsShowTheirNamesWholeOrCutAtTheEnd)
{
    QTabBar* tabs = frame->rztabctrlCanvas;
    const QFont font = tabs->font();
    for (int points : { font.pointSize(), font.pointSize() + 2, font.pointSize() + 4 }) {
        SCOPED_TRACE(points);
        QFont larger = font;
        larger.setPointSize(points);
        tabs->setFont(larger);
        fileNew([](TNewCanvasForm& form) { return accepted(form); });
        ASSERT_NE(MainImageForm, nullptr);
        const int last = tabs->count() - 1;
        ASSERT_GE(last, 0);
        const QString name = tabs->tabToolTip(last), caption = tabs->tabText(last);
        EXPECT_TRUE(name.startsWith(QLatin1String("Noname"))) << name.toStdString();
        EXPECT_TRUE(caption == name || (caption.endsWith(QLatin1String("...")) && name.startsWith(caption.chopped(3))))
            << caption.toStdString();
        // The earlier tabs keep the captions made for the earlier font.
        const QStringList faults = lumora::test::TabCaptionFaults(*tabs, QStringLiteral("canvas tabs"))
                                       .filter(QStringLiteral("tab %1 (").arg(caption));
        EXPECT_TRUE(faults.isEmpty()) << faults.join(u'\n').toStdString();
    }
    tabs->setFont(font);
}

} // namespace

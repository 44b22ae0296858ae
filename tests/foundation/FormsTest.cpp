/*
 * Checks the start-up picture, the about box, the saving notice, the dialog for an uncaught
 * exception, and helpers for editor focus, font records and printers. The tests of the Forms
 * fixture run against a scratch install folder holding a small English text table, while the
 * others need no folders. Forms take their texts from string tables shared by the whole program,
 * so a test loads these before it builds a form and clears them afterwards. Dialogs are caught by
 * a replaced handler instead of being shown.
 */
#include "FoundationFixture.h"
#include "foundation/AboutBox.h"
#include "foundation/AutoSaveForm.h"
#include "foundation/Configuration.h"
#include "foundation/EditorHelpers.h"
#include "foundation/LogFont.h"
#include "foundation/LumoraApplication.h"
#include "foundation/MessageCode.h"
#include "foundation/Splash.h"
#include "foundation/StringTable.h"

#include <QComboBox>
#include <QFileSystemModel>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTreeView>
#include <QPrinterInfo>
#include <cstring>

namespace {

// The table holds just the two items the tests look for, 58 under Message and 7 under Common, each
// below the Length of its section.
struct Forms : FoundationFixture {
    void SetUp() override
    {
        // The base step comes first because it points LUMORA_HOME at the scratch folder, where the
        // table is then written.
        FoundationFixture::SetUp();
        writeText(resources() + "/Bin/English.duv",
            "[Message]\nLength=60\n58=Saving...\n[Common]\nLength=10\n7=Fine\n");
    }
};

} // namespace

TEST_F(Forms, SplashRunsStartUpAndTakesThePictureSize)
{
    QImage picture(40, 30, QImage::Format_RGB32);
    picture.fill(Qt::red);
    QDir().mkpath(resources() + "/Bin/Dezudez");
    // The picture must be on disk before the form is built, because the constructor reads it.
    ASSERT_TRUE(picture.save(resources() + "/Bin/Dezudez/splash.bmp"));
    // Building the form is the only step taken here. BinFolder comes out inside this test's
    // scratch folder, so the constructor must have run the path set-up.
    Tsplash form;
    EXPECT_EQ(ProgramVersion, "11.0");
    EXPECT_EQ(BinFolder, resources() + "/Bin");
    EXPECT_EQ(form.size(), QSize(40, 30));
    EXPECT_FALSE(form.imgSplash->pixmap().isNull());
}

TEST_F(Forms, SplashWithoutPictureKeepsItsDesignedSize)
{
    // The fixture writes no splash.bmp, so the form finds no picture to take its size from.
    Tsplash form;
    EXPECT_EQ(form.size(), QSize(518, 412));
    EXPECT_TRUE(form.imgSplash->pixmap().isNull());
}

TEST_F(Forms, AboutBoxAndSavingNotice)
{
    // The order matters: the paths give BinFolder and the settings come before LanguageName is
    // used, and LoadStrings needs both to find the table.
    InitProgramPaths();
    LoadConfiguration();
    CommonStrings.LoadStrings(BinFolder, LanguageName, "Common");
    MessageStrings.LoadStrings(BinFolder, LanguageName, "Message");
    TAboutBox about(nullptr);
    EXPECT_EQ(about.windowTitle(), "About ");
    EXPECT_EQ(about.size(), QSize(320, 203));
    EXPECT_EQ(about.findChild<QLabel*>("lbSystem")->text(), "Lumora Design CAD System 11.0");
    EXPECT_EQ(about.findChild<QLabel*>("lbType")->text(), "Dezudez Design");
    // "Fine" is item 7 of the Common section written in SetUp, so the button's text comes from the
    // table.
    EXPECT_EQ(about.findChild<QPushButton*>("OKButton")->text(), "Fine");
    EXPECT_EQ(about.findChild<QPushButton*>("OKButton")->pos(), QPoint(114, 131));

    TAutoSaveForm notice;
    EXPECT_EQ(notice.findChild<QLabel*>("Label1")->text(), "Saving...");
    EXPECT_TRUE(notice.findChild<QLabel*>("Label1")->font().bold());
    EXPECT_EQ(notice.size(), QSize(356, 75));
    // The tables outlive the test, so they are emptied to keep these texts out of later ones.
    CommonStrings.Clear();
    MessageStrings.Clear();
}

TEST(ApplicationExceptions, ShownAsAnErrorWithTheTitle)
{
    std::vector<TMessageRequest> shown;
    const auto previous = SetMessageDialogHandler([&](const TMessageRequest& r) {
        shown.push_back(r);
        return mrOk;
    });
    // The exception is handed over as a pointer, so nothing has to be thrown through the event
    // loop.
    LumoraApplication::ShowException(std::make_exception_ptr(std::runtime_error("boom")));
    // The handler refers to the local list, so it is taken out before that list goes away.
    SetMessageDialogHandler(previous);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].Kind, mtError);
    EXPECT_EQ(shown[0].Caption, ApplicationTitle);
    EXPECT_EQ(shown[0].Text, "boom");
    EXPECT_EQ(shown[0].Buttons, mbOK);
}

TEST(EditorHelpers, WhichControlsTakeTypedText)
{
    QLineEdit edit;
    QLineEdit readOnly;
    readOnly.setReadOnly(true);
    QComboBox list;
    QComboBox editable;
    editable.setEditable(true);
    QTableWidget grid;
    QTableWidget fixedGrid;
    fixedGrid.setEditTriggers(QAbstractItemView::NoEditTriggers);
    QTreeView folders;
    folders.setEditTriggers(QAbstractItemView::NoEditTriggers);
    QFileSystemModel model;
    // The file system model is what makes this tree count as an editor, although its edit triggers
    // are off. otherTree has no such model and does not count.
    folders.setModel(&model);
    QPushButton button;
    // Default triggers would allow editing, yet a list widget does not count; the triggers decide
    // for the table grids.
    QListWidget files;  // Qt's default edit triggers
    QTreeView otherTree;
    QSpinBox number;
    QDoubleSpinBox readOnlyNumber;
    readOnlyNumber.setReadOnly(true);
    struct Case {
        const char* name;
        QWidget* control;
        bool editor;
    };
    const Case cases[] = { { "edit", &edit, true }, { "read-only edit", &readOnly, false },
        { "drop-down list", &list, false }, { "editable combo", &editable, true }, { "editing grid", &grid, true },
        { "fixed grid", &fixedGrid, false }, { "folder tree", &folders, true }, { "button", &button, false },
        { "file list", &files, false }, { "tree of another model", &otherTree, false },
        { "number box", &number, true }, { "read-only number box", &readOnlyNumber, false },
        { "none", nullptr, false } };
    for (const Case& c : cases)
        EXPECT_EQ(IsEditorFocused(c.control), c.editor) << c.name;

    edit.setText("hello");
    EXPECT_TRUE(SelectAllInEditor(&edit));
    EXPECT_EQ(edit.selectedText(), "hello");
    readOnly.setText("fixed");
    // A refused control returns false and its selection stays as it was.
    EXPECT_FALSE(SelectAllInEditor(&readOnly));
    EXPECT_FALSE(readOnly.hasSelectedText());
    editable.setEditText("combo");
    EXPECT_TRUE(SelectAllInEditor(&editable));
    EXPECT_EQ(editable.lineEdit()->selectedText(), "combo");
    EXPECT_FALSE(SelectAllInEditor(&list));
}

TEST(LogFont, WidensTheFaceNameAndCopiesTheFigures)
{
    LOGFONTA in;
    in.lfHeight = -13;
    in.lfWeight = 700;
    in.lfItalic = 1;
    in.lfCharSet = 129;
    in.lfPitchAndFamily = 34;
    // Five bytes are the two double-byte characters and the closing zero of the literal.
    std::memcpy(in.lfFaceName, "\xB1\xBC\xB8\xB2", 5);  // CP949 for the Korean face "Gulim"
    LOGFONTW out;
    // The filler shows that the zero checked at index 2 was written by the conversion and was not
    // there before.
    std::fill(std::begin(out.lfFaceName), std::end(out.lfFaceName), u'?');
    LogFontAToW(out, in);
    EXPECT_EQ(out.lfHeight, -13);
    EXPECT_EQ(out.lfWeight, 700);
    EXPECT_EQ(out.lfItalic, 1);
    EXPECT_EQ(out.lfCharSet, 129);
    EXPECT_EQ(out.lfPitchAndFamily, 34);
    EXPECT_EQ(out.lfFaceName[0], u'\uAD74');
    EXPECT_EQ(out.lfFaceName[1], u'\uB9BC');
    EXPECT_EQ(out.lfFaceName[2], u'\0');

    LOGFONTA full;
    // With every byte of the field used, the last character gives way to the terminator: index 30
    // is still A and index 31 is zero.
    std::memset(full.lfFaceName, 'A', sizeof full.lfFaceName);  // no terminator in the field
    LogFontAToW(out, full);
    EXPECT_EQ(out.lfFaceName[30], u'A');
    EXPECT_EQ(out.lfFaceName[31], u'\0');
}

TEST(EditorHelpers, NoPrinterMeansNotReady)
{
    // The expectation holds only on a machine without printers, so the test is skipped elsewhere.
    if (!QPrinterInfo::availablePrinters().isEmpty())
        GTEST_SKIP() << "a printer is installed";
    EXPECT_FALSE(IsPrinterReady());
}

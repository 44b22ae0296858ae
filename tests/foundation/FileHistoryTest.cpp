// The recent-file list: what it reads and saves, the order Add keeps, the
// menu captions and a click on an entry whose file exists or is gone.
#include "PrintQt.h"
#include "foundation/FileHistory.h"
#include "foundation/MessageCode.h"
#include "support/TestSupport.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFontMetrics>
#include <QScreen>
#include <QMenu>
#include <gtest/gtest.h>

namespace {

// Each test gets its own scratch Main.ini, a menu and a list of the dialogs asked for. The
// histories are locals of the test bodies, so they are gone before the menu and the scratch
// folder, which belong to the fixture.
struct FileHistoryTest : ::testing::Test {
    void SetUp() override
    {
        ini = scratch.file("Main.ini");
        // Answering mrOk here keeps a real dialog from waiting for a user, and shown lets a test
        // check what would have appeared.
        previous = SetMessageDialogHandler([this](const TMessageRequest& r) {
            shown.push_back(r);
            return mrOk;
        });
    }
    // The installed handler captures this fixture, so it has to be replaced before the fixture is
    // destroyed.
    void TearDown() override { SetMessageDialogHandler(previous); }

    // Creates an empty file and returns its folder, not its full path, because Add takes folder
    // and name apart.
    QString makeDesign(const QString& name) const
    {
        QFile f(scratch.file(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        return scratch.path();
    }
    // A failed ASSERT leaves only this helper; the calling test runs on. Opening with WriteOnly
    // empties the file, so each call replaces the whole text.
    void writeIni(const QByteArray& text) const
    {
        QFile f(ini);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
    // A file that cannot be opened reads as an empty array, the same as an empty file.
    QByteArray readIni() const
    {
        QFile f(ini);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    QStringList captions() const
    {
        QStringList out;
        for (QAction* a : menu.actions())
            out << a->text();
        return out;
    }
    // File names from the top of the list down, which is the order Entries holds.
    QStringList names(const TFileHistory& h) const
    {
        QStringList out;
        for (const auto& e : h.Entries())
            out << e->FileName;
        return out;
    }

    lumora::test::ScratchDir scratch;
    QString ini;
    QMenu menu;
    std::vector<TMessageRequest> shown;
    TMessageDialogHandler previous;
};

TEST_F(FileHistoryTest, ReadsAtMostTheMaximumWhateverCountSays)
{
    // Twelve complete sections, f0 to f11, stand against a maximum of eight, so both Count and the
    // sections go past the limit.
    QByteArray text = "[History]\nCount=12\n";
    for (int i = 0; i < 12; ++i)
        text += QByteArray("[History") + QByteArray::number(i) + "]\nDirectoryName=/d\nFileName=f" +
            QByteArray::number(i) + ".vaz\nIndex=1\nBytesPerPixel=8\n";
    writeIni(text);
    {
        // The inner block ends the list's life before the file is read back, so the checks below
        // see what it left on disk.
        TFileHistory history(ini, 8, {}, nullptr, &menu);
        ASSERT_EQ(history.Entries().size(), 8u);
        // Reading starts at History0, so the eight kept are f0 to f7 and f8 to f11 are left out.
        EXPECT_EQ(history.Entries().back()->FileName, "f7.vaz");
        EXPECT_EQ(menu.actions().size(), 8);
    }
    const QByteArray saved = readIni();
    EXPECT_TRUE(saved.contains("[History]\nCount=8\n"));
    // Sections past the count stay as they were; "Count" bounds the reading.
    EXPECT_TRUE(saved.contains("[History11]\nDirectoryName=/d\nFileName=f11.vaz\n"));

    // A huge count is cut to the maximum of 8: one entry comes from History0 and seven are empty.
    // A negative count and one that is not a number both give no entries.
    for (const char* count : {"2147483647", "-3", "abc"}) {
        writeIni(QByteArray("[History]\nCount=") + count + "\n[History0]\nFileName=a.vaz\n");
        TFileHistory history(ini, 8, {}, nullptr, &menu);
        // Positions the file lacks read as empty entries, up to the maximum.
        EXPECT_EQ(history.Entries().size(), QByteArray(count) == "2147483647" ? 8u : 0u) << count;
    }
}

TEST_F(FileHistoryTest, MissingFileStartsEmptyAndSavesCountZero)
{
    {
        TFileHistory history(ini, 8, {}, nullptr, &menu);
        EXPECT_TRUE(history.Entries().empty());
        EXPECT_TRUE(menu.actions().isEmpty());
    }
    // The exact match also proves that the file was created, since a missing one would read back
    // as empty.
    EXPECT_EQ(readIni(), "[History]\nCount=0\n");
}

TEST_F(FileHistoryTest, SavesEachEntryInListOrder)
{
    {
        TFileHistory history(ini, 8, {}, nullptr, &menu);
        // The arguments are folder, name, Index and BytesPerPixel. The entry added second goes on
        // top, so /designs/b is saved as History0 and /designs/a as History1.
        history.Add("/designs/a", "one.vaz", 3, 8);
        history.Add("/designs/b", "two.tfc", -2, 24);
    }
    EXPECT_EQ(readIni(),
        "[History]\nCount=2\n"
        "[History0]\nDirectoryName=/designs/b\nFileName=two.tfc\nIndex=-2\nBytesPerPixel=24\n"
        "[History1]\nDirectoryName=/designs/a\nFileName=one.vaz\nIndex=3\nBytesPerPixel=8\n");
    // A second list on the same file checks the reading side, including that the negative Index of
    // -2 survives.
    TFileHistory again(ini, 8, {}, nullptr, &menu);
    ASSERT_EQ(again.Entries().size(), 2u);
    EXPECT_EQ(again.Entries()[0]->Index, -2);
    EXPECT_EQ(again.Entries()[0]->BytesPerPixel, 24);
    EXPECT_EQ(again.Entries()[1]->DirectoryName, "/designs/a");
}

// Linux folders run past 255 characters: what the list writes it reads
// back whole, so the entry still opens after a restart.
TEST_F(FileHistoryTest, ALongFolderComesBackWhole)
{
    // The folder has 9 + 300 = 309 characters, past the 255 named above.
    const QString deep = "/designs/" + QString(300, u'f');
    {
        TFileHistory history(ini, 8, {}, nullptr, &menu);
        history.Add(deep, "deep.vaz", 1, 8);
        // The slash makes this folder one character longer than MaxNameLength. The entry must be
        // missing after reading back, while deep.vaz beside it stays.
        history.Add("/" + QString(TFileHistory::MaxNameLength, u'g'), "beyond.vaz", 1, 8);
    }
    TFileHistory again(ini, 8, {}, nullptr, &menu);
    ASSERT_EQ(names(again), QStringList({ "deep.vaz" }));
    EXPECT_EQ(again.Entries()[0]->DirectoryName, deep);
}

TEST_F(FileHistoryTest, AddKeepsNamesUniqueAndDropsTheOldest)
{
    TFileHistory history(ini, 8, {}, nullptr, &menu);
    // Fills the list exactly. Each Add goes on top, so f8 is first and f1, the oldest, is last.
    for (int i = 1; i <= 8; ++i)
        history.Add("/d", QString("f%1.vaz").arg(i), 1, 8);
    EXPECT_EQ(names(history).front(), "f8.vaz");
    // The ninth name pushes f1 off the bottom and the size stays at 8.
    history.Add("/d", "f9.vaz", 1, 8);
    EXPECT_EQ(history.Entries().size(), 8u);
    EXPECT_EQ(names(history).front(), "f9.vaz");
    EXPECT_FALSE(names(history).contains("f1.vaz"));

    // The same name from another folder replaces the old entry, on top.
    history.Add("/other", "f5.vaz", 1, 8);
    // f5 was in the middle of a full list. Its old entry goes as the new one arrives, so no other
    // name is pushed out.
    EXPECT_EQ(names(history).count("f5.vaz"), 1);
    EXPECT_EQ(history.Entries()[0]->DirectoryName, "/other");
    EXPECT_EQ(history.Entries().size(), 8u);

    // A name already on top keeps the order; its values are replaced.
    const QStringList before = names(history);
    // The order at this point is f5, f9, f8, f7, f6, f4, f3, f2, and it must come out unchanged
    // although folder, Index and BytesPerPixel all differ.
    history.Add("/third", "f5.vaz", 7, 24);
    EXPECT_EQ(names(history), before);
    EXPECT_EQ(history.Entries()[0]->DirectoryName, "/third");
    EXPECT_EQ(history.Entries()[0]->Index, 7);
    EXPECT_EQ(history.Entries()[0]->BytesPerPixel, 24);

    // The name comparison is exact.
    history.Add("/d", "F5.VAZ", 1, 8);
    // F5.VAZ counts as a new name, so it goes above f5.vaz instead of replacing it.
    EXPECT_EQ(names(history).mid(0, 2), QStringList({"F5.VAZ", "f5.vaz"}));
}

TEST_F(FileHistoryTest, CaptionsNumberTheEntriesFromOne)
{
    TFileHistory history(ini, 8, {}, nullptr, &menu);
    // An item the list did not make. Add builds the menu anew, so this one must be gone and the
    // count below is 8, not 9.
    menu.addAction("left over");
    // Adding from 8 down to 1 leaves d1 on top, so each caption number matches the number in its
    // path.
    for (int i = 8; i >= 1; --i)
        history.Add(QString("/work/d%1").arg(i), QString("f%1.vaz").arg(i), 1, 8);
    const QStringList shownCaptions = captions();
    ASSERT_EQ(shownCaptions.size(), 8);
    EXPECT_EQ(shownCaptions.front(), "&1 /work/d1/f1.vaz");
    EXPECT_EQ(shownCaptions.back(), "&8 /work/d8/f8.vaz");
}

// A path too long for the screen is shortened in its middle on the menu and
// given whole as the item's tooltip and to the reopening; an ampersand shows
// as one.
TEST_F(FileHistoryTest, ALongPathFitsTheScreenAndAnAmpersandShows)
{
    QString folder = scratch.path();
    // Six levels of 101 characters add 606 to the scratch path. The length is spread over folders
    // because file systems limit a single name, commonly to 255 bytes.
    for (int i = 0; i < 6; ++i)
        folder += u'/' + QString(100, QChar(u'a' + i));
    ASSERT_TRUE(QDir().mkpath(folder));
    // The file has to exist, since the click at the end reopens only a file found on disk.
    QFile design(folder + "/long.vaz");
    ASSERT_TRUE(design.open(QIODevice::WriteOnly));
    design.close();
    QString reopened;
    TFileHistory history(ini, 8, [&](const QString& dir, const QString&, int32_t, uint16_t) { reopened = dir; },
        nullptr, &menu);
    // Added first, so it ends up second, below the long path.
    history.Add("/work/R&D", "a&b.vaz", 1, 8);
    history.Add(folder, "long.vaz", 1, 8);

    const QList<QAction*> items = menu.actions();
    ASSERT_EQ(items.size(), 2);
    const QString caption = items[0]->text();
    EXPECT_TRUE(caption.startsWith("&1 ")) << caption.toStdString();
    EXPECT_TRUE(caption.endsWith("/long.vaz")) << caption.toStdString();
    // The menu gets its laid-out width when shown, so it is measured between show and hide.
    menu.show();
    EXPECT_LE(menu.width(), menu.screen()->availableGeometry().width() / 2) << "the menu stays within half the screen";
    menu.hide();
    EXPECT_EQ(items[0]->toolTip(), folder + "/long.vaz");
    // Qt takes a single ampersand in an item's text as the shortcut mark and shows a doubled one
    // as one character. The tooltip is compared with the undoubled path.
    EXPECT_EQ(items[1]->text(), "&2 /work/R&&D/a&&b.vaz");
    EXPECT_EQ(items[1]->toolTip(), "/work/R&D/a&b.vaz");

    // The callback must get the full folder, not the shortened one from the caption.
    items[0]->trigger();
    EXPECT_EQ(reopened, folder);
}

TEST_F(FileHistoryTest, ClickReopensAnExistingFileAndTakesItOffTheList)
{
    const QString folder = makeDesign("here.vaz");
    std::vector<std::tuple<QString, QString, int32_t, uint16_t>> opened;
    TFileHistory history(ini, 8,
        [&](const QString& d, const QString& f, int32_t t, uint16_t b) { opened.emplace_back(d, f, t, b); }, nullptr,
        &menu);
    // This file does not exist, yet it is listed and stays listed: existence matters only for the
    // entry that is clicked.
    history.Add("/nowhere", "other.vaz", 1, 8);
    history.Add(folder, "here.vaz", 4, 24);
    // here.vaz was added last, so it is action 0.
    menu.actions().at(0)->trigger();
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], std::make_tuple(folder, QString("here.vaz"), 4, uint16_t(24)));
    EXPECT_TRUE(shown.empty());
    EXPECT_EQ(names(history), QStringList{"other.vaz"});
    // The menu follows the list at once, and the remaining entry moves up from number 2 to number
    // 1.
    EXPECT_EQ(captions(), QStringList{"&1 /nowhere/other.vaz"});
}

TEST_F(FileHistoryTest, ClickOnADeletedFileTellsTheUserAndDropsIt)
{
    bool called = false;
    {
        TFileHistory history(ini, 8, [&](auto&&...) { called = true; }, nullptr, &menu);
        history.Add("/nowhere", "gone.vaz", 1, 8);
        history.Add("/nowhere", "kept.vaz", 1, 8);
        // gone.vaz was added first, so it is the second item.
        menu.actions().at(1)->trigger();
        EXPECT_FALSE(called);
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].Kind, mtError);
        EXPECT_EQ(shown[0].Text, "This File has been deleted by user");
        EXPECT_EQ(shown[0].Buttons, mbOK);
        EXPECT_EQ(captions(), QStringList{"&1 /nowhere/kept.vaz"});
    }
    // This check alone would also pass on a missing file; the Count=1 check after it shows that
    // the list was really saved.
    EXPECT_FALSE(readIni().contains("gone.vaz"));
    EXPECT_TRUE(readIni().contains("Count=1"));
}

} // namespace

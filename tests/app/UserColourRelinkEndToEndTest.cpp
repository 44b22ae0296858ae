// A design whose palette holds user colours, saved, and opened again after
// one of their libraries was deleted: the colour of the deleted library comes
// back as a plain colour, the other stays a user colour of its library.
#include "DesignFrame.h"
#include "FrameInput.h"
#include "ToolFileManager.h"

#include "colour/Palette.h"
#include "colour/UserColorLibraryFile.h"
#include "colour_controls/UserColor_F.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace {

using namespace lumora::test;

class UserColourRelinkEndToEndTest : public DesignFrameTest {};

// Writes a library of one colour, 10, 20, 30, under the given name and returns its path. The
// checks inside are EXPECT because gtest's ASSERT cannot be used in a function that returns a
// value.
QString writeLibrary(const QString& path, const QString& colour)
{
    TColorEntryList entries;
    auto entry = std::make_unique<TColorData>();
    entry->SetUserColor(0, 0, 0, 10, 20, 30, nullptr, &colour);
    entries.push_back(std::move(entry));
    QDir().mkpath(QFileInfo(path).absolutePath());
    EXPECT_EQ(UserColorLibraryFile::Write(path, entries), 0u);
    return path;
}

TEST_F(UserColourRelinkEndToEndTest, AColourWhoseLibraryIsGoneOpensAsAPlainColour)
{
    startFrame();
    const QString kept = writeLibrary(UserColorLibraryFile::UserColorFolder() + "/kept.ucl", "Sand");
    const QString gone = writeLibrary(UserColorLibraryFile::UserColorFolder() + "/gone.ucl", "Moss");
    newSmallDesign(8);
    ASSERT_NE(MainImageForm, nullptr);
    const QString sand = "Sand", moss = "Moss";
    MainImageForm->Palette->SetUserColor(10, 0, 0, 0, 10, 20, 30, &kept, &sand);
    // The values differ on purpose from the 10, 20, 30 stored for Moss in gone.ucl, so the 40 and
    // 60 found at the end can only come from the design.
    MainImageForm->Palette->SetUserColor(11, 0, 0, 0, 40, 50, 60, &gone, &moss);
    const QString folder = scratch.file("designs");
    ASSERT_TRUE(QDir().mkpath(folder));
    saveAs(folder + "/colours.vaz");
    ASSERT_TRUE(QFileInfo::exists(folder + "/colours.vaz"));
    // Closed before the library is removed, so that the palette has to be built again from the
    // saved file.
    ASSERT_TRUE(clickMenuItem(*MainForm, MainForm->FileItem, MainForm->FCloseItem));
    ASSERT_TRUE(QFile::remove(gone));

    openFromFrameFileManager(folder, "colours.vaz");
    ASSERT_NE(MainImageForm, nullptr);
    ASSERT_EQ(MainImageForm->FileName, "colours.vaz");
    // Taken from the reopened design's palette, at the same indexes 10 and 11 that were set before
    // saving.
    const TColorData& stays = MainImageForm->Palette->GetColorData(10);
    const TColorData& plain = MainImageForm->Palette->GetColorData(11);
    EXPECT_TRUE(stays.GetFlags() & ColorFlagUser);
    EXPECT_EQ(stays.GetColorName(), "Sand");
    // Flag and name are both lost, but the colour itself has to survive.
    EXPECT_FALSE(plain.GetFlags() & ColorFlagUser);
    EXPECT_FALSE(plain.HasColorName());
    EXPECT_EQ(plain.GetRed(), 40);
    EXPECT_EQ(plain.GetBlue(), 60);
}

} // namespace

// The vector tool window's three settings files: which spray value is kept,
// the outline section's spelling, decimal commas, and the fallbacks of the
// text and arrow files.
#include "vector/VecSettingsFiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Feeds hand-written ini text to the settings readers, checks which values are taken, replaced or
// limited, and then saves through the writers and reads the result again. Each test works in a
// temporary directory of its own, so no settings pass from one to another. writeText replaces the
// whole file at each call, and its QFile closes on return, so the text is complete on disk before
// a reader opens it.
void writeText(const QString& path, const char* text)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
}

TEST(VecSettingsFiles, SprayKeepsTheValueTheCountSwitchLeavesOut)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(VectorSprayIni);
    // With the count switch at 0 the gap is read, "2,5" becoming 2.5, while the file's CountEdit
    // of 9 is passed over and the 17 from current stays. The two numbers differ so that their
    // source shows.
    writeText(path, "[Spray]\nrzcbUseCount=0\nCmEdit=2,5\nCountEdit=9\n[outline]\nedCount=3\n");
    TSpraySettings current;
    current.CountEdit = 17;
    const TSpraySettings read = ReadSpraySettings(path, current);
    EXPECT_FALSE(read.UseCount);
    EXPECT_DOUBLE_EQ(read.CmEdit, 2.5);
    EXPECT_DOUBLE_EQ(read.CountEdit, 17);
    EXPECT_DOUBLE_EQ(read.OutlineCount, 3);
    EXPECT_DOUBLE_EQ(read.MotiveGap, 100);

    TSpraySettings written = read;
    written.OutlineCount = 4;
    written.OutlineMargin = 1.25;
    written.MotiveProportion = 62.5;
    ASSERT_TRUE(WriteSpraySettings(path, written));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    EXPECT_TRUE(text.contains("[OutLine]") || text.contains("[outline]"));
    EXPECT_TRUE(text.contains("edMargin=1.25"));
    EXPECT_TRUE(text.contains("CmEdit=2.5"));
    // Read against fresh settings, so the values below cannot be left over from the struct that
    // was written.
    const TSpraySettings back = ReadSpraySettings(path, TSpraySettings {});
    EXPECT_DOUBLE_EQ(back.OutlineCount, 4);
    EXPECT_DOUBLE_EQ(back.OutlineMargin, 1.25);
    EXPECT_DOUBLE_EQ(back.MotiveProportion, 62.5);
    EXPECT_DOUBLE_EQ(back.CmEdit, 2.5);
}

TEST(VecSettingsFiles, SprayWrittenFreshReadsItsOutLineSection)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(VectorSprayIni);
    TSpraySettings s;
    s.OutlineCount = 6;
    s.OutlineMargin = 0.5;
    s.CountEdit = 12;
    // No file exists at this path yet, unlike in the test above, so the section's spelling is the
    // writer's own and can be checked exactly.
    ASSERT_TRUE(WriteSpraySettings(path, s));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll().contains("[OutLine]"));
    const TSpraySettings back = ReadSpraySettings(path, TSpraySettings {});
    EXPECT_DOUBLE_EQ(back.OutlineCount, 6);
    EXPECT_DOUBLE_EQ(back.OutlineMargin, 0.5);
    EXPECT_DOUBLE_EQ(back.CountEdit, 12);
}

TEST(VecSettingsFiles, TextFallsBackToInstalledFontsAndDefaultItems)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(VectorTextIni);
    TTextPanelState panel;
    panel.Fonts = { QStringLiteral("Sans"), QStringLiteral("Serif"), QStringLiteral("Mono") };
    panel.ProgramFont = QStringLiteral("Serif");
    panel.DefaultGuiFont = QStringLiteral("Sans");
    struct Case {
        const char* file;
        const char* font;
        int size, widthGap;
    };
    // An uninstalled font falls back to Sans, the DefaultGuiFont, although ProgramFont is
    // installed too. Size 0 becomes 7, and gaps of -2 and 0 both become 6. In the second case the
    // section, key and font name match despite their lower case, and the font returns in the
    // list's spelling, "Mono".
    const Case cases[] = {
        { "[Text]\nFontNameBox=Gone Font\nFontSizeComboBox=0\nWidthGapComboBox=-2\n", "Sans", 7, 6 },
        { "[text]\nfontnamebox=mono\nFontSizeComboBox=3\nWidthGapComboBox=0\n", "Mono", 3, 6 },
        { nullptr, "Sans", 7, 6 },  // no file
    };
    for (const Case& c : cases) {
        // Without this the last case would still find the file of the case before it.
        QFile::remove(path);
        if (c.file)
            writeText(path, c.file);
        const TTextSettings s = ReadTextSettings(path, panel);
        EXPECT_EQ(s.FontName, QString::fromLatin1(c.font)) << (c.file ? c.file : "none");
        EXPECT_EQ(s.FontSize, c.size) << (c.file ? c.file : "none");
        EXPECT_EQ(s.WidthGap, c.widthGap) << (c.file ? c.file : "none");
    }
    // With a custom size allowed, the same 0 that gave 7 above is kept as it is.
    panel.CustomSize = true;
    writeText(path, "[Text]\nFontSizeComboBox=0\n");
    EXPECT_EQ(ReadTextSettings(path, panel).FontSize, 0);
    // Now neither ProgramFont nor DefaultGuiFont is installed and the file names no font: the
    // result is empty, not the first font in the list.
    panel.Fonts = { QStringLiteral("Mono") };
    EXPECT_TRUE(ReadTextSettings(path, panel).FontName.isEmpty());

    TTextSettings written;
    written.FontName = QStringLiteral("Mono");
    written.FontSize = 9;
    written.Antialiasing = true;
    ASSERT_TRUE(WriteTextSettings(path, written));
    const TTextSettings back = ReadTextSettings(path, panel);
    EXPECT_EQ(back.FontName, QStringLiteral("Mono"));
    EXPECT_EQ(back.FontSize, 9);
    EXPECT_TRUE(back.Antialiasing);
}

TEST(VecSettingsFiles, ArrowDefaultsWithoutTheFileAndRoundTrip)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(VectorArrowLineIni);
    const TArrowSettings none = ReadArrowSettings(path);
    EXPECT_TRUE(none.Fill);
    EXPECT_FALSE(none.Both);
    EXPECT_EQ(none.WidthScale, 3);
    EXPECT_EQ(none.Width, 1);
    EXPECT_EQ(none.Height, 1);
    TArrowSettings s;
    s.Fill = false;
    s.Both = true;
    s.WidthScale = 12;
    s.Width = 40;
    s.Height = 7;
    ASSERT_TRUE(WriteArrowSettings(path, s));
    const TArrowSettings back = ReadArrowSettings(path);
    EXPECT_FALSE(back.Fill);
    EXPECT_TRUE(back.Both);
    EXPECT_EQ(back.WidthScale, 12);
    EXPECT_EQ(back.Width, 40);
    EXPECT_EQ(back.Height, 7);
    // Values outside the range move to its nearest end: 99 comes back as 30 and -4 as 1.
    writeText(path, "[Arrow]\nWidthScale=99\nWidth=-4\n");
    EXPECT_EQ(ReadArrowSettings(path).WidthScale, 30);
    EXPECT_EQ(ReadArrowSettings(path).Width, 1);
}

} // namespace

/*
 * Checks how a table of numbered texts is loaded from a section of a language file, with
 * English.duv as the fallback. The fixture writes a small English and a small Korean file into a
 * scratch folder before each of its tests, and the tests load sections from there and read items
 * by index. The fallback works at two levels: a single missing item takes its English text, and a
 * missing file or section takes the whole English section. The last test needs no fixture and
 * reads the shipped English file instead.
 */
#include "FoundationFixture.h"
#include "foundation/StringTable.h"

namespace {

struct StringTableTest : FoundationFixture {
    QString folder() const { return scratch.path(); }
    void SetUp() override
    {
        FoundationFixture::SetUp();
        // The file opens with a UTF-8 byte order mark, which must not hide the first section
        // header from the reader.
        writeText(folder() + "/English.duv",
            "\xEF\xBB\xBF[Form]\nLength=5\n0=Zero\n1=One\n2=Two\n3=Three\n4=Four\n"
            "[OnlyEnglish]\nLength=2\n0=E0\n1=E1\n");
        // Section and key names are in lower case here, so loading "Form" also shows that case is
        // ignored. Item 1 is left out to force the English text, and item 2 holds a backslash
        // followed by n, not a real line break. NoLength has an item but no length.
        writeText(folder() + "/Korean.duv",
            QByteArray("[form]\nlength=3\n0=\xEC\x98\x81\n2=A\\nB\\nC\n") + "[NoLength]\n0=x\n");
    }
};

} // namespace

TEST_F(StringTableTest, LengthFromTheLanguageItemsFallBackToEnglish)
{
    TStringTable table;
    ASSERT_TRUE(table.LoadStrings(folder(), "Korean", "Form"));
    ASSERT_EQ(table.Count(), 3);  // English has 5, the language file says 3
    EXPECT_EQ(table.GetString(0), QString::fromUtf8("\xEC\x98\x81"));
    EXPECT_EQ(table.GetString(1), "One");
    EXPECT_EQ(table.GetString(2), "A\r\nB\r\nC");  // every "\n" becomes a line break
    EXPECT_EQ(table.GetString(3), "");
    EXPECT_EQ(table.GetString(-1), "");
}

TEST_F(StringTableTest, MissingTranslationsTakeTheWholeEnglishSection)
{
    struct Case {
        const char* language;
        const char* section;
        int count;
        const char* last;
    };
    // Where count is 0, the lookup of the last item below asks for index -1, which must give an
    // empty text just as the index past the end does.
    const Case cases[] = {
        { "English", "Form", 5, "Four" },  // the language file is the fallback itself
        { "Japanese", "Form", 5, "Four" },  // no such language file
        { "Korean", "OnlyEnglish", 2, "E1" },  // section missing in the language file
        { "Korean", "NoLength", 0, "" },  // neither file has texts for it
        { "English", "Nowhere", 0, "" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.language) + "/" + c.section);
        TStringTable table;
        EXPECT_EQ(table.LoadStrings(folder(), c.language, c.section), c.count > 0);
        EXPECT_EQ(table.Count(), c.count);
        EXPECT_EQ(table.GetString(c.count - 1), c.last);
        EXPECT_EQ(table.GetString(c.count), "");
    }
}

TEST_F(StringTableTest, AbsurdLengthLoadsNothing)
{
    // A length of two billion must not be taken at its word. The section counts as unusable, and
    // the five English items are loaded.
    writeText(folder() + "/Huge.duv", "[Form]\nLength=2000000000\n0=x\n");
    TStringTable table;
    EXPECT_TRUE(table.LoadStrings(folder(), "Huge", "Form"));  // falls back to English
    EXPECT_EQ(table.Count(), 5);
}

TEST_F(StringTableTest, ALanguageFileChangedOnDiskIsReadAgain)
{
    TStringTable table;
    ASSERT_TRUE(table.LoadStrings(folder(), "Korean", "Form"));
    // Another program replaces the file (a new file under the old name).
    writeText(folder() + "/Korean.duv.new", "[Form]\nLength=1\n0=New\n");
    // QFile::rename does not overwrite an existing file, so the old one has to go first.
    ASSERT_TRUE(QFile::remove(folder() + "/Korean.duv"));
    ASSERT_TRUE(QFile::rename(folder() + "/Korean.duv.new", folder() + "/Korean.duv"));
    // The same table object loads again, so texts kept from the first load would show up here as
    // three items instead of one.
    ASSERT_TRUE(table.LoadStrings(folder(), "Korean", "Form"));
    ASSERT_EQ(table.Count(), 1);
    EXPECT_EQ(table.GetString(0), "New");
    // A file that went away takes the English texts again.
    ASSERT_TRUE(QFile::remove(folder() + "/Korean.duv"));
    ASSERT_TRUE(table.LoadStrings(folder(), "Korean", "Form"));
    EXPECT_EQ(table.Count(), 5);
}

TEST(ShippedLanguageFile, EnglishHasTheMessageAndCommonTexts)
{
    const char* home = std::getenv("LUMORA_HOME");
    // Without LUMORA_HOME the test fails here, before the null pointer is used to build a path.
    ASSERT_NE(home, nullptr);
    const QString bin = QString::fromLocal8Bit(home) + "/resources/Bin";
    TStringTable messages;
    ASSERT_TRUE(messages.LoadStrings(bin, "English", "Message"));
    EXPECT_FALSE(messages.GetString(58).isEmpty());
    TStringTable common;
    ASSERT_TRUE(common.LoadStrings(bin, "English", "Common"));
    EXPECT_EQ(common.GetString(7), "OK");
    EXPECT_EQ(common.GetString(8), "Cancel");
}

/*
 * Checks how TIniFile reads, edits and saves INI text. The tests put known bytes into a scratch
 * folder, work on them through one object, and read the result back as raw bytes or through a
 * second object. A changed object is saved by UpdateFile or by its destructor, so writers sit in
 * inner scopes that end before the file is opened again. The last test runs generated files
 * through reading, look-up and saving and compares a single digest of it all.
 */
#include "platform/IniFile.h"
#include "support/TestSupport.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <iterator>
#include <random>

using platform::TIniFile;

namespace {

// Every call writes the same test.ini, so a second call in one folder replaces the first file. The
// QFile destructor closes and flushes it before the caller opens the path.
QString writeFile(const lumora::test::ScratchDir& dir, const QByteArray& bytes)
{
    const QString path = dir.file(QStringLiteral("test.ini"));
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
    return path;
}

QByteArray readFile(const QString& path)
{
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

// Holds the awkward cases on purpose: a byte order mark before the first row, "count" repeating
// "Count", "[common]" repeating "[Common]", and a value that contains "=" itself. Several tests
// rely on these exact rows, so a change here shifts their expected lists.
const QByteArray Sample = "\xEF\xBB\xBF; leading comment\r\n"
                          "[Common]\r\n"
                          "  Language =  Korean  \r\n"
                          "Count=42\r\n"
                          "Hex=$1F\r\n"
                          "Hex2=0x10\r\n"
                          "Bad=12abc\r\n"
                          "Ratio=2.5\r\n"
                          "Flag=1\r\n"
                          "Word=true\r\n"
                          "Empty=\r\n"
                          "count=7\r\n"
                          "[Directory]\r\n"
                          "Bin=/opt/x=y\r\n"
                          "[common]\r\n"
                          "Language=Ignored\r\n";

} // namespace

TEST(IniFile, ReadsWithWindowsRules)
{
    lumora::test::ScratchDir dir;
    const TIniFile ini(writeFile(dir, Sample));
    EXPECT_TRUE(ini.Loaded());
    // Case-insensitive names, trimmed values, the first duplicate wins.
    EXPECT_EQ(ini.ReadString("COMMON", "language", "x"), "Korean");
    EXPECT_EQ(ini.ReadInteger("common", "COUNT", 0), 42);
    EXPECT_EQ(ini.ReadString("Directory", "Bin", ""), "/opt/x=y");
    // A key that is present with no value gives the empty string; the default is for absent keys
    // and sections only.
    EXPECT_EQ(ini.ReadString("Common", "Empty", "default"), "");
    EXPECT_EQ(ini.ReadString("Common", "Missing", "default"), "default");
    EXPECT_EQ(ini.ReadString("Nowhere", "Language", "default"), "default");
}

TEST(IniFile, NumbersFallBackToTheDefault)
{
    lumora::test::ScratchDir dir;
    const TIniFile ini(writeFile(dir, Sample));
    struct Case {
        const char* key;
        int integer;
        double real;
        bool flag;
    };
    // Defaults used: integer -1, real -1.5, flag true.
    const Case cases[] = {
        { "Count", 42, 42.0, true },
        { "Hex", 31, -1.5, true },
        { "Hex2", 16, -1.5, true },
        { "Bad", -1, -1.5, true },
        { "Ratio", -1, 2.5, true },
        { "Flag", 1, 1.0, true },
        { "Word", -1, -1.5, true },
        { "Empty", -1, -1.5, true },
        { "Missing", -1, -1.5, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(ini.ReadInteger("Common", c.key, -1), c.integer);
        EXPECT_DOUBLE_EQ(ini.ReadFloat("Common", c.key, -1.5), c.real);
        EXPECT_EQ(ini.ReadBool("Common", c.key, true), c.flag);
    }
    // The word "true" is not a number, so the answer follows the default: true in the loop above,
    // false here.
    EXPECT_FALSE(ini.ReadBool("Common", "Word", false));
}

TEST(IniFile, SectionQueriesAndEdits)
{
    lumora::test::ScratchDir dir;
    TIniFile ini(writeFile(dir, Sample));
    EXPECT_TRUE(ini.SectionExists("directory"));
    EXPECT_FALSE(ini.SectionExists("Main"));
    EXPECT_EQ(ini.ReadSections(), QStringList({ "Common", "Directory" }));
    // Keys come in file order. The second "count" and the Language row under "[common]" are
    // hidden, as the first of each name wins.
    EXPECT_EQ(ini.ReadSection("Common"),
        QStringList({ "Language", "Count", "Hex", "Hex2", "Bad", "Ratio", "Flag", "Word", "Empty" }));
    EXPECT_EQ(ini.ReadSectionValues("Directory"), QStringList({ "Bin=/opt/x=y" }));

    // The sample has both Count=42 and count=7. Deleting must not bring the second one to light,
    // so ValueExists has to be false afterwards.
    ini.DeleteKey("COMMON", "count");
    EXPECT_FALSE(ini.ValueExists("Common", "Count"));
    // The repeated "[common]" has to go along with "[Common]", or ReadSections would still list
    // it.
    ini.EraseSection("common");
    EXPECT_FALSE(ini.SectionExists("Common"));
    EXPECT_EQ(ini.ReadSections(), QStringList({ "Directory" }));
}

TEST(IniFile, UpdateFileKeepsOrderAndCommentsAndRoundTrips)
{
    lumora::test::ScratchDir dir;
    const QString path = writeFile(dir, "; top\n[B]\nx=1\n; about y\ny=2\n\n[A]\nz=3\n");
    {
        TIniFile ini(path);
        ini.WriteInteger("b", "X", 10);  // existing key keeps its spelling and place
        ini.WriteString("B", "new", "  spaced  ");
        ini.WriteFloat("A", "f", 0.1);
        ini.WriteBool("C", "on", true);
        ASSERT_TRUE(ini.UpdateFile());
    }
    // New keys go right after the last key of their section, before the blank row that parts it
    // from the next: "new" follows y=2, not the empty line. A new section is added at the end,
    // values lose their outer spaces, and the LF endings of the file are kept.
    EXPECT_EQ(readFile(path), QByteArray("; top\n[B]\nx=10\n; about y\ny=2\nnew=spaced\n\n[A]\nz=3\nf=0.1\n[C]\non=1\n"));
    const TIniFile again(path);
    EXPECT_DOUBLE_EQ(again.ReadFloat("A", "f", 0), 0.1);
    EXPECT_TRUE(again.ReadBool("C", "on", false));
}

TEST(IniFile, DestructorSavesChangesAndMissingFileStartsEmpty)
{
    lumora::test::ScratchDir dir;
    const QString path = dir.file("fresh.ini");
    {
        TIniFile ini(path);
        EXPECT_FALSE(ini.Loaded());
        EXPECT_EQ(ini.ReadInteger("S", "k", 5), 5);
        // No UpdateFile follows: the value 6 read below can only come from the save made when the
        // object goes out of scope.
        ini.WriteString("S", "k", "6");
    }
    EXPECT_EQ(TIniFile(path).ReadInteger("S", "k", 0), 6);
}

TEST(IniFile, FailedSaveLeavesTheOldFile)
{
    lumora::test::ScratchDir dir;
    // Saving does not create the parent folder, so UpdateFile has to report the failure and leave
    // nothing at the path.
    TIniFile ini(dir.file("missing-folder/x.ini"));
    ini.WriteString("S", "k", "v");
    EXPECT_FALSE(ini.UpdateFile());
    EXPECT_FALSE(QFileInfo::exists(dir.file("missing-folder/x.ini")));
}

TEST(IniFile, RefusesKeysThatWouldBreakTheFile)
{
    lumora::test::ScratchDir dir;
    const QString path = dir.file("keys.ini");
    {
        TIniFile ini(path);
        // Rows are split at the first "=", so this key would come back as "a" with the value
        // "b=1". The write is dropped, and UpdateFile still succeeds.
        ini.WriteString("S", "a=b", "1");
        // A line break would end the row and leave "two" as a row of its own, so it is stored as a
        // space.
        ini.WriteString("S", "line", "one\ntwo");
        ASSERT_TRUE(ini.UpdateFile());
    }
    const TIniFile again(path);
    EXPECT_EQ(again.ReadSection("S"), QStringList({ "line" }));
    EXPECT_EQ(again.ReadString("S", "line", ""), "one two");
}

namespace {

// A file of random rows of every kind the reader tells apart: sections
// (spaced, empty, repeated in another case), keys with spaces around them and
// "=" in their values, comments, rows without "=", blank rows, CR LF and LF
// endings, a byte order mark, no newline at the end.
QByteArray randomIniText(std::mt19937& random)
{
    // The recorded digest depends on these words and on the number and order of draws below;
    // adding a word or a draw changes every file generated after it.
    static const char* const words[] = { "Alpha", "beta", "GAMMA", "x", "Key", "key", "a b", "Ünï", "0x1F", "$FF", "" };
    const auto word = [&random] { return QByteArray(words[random() % std::size(words)]); };
    // Takes the first 0, 1 or 2 characters: nothing, a space, or a space and a tab.
    const auto space = [&random] { return QByteArray(" \t  ", int(random() % 3)); };
    QByteArray text = random() % 4 == 0 ? QByteArray("\xEF\xBB\xBF") : QByteArray();
    const int rows = int(random() % 40);
    for (int r = 0; r < rows; ++r) {
        switch (random() % 8) {
        case 0: text += space() + '[' + space() + word() + space() + ']' + space(); break;
        case 1: text += "; " + word() + '=' + word(); break;
        case 2: text += space(); break;
        case 3: text += word() + space(); break;
        case 4: text += '=' + word(); break;
        // Reached for 5, 6 and 7, so three rows in eight are key rows on average. One in three of
        // them gets a second "=", which belongs to the value.
        default: text += space() + word() + space() + '=' + space() + word() + (random() % 3 ? "" : "=" + word()) + space();
        }
        // Only the last row may lack its line ending, which happens half the time.
        if (r + 1 < rows || random() % 2)
            text += random() % 2 ? "\r\n" : "\n";
    }
    return text;
}

// What a reader sees of a file: every section with its keys and values, the
// look-up of each key in another case, and the file as it is written back.
QByteArray readerView(const QString& path, const QString& copy)
{
    TIniFile ini(path);
    QByteArray view;
    for (const QString& section : ini.ReadSections()) {
        view += '[' + section.toUtf8() + "]\n" + ini.ReadSectionValues(section).join(u'|').toUtf8() + '\n';
        // "?" marks a look-up that failed although the key was just listed, so a fault in case
        // folding, such as for "Ünï", shows in the view.
        for (const QString& key : ini.ReadSection(section))
            view += ini.ReadString(section.toUpper(), key.toLower(), QStringLiteral("?")).toUtf8() + ';';
    }
    // QFile::copy does not overwrite, so without the removal each round would go on with the copy
    // of the first.
    QFile::remove(copy);
    QFile::copy(path, copy);
    TIniFile written(copy);
    written.WriteString(QStringLiteral("Added"), QStringLiteral("k"), QStringLiteral("v"));
    // Saved explicitly because the return expression reads the copy while this object is still
    // alive; the destructor would save too late.
    written.UpdateFile();
    return view + readFile(copy);
}

} // namespace

// The reader takes the files it took before its rows became views into the
// text: the digest of what it made of 300 random files, recorded then.
TEST(IniFile, RandomFilesReadAsBefore)
{
    lumora::test::ScratchDir dir;
    // One generator runs through all rounds from a fixed seed. The standard fixes the output of
    // mt19937, so the numbers drawn are the same on each run.
    std::mt19937 random(54);
    QCryptographicHash digest(QCryptographicHash::Sha1);
    for (int i = 0; i < 300; ++i)
        digest.addData(readerView(writeFile(dir, randomIniText(random)), dir.file(QStringLiteral("copy.ini"))));
    EXPECT_EQ(digest.result().toHex(), QByteArray("89a7253663d8188dcde457d1a95fc0e81bcf4a9c"));
}

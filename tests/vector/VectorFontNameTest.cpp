// Which faces count as vector fonts, judged from a font list given by the
// test (and once from the installed fonts, DejaVu Sans of fonts-dejavu-core).
#include "vector/VectorFontName.h"

#include <gtest/gtest.h>

namespace {

// One row of the table: list goes to the constructor, and added says whether face must end up in
// VectorFonts. name only labels a failure.
struct FontCase {
    const char* name;
    QStringList list;
    QString face;
    bool added;
};

TEST(VectorFontName, FacesAreJudgedByTheItemThatNamesThem)
{
    const QString gulim = QString::fromUtf8("굴림");
    // The order of the items matters. "Arial Narrow (Type 1)" also begins with "Arial", so when it
    // stands first it decides and Arial is not added; with "Arial (TrueType)" first it is.
    const FontCase cases[] = {
        { "TrueType item", { "Arial (TrueType)", "Times (TrueType)" }, "Arial", true },
        { "OpenType item", { "Minion Pro (OpenType)" }, "Minion Pro", true },
        { "bitmap item", { "Fixed (Bitmap)" }, "Fixed", false },
        { "first of two items beginning with the name decides",
            { "Arial Narrow (Type 1)", "Arial (TrueType)" }, "Arial", false },
        { "the same two the other way round", { "Arial (TrueType)", "Arial Narrow (Type 1)" }, "Arial", true },
        { "Courier never", { "Courier (TrueType)" }, "Courier", false },
        { "Korean name inside an & item", { "Arial (TrueType)", "Gulim & GulimChe (TrueType)" }, gulim, true },
        { "empty list", {}, "Arial", false },
        { "a face the list does not name", { "Arial (TrueType)", "Times (TrueType)" }, "Verdana", false },
    };
    for (const FontCase& c : cases) {
        // A new object for each row, since VectorFonts would otherwise carry faces over from the
        // rows before.
        TGetVectorFontName fonts(c.list);
        fonts.AddIfVectorFont(c.face);
        EXPECT_EQ(fonts.VectorFonts.contains(c.face), c.added) << c.name;
        // The face is the sole entry and keeps the spelling it was asked by: the Korean name stays
        // Korean though the item says Gulim.
        if (c.added)
            EXPECT_EQ(fonts.VectorFonts, QStringList { c.face }) << c.name;
    }
}

TEST(VectorFontName, KoreanSystemFacesMapByExactName)
{
    EXPECT_EQ(GetLocalFontFaceName("Dotum"), QString::fromUtf8("돋움"));
    EXPECT_EQ(GetLocalFontFaceName("GungsuhChe"), QString::fromUtf8("궁서체"));
    // Case counts: a name that misses the table comes back unchanged.
    EXPECT_EQ(GetLocalFontFaceName("dotum"), QStringLiteral("dotum"));
    EXPECT_EQ(GetLocalFontFaceName("Arial"), QStringLiteral("Arial"));
    EXPECT_EQ(GetEnglishFontFaceName(QString::fromUtf8("바탕")), QStringLiteral("Batang"));

    TGetVectorFontName fonts(QStringList { "Gulim & GulimChe (TrueType)" });
    fonts.AddIfVectorFont(QString::fromUtf8("굴림"));
    // Added under its Korean name, the face is found by its English one too.
    EXPECT_TRUE(fonts.IsVectorFont("Gulim"));
    EXPECT_FALSE(fonts.IsVectorFont("Dotum"));
}

TEST(VectorFontName, InstalledDejaVuSansIsAVectorFont)
{
    TGetVectorFontName fonts;
    // Stops here when no installed fonts were listed, as the checks below need them.
    ASSERT_FALSE(fonts.RegistryFontNames.isEmpty());
    fonts.AddIfVectorFont("DejaVu Sans");
    EXPECT_TRUE(fonts.IsVectorFont("DejaVu Sans")) << fonts.RegistryFontNames.join('\n').toStdString();
    fonts.AddIfVectorFont("No Such Face Anywhere");
    EXPECT_FALSE(fonts.IsVectorFont("No Such Face Anywhere"));
}

} // namespace

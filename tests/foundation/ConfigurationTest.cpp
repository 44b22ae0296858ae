/*
 * Loads the program's configuration inside a scratch folder and checks the versions, folders,
 * settings and fonts that result. The fixture writes Configuration.ini and a registry file, and
 * load then sets up the paths before it reads the settings. The results land in global variables
 * that outlive a test, so the tests load again before they read them, and those that change a
 * global by hand put it back or clear it.
 */
#include "FoundationFixture.h"
#include "foundation/Configuration.h"
#include "foundation/Exception.h"
#include "foundation/ProgramFont.h"
#include "platform/IniFile.h"

#include <QFileInfo>
#include <unistd.h>

namespace {

struct Configuration : FoundationFixture {
    void load()
    {
        InitProgramPaths();
        LoadConfiguration();
    }
    void writeConfig(const QByteArray& text) { writeText(userFolder() + "/Configuration.ini", text); }
    // The registry is an INI file here. A section name is RegistryRoot without its leading
    // backslash, followed by a subkey such as Common or Directory.
    void writeRegistry(const QByteArray& text) { writeText(scratch.path() + "/config/Haldmere/Registry.ini", text); }
};

} // namespace

TEST_F(Configuration, VersionsAndFoldersWithNothingConfigured)
{
    load();
    EXPECT_EQ(ProgramVersion, "11.0");
    EXPECT_EQ(CurrentFileVersion, 303);
    EXPECT_EQ(PreviousFileVersion, 300);
    EXPECT_EQ(OldFileVersion, 240);
    EXPECT_EQ(RegistryRoot, "\\Software\\Haldmere\\LumoraViewer\\11.0");
    EXPECT_EQ(AppDataFolder, scratch.path() + "/config/");
    EXPECT_EQ(InstallFolder, resources());
    EXPECT_EQ(ProgramFolder, InstallFolder);
    EXPECT_EQ(UserFolder, userFolder());
    EXPECT_EQ(UserDezudezFolder, userFolder() + "/Dezudez");
    EXPECT_TRUE(QFileInfo(UserDezudezFolder).isDir());
    // The effective user id is part of the name, so two users who share a temporary folder get
    // different ones.
    EXPECT_EQ(TempFolder, scratch.path() + "/tmp/lumora-" + QString::number(geteuid()));
    EXPECT_EQ(BinFolder, resources() + "/Bin");
    EXPECT_EQ(BinDezudezFolder, resources() + "/Bin/Dezudez");
    EXPECT_EQ(ColorFolder, resources() + "/Color");
    EXPECT_EQ(TextureFolder, resources() + "/Texture");
    EXPECT_EQ(StyleFolder, userFolder() + "/Style") << "styles are the user's";
    EXPECT_EQ(VStyleFolder, userFolder() + "/VStyle");
    EXPECT_EQ(ShippedStyleFolder, resources() + "/Style") << "the shipped ones are read where they lie";
    EXPECT_EQ(ShippedVStyleFolder, resources() + "/VStyle");
    EXPECT_EQ(TreatmentFolder, userFolder() + "/Treatment") << "tables are the user's";
    EXPECT_EQ(DezudezOpenFolder, InstallFolder);
}

// Settings files never fall back to the root folder: with no Dezudez
// folder known a settings file has no name, reads as empty and is not written.
TEST_F(Configuration, SettingsFilesNeedTheDezudezFolder)
{
    load();
    EXPECT_EQ(UserDezudezFile("Main.ini"), userFolder() + "/Dezudez/Main.ini");
    const QString saved = UserDezudezFolder;
    UserDezudezFolder.clear();
    EXPECT_TRUE(UserDezudezFile("Main.ini").isEmpty());
    {
        platform::TIniFile ini(UserDezudezFile("Main.ini"));
        EXPECT_FALSE(ini.Loaded());
        ini.WriteInteger("History", "Count", 0);
        EXPECT_FALSE(ini.UpdateFile());
    }
    // The name is relative, so this looks in the working directory. The TIniFile is already
    // destroyed here, so a write from its destructor would show up too.
    EXPECT_FALSE(QFileInfo::exists("Main.ini"));
    UserDezudezFolder = saved;
}

TEST_F(Configuration, SettingsWithAndWithoutConfigurationIni)
{
    struct Case {
        const char* name;
        QByteArray config;  // empty: no Configuration.ini
        QByteArray registry;
        const char* language;
        const char* select;
        const char* units;
        const char* font;
        const char* openFolder;  // empty: the install folder
    };
    // Once Configuration.ini exists, the registry no longer counts for these settings: in the
    // third row the registry says English, but the missing key gives Korean. With neither file the
    // language is English. The font name is never taken from the registry. The last row also shows
    // that section and key names match in any case and that spaces around a value are dropped.
    const Case cases[] = {
        { "nothing", "", "", "English", "READ", "uCm", "Microsoft Sans Serif", "" },
        { "registry only",
            "",
            "[Software\\Haldmere\\LumoraViewer\\11.0\\Common]\nLanguage=Korean\nSelect=MERGE\nTUnits=uInch\n"
            "DefaultFontName=Ignored\n[Software\\Haldmere\\LumoraViewer\\11.0\\Directory]\nDezudezOpen=/srv/designs\n",
            "Korean", "MERGE", "uInch", "Microsoft Sans Serif", "/srv/designs" },
        { "configuration without keys", "[Common]\n", "[Software\\Haldmere\\LumoraViewer\\11.0\\Common]\nLanguage=English\n",
            "Korean", "READ", "uCm", "Microsoft Sans Serif", "" },
        { "configuration with keys",
            "[common]\nlanguage = English \nDefaultFontName=DejaVu Sans\nSelect=MERGE\nTUnits=uDot\n"
            "[Directory]\nDezudezOpen=/home/d\n",
            "[Software\\Haldmere\\LumoraViewer\\11.0\\Common]\nLanguage=Korean\nSelect=READ\n", "English", "MERGE",
            "uDot", "DejaVu Sans", "/home/d" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The rows share one scratch folder, so files left by the row before would change the
        // result of the next.
        QFile::remove(userFolder() + "/Configuration.ini");
        QFile::remove(scratch.path() + "/config/Haldmere/Registry.ini");
        if (!c.config.isEmpty())
            writeConfig(c.config);
        if (!c.registry.isEmpty())
            writeRegistry(c.registry);
        load();
        EXPECT_EQ(LanguageName, c.language);
        EXPECT_EQ(SelectMode, c.select);
        EXPECT_EQ(MeasureUnit, c.units);
        EXPECT_EQ(ProgramFontName, c.font);
        EXPECT_EQ(DezudezOpenFolder, *c.openFolder ? QString(c.openFolder) : InstallFolder);
    }
}

TEST_F(Configuration, RegistryFoldersOverrideTheInstallLayout)
{
    // DefaultDir moves the folders that have no key of their own, such as Texture. Bin also moves
    // the Dezudez folder below it, while Style moves only the user's styles and leaves the shipped
    // ones under /opt/lum.
    writeRegistry("[Software\\Haldmere\\LumoraViewer\\11.0\\Directory]\nDefaultDir=/opt/lum\nBin=/opt/bin\nColor=/opt/colours\nStyle=/data/styles\n");
    load();
    EXPECT_EQ(InstallFolder, "/opt/lum");
    EXPECT_EQ(BinFolder, "/opt/bin");
    EXPECT_EQ(BinDezudezFolder, "/opt/bin/Dezudez");
    EXPECT_EQ(ColorFolder, "/opt/colours");
    EXPECT_EQ(TextureFolder, "/opt/lum/Texture");
    EXPECT_EQ(StyleFolder, "/data/styles");
    EXPECT_EQ(ShippedStyleFolder, "/opt/lum/Style");
}

TEST_F(Configuration, FolderThatCannotBeMadeStopsStartUp)
{
    // A file where the per-user folder must go.
    writeText(scratch.path() + "/config/Haldmere", "not a folder");
    // This stands outside the try block, so the expected exception has to come from
    // LoadConfiguration.
    InitProgramPaths();
    try {
        LoadConfiguration();
        FAIL() << "no exception";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), "Cannot create " + scratch.path() + "/config/Haldmere");
    }
}

TEST_F(Configuration, WrittenDefaultFontComesBackAndFontsApply)
{
    load();
    writeText(UserDezudezFolder + "/status.ini", "[Font]\nName=Status Face\n");
    QFont font;
    ReadDefaultFont(UserDezudezFolder + "/status.ini", font, "Font");
    EXPECT_EQ(font.family(), "Status Face");  // no Configuration.ini, no registry value

    QFont chosen;
    chosen.setFamily("Chosen Face");
    // The font goes to Configuration.ini whatever the other two arguments say. From then on
    // ReadDefaultFont prefers it to the name in status.ini.
    ASSERT_TRUE(WriteDefaultFont("unused", chosen, "unused"));
    ReadDefaultFont(UserDezudezFolder + "/status.ini", font, "Font");
    EXPECT_EQ(font.family(), "Chosen Face");

    // Configuration.ini now exists without a Language key: the next start reads "Korean".
    load();
    EXPECT_EQ(LanguageName, "Korean");

    // Without a program font only the size changes, from 20 to 8 points, and the family stays.
    // With one, the family is replaced as well.
    ProgramFont.reset();
    QFont f("Some Face", 20);
    ApplyProgramFont(f);
    EXPECT_EQ(f.family(), "Some Face");
    EXPECT_EQ(f.pointSize(), 8);
    ProgramFont = std::make_unique<QFont>("Program Face");
    ApplyProgramFont(f);
    EXPECT_EQ(f.family(), "Program Face");
    ProgramFont.reset();
}

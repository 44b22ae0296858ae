/*
 * Fills the global folders, versions and user settings that the rest of the program reads.
 * InitProgramPaths sets the version, install folder and registry root without creating anything;
 * LoadConfiguration builds on those values, so it has to come second. It creates the folders it
 * needs, then takes the settings from the user's ini file if there is one and from the registry
 * otherwise. Most folders can be redirected by a registry value and default to a place under the
 * install or user folder.
 */
#include "foundation/Configuration.h"

#include "foundation/CombinePath.h"
#include "foundation/Exception.h"
#include "platform/IniFile.h"
#include "platform/RegistryIniFile.h"
#include "platform/UserFolders.h"

#include <QDir>
#include <QFileInfo>

QString ProgramVersion;
QString InstallFolder;
QString AppDataFolder;
uint16_t CurrentFileVersion = 0;
uint16_t PreviousFileVersion = 0;
uint16_t OldFileVersion = 0;
QString RegistryRoot;
QString TempFolder;
QString ProgramFolder;
QString UserFolder;
QString UserDezudezFolder;
QString BinFolder;
QString BinDezudezFolder;
QString ColorFolder;
QString TextureFolder;
QString StyleFolder;
QString VStyleFolder;
QString ShippedStyleFolder;
QString ShippedVStyleFolder;
QString TreatmentFolder;
QString DezudezOpenFolder;
QString LanguageName;
QString ProgramFontName;
QString SelectMode;
QString MeasureUnit;
TStringTable CommonStrings;

namespace {

const QString Directory = QStringLiteral("Directory");
const QString Common = QStringLiteral("Common");

// Makes one level only, because QDir::mkdir does not create parents; callers make the outer folder
// first. A plain file of the same name is not accepted as a folder, so the mkdir fails and the
// exception is thrown.
void ensureFolder(const QString& folder)
{
    if (QFileInfo(folder).isDir())
        return;
    if (!QDir().mkdir(folder))
        throw Exception(QStringLiteral("Cannot create ") + folder);
}

// The registry value wins; without one the folder is the subfolder of that name in InstallFolder.
QString registryFolder(const platform::TRegistryIniFile& registry, const QString& name)
{
    return registry.ReadString(Directory, name, CombinePath(InstallFolder, name));
}

} // namespace

QString DefaultProgramFontName() { return QStringLiteral("Microsoft Sans Serif"); }

// Valid once LoadConfiguration has completed UserFolder; before that the path lacks its folder
// part.
QString ConfigurationFileName() { return UserFolder + QStringLiteral("/Configuration.ini"); }

QString UserDezudezFile(const QString& name)
{
    return UserDezudezFolder.isEmpty() ? QString() : UserDezudezFolder + u'/' + name;
}

QString GetSpecialFolderPath(int folderId, bool addSlash)
{
    if (folderId != CSIDL_APPDATA)
        return QString();
    QString path = platform::configFolder();
    if (addSlash && !path.endsWith(u'/'))
        path += u'/';
    return path;
}

QString ReadInstallFolder()
{
    // The key contains ProgramVersion, so that must be set before this function runs.
    const platform::TRegistryIniFile registry(QStringLiteral("Software\\Haldmere\\LumoraViewer\\") + ProgramVersion);
    const QString dir = registry.ReadString(Directory, QStringLiteral("DefaultDir"), QString());
    if (!dir.isEmpty())
        return dir;
    return CombinePath(platform::installFolder(), QStringLiteral("resources"));
}

void InitProgramPaths()
{
    // Has to be first: ReadInstallFolder and RegistryRoot below both build on it.
    ProgramVersion = QStringLiteral("11.0");
    InstallFolder = ReadInstallFolder();
    AppDataFolder = GetSpecialFolderPath(CSIDL_APPDATA, true);
    CurrentFileVersion = 303;
    PreviousFileVersion = 300;
    OldFileVersion = 240;
    RegistryRoot = QStringLiteral("\\Software\\Haldmere\\LumoraViewer\\") + ProgramVersion;
}

void LoadConfiguration()
{
    QString missing;
    if (!platform::EnsureUserFolders(&missing))
        throw Exception(QStringLiteral("Cannot create ") + missing);
    // An empty result means the folder could not be had; tempFolderPath then supplies the name for
    // the message.
    TempFolder = platform::tempFolder();
    if (TempFolder.isEmpty())
        throw Exception(QStringLiteral("Cannot create ") + platform::tempFolderPath());
    ProgramFolder = InstallFolder;
    // AppDataFolder already ends with "/", so no separator is added. UserFolder is built in two
    // steps, each created before the next, since ensureFolder makes a single level.
    UserFolder = AppDataFolder + QStringLiteral("Haldmere");
    ensureFolder(UserFolder);
    UserFolder += QStringLiteral("/LumoraViewer") + ProgramVersion;
    ensureFolder(UserFolder);

    const platform::TRegistryIniFile registry(RegistryRoot + u'\\');
    const platform::TIniFile config(ConfigurationFileName());
    // The ini file, when present, replaces the registry for the five settings below rather than
    // adding to it: a key missing from the file takes the default given here, not the registry's
    // value.
    const bool hasConfig = QFileInfo(ConfigurationFileName()).isFile();

    BinFolder = registryFolder(registry, QStringLiteral("Bin"));
    if (hasConfig) {
        // The fallback language differs by branch: Korean when the ini file exists but has no
        // Language key, English when neither source names one.
        LanguageName = config.ReadString(Common, QStringLiteral("Language"), QStringLiteral("Korean"));
        ProgramFontName = config.ReadString(Common, QStringLiteral("DefaultFontName"), DefaultProgramFontName());
        SelectMode = config.ReadString(Common, QStringLiteral("Select"), QStringLiteral("READ"));
        MeasureUnit = config.ReadString(Common, QStringLiteral("TUnits"), QStringLiteral("uCm"));
        DezudezOpenFolder = config.ReadString(Directory, QStringLiteral("DezudezOpen"), InstallFolder);
    } else {
        LanguageName = registry.ReadString(Common, QStringLiteral("Language"), QStringLiteral("English"));
        SelectMode = registry.ReadString(Common, QStringLiteral("Select"), QStringLiteral("READ"));
        MeasureUnit = registry.ReadString(Common, QStringLiteral("TUnits"), QStringLiteral("uCm"));
        DezudezOpenFolder = registry.ReadString(Directory, QStringLiteral("DezudezOpen"), InstallFolder);
        // The registry is not asked for a font, so without an ini file the default face is used.
        ProgramFontName = DefaultProgramFontName();
    }
    ColorFolder = registryFolder(registry, QStringLiteral("Color"));
    TextureFolder = registryFolder(registry, QStringLiteral("Texture"));
    // The styles that come with the program are read where they were
    // installed; the user's own are kept, and written, in the user's folder.
    ShippedStyleFolder = CombinePath(InstallFolder, QStringLiteral("Style"));
    ShippedVStyleFolder = CombinePath(InstallFolder, QStringLiteral("VStyle"));
    StyleFolder = registry.ReadString(Directory, QStringLiteral("Style"), UserFolder + QStringLiteral("/Style"));
    // Unlike StyleFolder, this one has no registry override.
    VStyleFolder = UserFolder + QStringLiteral("/VStyle");
    // Tables are written by the user: their folder is the user's, not the
    // read-only install folder's.
    TreatmentFolder =
        registry.ReadString(Directory, QStringLiteral("Treatment"), UserFolder + QStringLiteral("/Treatment"));

    BinDezudezFolder = BinFolder + QStringLiteral("/Dezudez");
    UserDezudezFolder = UserFolder + QStringLiteral("/Dezudez");
    // Only this subfolder of UserFolder is created here; the style and treatment folders are just
    // named. It relies on UserFolder having been made above.
    ensureFolder(UserDezudezFolder);
}

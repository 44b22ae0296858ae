// Program folders, versions and the user's configuration. Two steps fill the
// globals before any window exists: InitProgramPaths, then LoadConfiguration.
//
// Folders on this system: AppDataFolder is the per-user settings folder
// ($XDG_CONFIG_HOME) with a trailing "/"; InstallFolder is the shipped
// resources/ folder unless the registry names another; TempFolder is the
// private per-user temporary folder.
#pragma once

#include "foundation/StringTable.h"

#include <QString>
#include <cstdint>

extern QString ProgramVersion;
extern QString InstallFolder;
extern QString AppDataFolder;
extern uint16_t CurrentFileVersion;
extern uint16_t PreviousFileVersion;
extern uint16_t OldFileVersion;
extern QString RegistryRoot;
extern QString TempFolder;
extern QString ProgramFolder;
extern QString UserFolder;
extern QString UserDezudezFolder;
extern QString BinFolder;
extern QString BinDezudezFolder;
extern QString ColorFolder;
extern QString TextureFolder;
// The user's bitmap and vector style folders (written by the style chart)
// and those of the styles shipped in the install folder (only read).
extern QString StyleFolder;
extern QString VStyleFolder;
extern QString ShippedStyleFolder;
extern QString ShippedVStyleFolder;
extern QString TreatmentFolder;
extern QString DezudezOpenFolder;
extern QString LanguageName;
extern QString ProgramFontName;
extern QString SelectMode;
extern QString MeasureUnit;

// The shared button and menu words: section "Common".
extern TStringTable CommonStrings;

// Shell folder ids that GetSpecialFolderPath knows.
constexpr int CSIDL_APPDATA = 0x001A;

void InitProgramPaths();
QString ReadInstallFolder();
// The folder of a shell folder id, with a trailing "/" when addSlash is set;
// empty for an id this system has no folder for.
QString GetSpecialFolderPath(int folderId, bool addSlash);
// Makes the user's configuration, data and cache folders first (a new account
// has none). Throws Exception("Cannot create " + folder) when a folder it
// needs can neither be found nor made.
void LoadConfiguration();

// The face name the program font takes when nothing is configured.
QString DefaultProgramFontName();
QString ConfigurationFileName();  // UserFolder + "/Configuration.ini"
// A settings file of the user's Dezudez folder: UserDezudezFolder + "/" +
// name, or empty while that folder is not known, so that nothing is read
// from or written to the root folder instead (an ini file of an empty name
// reads as empty and refuses to be written).
QString UserDezudezFile(const QString& name);

// File type codes: the small number by which the loaders, the writers, the
// save dialogs and the file manager tell file kinds apart. The save-only
// codes (21 to 26) never come from an extension; the save dialogs make them.
#pragma once

#include <QString>
#include <cstdint>

enum TFileTypeCode : uint8_t {
    ftUnknown = 0,
    ftVaz = 1,
    ftTfc = 2,
    ftT3d = 3,
    ftWea = 4,
    ftWav = 5,
    ftKnt = 6,
    ftVst = 7,
    ftBmp = 8,
    ftJpg = 9,
    ftPct = 10,
    ftPcx = 11,
    ftPng = 12,
    ftPsd = 13,
    ftRas = 14,
    ftTga = 15,
    ftTif = 16,
    ftEps = 17,
    ftDxf = 18,
    ftSvg = 19,
    ftPil = 20,
    ftVazOlder = 21,  // .vaz in the older version 300
    ftTfcOlder = 22,  // .tfc in the older version 300
    ftVstOlder = 23,
    ftT3dOlder = 24,  // .t3d in the older version 300
    ftVaz240 = 25,  // .vaz in the version-240 layout
    ftTfc240 = 26,  // .tfc in the version-240 layout
    ftByExtension = 27,
    ftCmb = 28,
    ftJqd = 29,
    ftStp = 30,
    ftMcw = 31,
    ftMtl = 32,
    ftWal = 33,
    ftApt = 34,
};

// The code of an extension given with its dot, compared in lower case; 0
// for any other text (no aliases: ".jpeg", ".tiff" and "vaz" give 0).
uint8_t GetFileTypeFromExt(const QString& extension);

// The extension a type code writes (".vaz" for 1 and 25 ...); empty for the
// codes that have none of their own (21 to 24, 27 and unknown codes).
QString FileTypeExtension(uint8_t type);

// name with the type's extension appended unless it already ends with it
// (letter case ignored); unchanged for codes without an extension.
QString TypeToExtension(const QString& name, uint8_t type);

// A name typed for a save as the type: a design or picture extension of
// another type (".vaz" typed while ".tfc" is chosen) is replaced by the
// type's; any other name gets the type's extension as TypeToExtension does.
QString NameForType(const QString& name, uint8_t type);

// The extension of a file name: the text from its last dot on, dot
// included; empty when the name part has no dot.
QString FileExtension(const QString& name);

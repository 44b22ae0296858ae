// The 32-byte head of every native file: magic "QV", format version, canvas
// size record, pixel depth and storage mode; and the version tables of the
// file kinds. Older files that have no magic keep their own first bytes in
// the same record (see OldDesignFile.cpp).
#pragma once

#include "foundation/CanvasSize.h"

#include <array>
#include <cstdint>

class QIODevice;
namespace platform {
class BinaryReader;
}

// Design-file versions.
constexpr uint16_t DesignVersionCurrent = 303;
constexpr uint16_t DesignVersionOlder = 300;
constexpr uint16_t DesignVersion240 = 240;
// Below this (or without the magic) a file has the older layout.
constexpr uint16_t DesignVersionFirstContainer = 210;
// Versions that carry the layers-present byte and the vector-present byte.
constexpr uint16_t DesignVersionLayers = 230;
constexpr uint16_t DesignVersionVectors = 240;

constexpr uint8_t DesignMagic0 = 'Q';
constexpr uint8_t DesignMagic1 = 'V';

struct DesignFileHeader {
    static constexpr int Size = 32;

    uint8_t Magic0 = 0;
    uint8_t Magic1 = 0;
    uint16_t Version = 0;
    CanvasSizeInfo CanvasSize;
    uint16_t BitsPerPixel = 0;
    uint8_t Storage = 0;
    std::array<uint8_t, 13> Unused {};  // never read; written as the caller left them

    // Magic and version, as LumVersion('Q', 'V', version) builds them.
    void SetVersion(uint16_t version);
    bool HasMagic() const { return Magic0 == DesignMagic0 && Magic1 == DesignMagic1; }
    // The file has the container layout (magic and a version of 210 or more).
    bool IsContainer() const { return HasMagic() && Version >= DesignVersionFirstContainer; }
    // The first four bytes as one little-endian word.
    uint32_t Head() const;

    bool Read(QIODevice& file);  // false on a short read
    bool Read(platform::BinaryReader& in);
    bool Write(QIODevice& file) const;
};

// The newest version a reader takes for a file type code.
uint16_t GetMaxFileVersion(uint8_t type);
// The first version whose palette stream has layout 2 for a type code.
uint16_t GetPaletteStreamVersion(uint8_t type);
// The palette layout (record mode) of a container of this version and type.
int PaletteLayoutFor(uint16_t version, uint8_t type);
// The palette layout the writers use for a version.
int PaletteLayoutWritten(uint16_t version);

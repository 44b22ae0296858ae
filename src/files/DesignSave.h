// Saving a document by file type: the dispatcher and the writers of the
// program's own raster designs (.vaz and .tfc in the current, the older and
// the version-240 layout).
//
// Every writer puts the whole file under a temporary name in the target's
// folder and renames it over the target only when every block was written,
// so a failed save leaves the old file byte for byte as it was and the
// document named and marked as before. Only a successful save takes the file
// over (name, folder, type, modified flag cleared).
#pragma once

#include "foundation/MessageCode.h"

#include <QString>
#include <cstdint>

struct TDesignDocument;

// Results that are no failure: nothing was written because the user chose
// so or the layout cannot hold the design. They carry no message kind, so
// ShowMessageCode shows nothing for them; the document is not renamed and
// stays modified.
constexpr TMessageCode SaveCancelled = 0x00000201u;
// Vector objects cannot go into the older layouts; the caller tells the
// user with item 102 of the "Message" texts (ShowSaveResult).
constexpr TMessageCode SaveRefusedVectors = 0x00000202u;
// A 24-bit design cannot go into an EPS file: nothing is written and the
// caller shows item 70 of the "Message" texts (ShowSaveResult).
constexpr TMessageCode SaveRefusedEps = 0x00000203u;
inline bool IsNotSaved(TMessageCode code)
{
    return code == SaveCancelled || code == SaveRefusedVectors || code == SaveRefusedEps;
}

// Whether SaveToFile writes files of the type in this build: the program's
// own design layouts and the pictures the imaging kit writes always, the
// vector, 3D and SVG kinds through the routes of the subsystems that set them.
bool CanWriteType(uint8_t type);
// CanWriteType for an image of the depth: EPS takes 8-bit images only.
bool CanWriteTypeAtDepth(uint8_t type, int bitsPerPixel);
// The design type an image of this depth is saved as: 1 (.vaz) for 8 bits
// a pixel, 2 (.tfc) for any other depth.
uint8_t DesignTypeForDepth(int bitsPerPixel);
// The drawing files (.vst, .svg): they hold the current layer's vector
// objects only, no pixels, no other layer, so writing one is an export.
bool WritesObjectsOnly(uint8_t type);
// Whether File > Save and the close question write a design of the type
// over its own file: the design layouts, and the 3D kinds while their route
// is set. A picture (a type written through the imaging kit) or a drawing
// is saved as a new design instead, never over the file it was opened from.
bool SavesInPlace(uint8_t type);
// Whether a save as the type writes the work area alone: the document has a
// work area on its image and the type's writer keeps to it. Such a file is
// an export, not the design: SaveToFile leaves the document's name, folder,
// type and modified state as they were.
bool SavesWorkAreaOnly(const TDesignDocument& document, uint8_t type);

// Writes the document as a file of the type and takes it over on success,
// unless only its work area was written (SavesWorkAreaOnly); the autosave
// then writes it under that name without asking for one.
// storage is the header's storage byte (2 compresses the pixel blocks).
TMessageCode SaveToFile(TDesignDocument& document, const QString& folder, const QString& name, uint8_t storage,
    uint8_t type);
// Save and Close: the whole design, whatever work area is drawn on it. Only
// Save As writes the area alone, under a name the user gives for it.
TMessageCode SaveWholeDesign(TDesignDocument& document, const QString& folder, const QString& name,
    uint8_t storage, uint8_t type);
// .vaz / .tfc of version 303 or 300: container (the work area's rectangle
// only, when there is one), layers-present byte, layer section, vector block.
TMessageCode SaveToTEXTFC(TDesignDocument& document, const QString& folder, const QString& name, uint8_t storage,
    uint16_t version);
// Types 25 and 26: the version-240 layout; 0 without writing for others.
TMessageCode SaveToOldFile(TDesignDocument& document, const QString& folder, const QString& name, uint8_t type,
    uint8_t storage);

// The path of the JPEG copy beside a design: its final extension replaced by
// ".jpg" (appended when the name has none).
QString JpegCopyPath(const QString& folder, const QString& name);

// The design as a current-version .vaz / .tfc at path, always the whole
// image; what the autosave writes (AutoSave.cpp).
TMessageCode WriteWholeDesign(TDesignDocument& document, const QString& path, uint8_t storage);

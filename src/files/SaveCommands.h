// The save commands the document window runs: File > Save with its Save
// dialog, the "JPEG Option" dialog of JPEG writes, and the autosave driver.
// These are the forms around the writers of DesignSave.h and AutoSave.h:
// they ask, then tell the user what a writer reported.
#pragma once

#include "platform/kit/KitFile.h"

#include "foundation/MessageCode.h"

#include <QString>
#include <cstdint>
#include <functional>

// The kit's JPEG format and quality for a choice of the JPEG panel (kind 0
// Low, 1 Medium, 2 High).
struct TJpegChoice {
    kit::FileFormat Format = kit::Jpeg;
    int Quality = 0;
};
TJpegChoice JpegChoiceFor(int kind, int level);

class QDialog;
class QFileDialog;
class QWidget;
class TStatusProgress;
class TUnionBitmap;
struct TDesignDocument;

// What the frame lends the commands.
struct TSaveContext {
    QFileDialog* SaveDialog = nullptr;  // the frame's one shared Save dialog
    uint8_t StorageMode = 2;  // the header's storage byte
    QWidget* Owner = nullptr;  // parent of the questions and notices
    bool Tool3DActive = false;  // the 3D mapping tool is the active tool
    // Runs the Save dialog modally; the dialog's own exec when none.
    std::function<int(QDialog&)> ExecModal;
};

// File > Save: names a never-saved design through the Save dialog, backs
// the old file up and writes the whole design, work area or not. A picture is
// never written over: it is named as a new .vaz / .tfc design by its depth
// instead. A design holding 3D mapping data is written as a .t3d
// (SavesAs3DDesign). Shows the message of a failure itself.
void SaveAsDialog(TDesignDocument& document, TSaveContext& context);

// Whether File > Save and the close question's Yes write a design of the
// type as a .t3d instead: it holds 3D mapping grids or copies, which no
// other type keeps, and the .t3d writer is there. Its name then takes
// ".t3d" in place of its design or picture extension (NameForType).
bool SavesAs3DDesign(bool holds3DData, uint8_t type);

// Asks for the JPEG compression through the "JPEG Option" dialog; false
// when the dialog is not confirmed.
bool AskJpegChoice(QWidget* owner, TJpegChoice& choice);

// Writes image as a JPEG file of the choice (8-bit images in full colour),
// the rows reported to progress when given. 0, or 0x40000105 when the write
// fails.
TMessageCode WriteJpegFile(TUnionBitmap& image, const QString& path, int32_t dpi, const TJpegChoice& choice,
    TStatusProgress* progress);

// Asks for the JPEG compression and writes image as a JPEG file (8-bit
// images in full colour). SaveCancelled when the dialog is not confirmed,
// 0x40000105 when the write fails.
TMessageCode SaveToJPEG(TUnionBitmap& image, const QString& path, int32_t dpi, QWidget* owner);

// The autosave of the active document: picks the type by depth, names the
// design once through the Save dialog, shows the notice while writing and
// the message of a failure.
void AutoSave(TDesignDocument& document, TSaveContext& context);

// Asks whether to save the work area alone (item 88 of the "Message"
// texts, OK and Cancel); true on OK.
bool AskSaveWithWorkArea();

// Shows what a save reported: nothing for success or a cancel, item 102 of
// the "Message" texts for a refusal, else the code's message with OK.
void ShowSaveResult(TMessageCode code);

// The default name of a never-saved design: "Noname%d%s".
QString DefaultDesignName(int32_t canvasNo, const QString& extension);
// The Save dialog's start folder: "Main.ini" [FileManager] DirectoryName.
QString SaveDialogStartFolder();

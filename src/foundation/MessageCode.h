// Message codes: a 32-bit code whose top two bits give the kind (error,
// warning, information); a fixed table maps each code to its item of the
// "Message" texts. Dialogs go through one replaceable handler, so tests can
// answer them without a window.
#pragma once

#include <QString>
#include <cstdint>
#include <functional>

using TMessageCode = uint32_t;

constexpr TMessageCode MessageKindMask = 0xC0000000u;
constexpr TMessageCode MessageKindError = 0x40000000u;
constexpr TMessageCode MessageKindWarning = 0x80000000u;
constexpr TMessageCode MessageKindInformation = 0xC0000000u;

// Codes with one meaning across the program.
constexpr TMessageCode NoError = 0;  // what a model function returns when it succeeded
constexpr TMessageCode ErrRuntimeCall = 0x40000001u;  // text: strerror(errno)
constexpr TMessageCode ErrNoMemory = 0x40000010u;
constexpr TMessageCode ErrCreateFile = 0x40000100u;
constexpr TMessageCode ErrOpenFile = 0x40000101u;
constexpr TMessageCode ErrFileMissing = 0x40000102u;
constexpr TMessageCode ErrReadFile = 0x40000104u;
constexpr TMessageCode ErrWriteFile = 0x40000105u;
// A file that no reader of the program takes; shown with the file's name.
constexpr TMessageCode ErrNotAPicture = 0x40000106u;
// The file is there but the user may not read it.
constexpr TMessageCode ErrFileNoPermission = 0x40000107u;
// An SVG file without the XML declaration that every SVG reader needs.
constexpr TMessageCode ErrSvgNoDeclaration = 0x40000108u;
// A drawing with points farther out than a design can hold.
constexpr TMessageCode ErrDrawingBeyondReach = 0x4000010Bu;
// A motif library that would be larger than its reader takes: not written.
constexpr TMessageCode ErrLibraryTooLarge = 0x4000010Eu;
// An SVG file that would be larger than its reader takes: not written.
constexpr TMessageCode ErrSvgTooLarge = 0x4000010Fu;
constexpr TMessageCode ErrCreateWindow = 0x40000200u;
constexpr TMessageCode InfoNewerFileVersion = 0xC0000017u;
// A picture opened as a 256-colour design with more colours than it holds:
// the closest colours it can hold were taken.
constexpr TMessageCode InfoPictureColoursReduced = 0xC000001Au;
// A library item or motif too large to be placed as one piece: nothing read.
constexpr TMessageCode ErrPieceTooLargeToPlace = 0xC000001Bu;
// A design opened without its vector objects: their block could not be read.
constexpr TMessageCode WarnVectorsUnread = 0x80000030u;
// A vector command whose result a design could not hold: nothing changed.
constexpr TMessageCode WarnBeyondVectorReach = 0x80000031u;
// A full-colour piece (pasted, floated) cannot go into a 256-colour design.
constexpr TMessageCode InfoFullColourPiece = 0xC000001Cu;
// A design that holds the most layers a design can: no layer is added.
constexpr TMessageCode InfoLayerLimit = 0xC000001Du;
// An image filter whose result is the image as it was: nothing to record.
constexpr TMessageCode InfoFilterChangedNothing = 0xC000001Eu;
// The design's work files in the temporary folder could not be written or
// read back: the step just made may not undo whole.
constexpr TMessageCode WarnWorkFilesFailed = 0x80000036u;
// Scanning: no scanner found; the device reported an error (texts take the
// device and SANE's words for the error); its image could not be read (the
// text takes the device).
constexpr TMessageCode ErrNoScanner = 0x40000700u;
constexpr TMessageCode ErrScannerReported = 0x40000701u;
constexpr TMessageCode ErrScanUnreadable = 0x40000702u;
// A colour book whose file is there but cannot be opened: the program
// starts without it (the text takes the file's name as extra text).
constexpr TMessageCode WarnColourBookUnopened = 0x80000034u;
// Styles of the chart whose files could not be read: they show blank (the
// text takes their names as extra text).
constexpr TMessageCode WarnStylesUnread = 0x80000035u;
// A mirror edit closed with images a design could not hold: kept without them.
constexpr TMessageCode WarnMirrorImagesBeyondReach = 0x80000032u;
// Library pages printed from the palette window with nothing to print: no
// colour book, no user library read, no page of the library in the range.
constexpr TMessageCode WarnNoColourBookToPrint = 0x80000037u;
constexpr TMessageCode WarnNoUserLibraryToPrint = 0x80000038u;
constexpr TMessageCode WarnNoLibraryPagesToPrint = 0x80000039u;

// The dialog kinds, in the order of the class library's message dialog.
enum TMsgDlgType { mtWarning, mtError, mtInformation, mtConfirmation, mtCustom };

// Button set: one bit per button.
using TMsgDlgButtons = uint16_t;
constexpr TMsgDlgButtons mbYes = 1 << 0;
constexpr TMsgDlgButtons mbNo = 1 << 1;
constexpr TMsgDlgButtons mbOK = 1 << 2;
constexpr TMsgDlgButtons mbCancel = 1 << 3;
constexpr TMsgDlgButtons mbAbort = 1 << 4;
constexpr TMsgDlgButtons mbRetry = 1 << 5;
constexpr TMsgDlgButtons mbIgnore = 1 << 6;
constexpr TMsgDlgButtons mbOKCancel = mbOK | mbCancel;

// Modal results.
constexpr int mrNone = 0;
constexpr int mrOk = 1;
constexpr int mrCancel = 2;
constexpr int mrAbort = 3;
constexpr int mrRetry = 4;
constexpr int mrIgnore = 5;
constexpr int mrYes = 6;
constexpr int mrNo = 7;

struct TMessageRequest {
    TMsgDlgType Kind = mtInformation;
    // A plain message box with OK only (information without extra text),
    // rather than the message dialog with the buttons asked for.
    bool PlainBox = false;
    QString Caption;
    QString Text;
    TMsgDlgButtons Buttons = mbOK;
};

// Shows a request modally and returns the modal result of the button pressed.
using TMessageDialogHandler = std::function<int(const TMessageRequest&)>;

// Replaces the handler; an empty one restores the program's own dialogs.
// Returns the handler that was in place.
TMessageDialogHandler SetMessageDialogHandler(TMessageDialogHandler handler);
int RunMessageDialog(const TMessageRequest& request);

// The item of the "Message" texts a code maps to, or -1.
int MessageItemOf(TMessageCode code);
// The code's text; "Undefined Error" for a code outside the table.
QString GetMessageText(TMessageCode code);
// Shows the code's dialog; returns the modal result, 0 for a code of no kind.
// An empty extraText counts as none.
int ShowMessageCode(TMessageCode code, TMsgDlgButtons buttons, const QString& extraText = QString());
// A file the program could not write (settings, a kept choice): the write
// error with the file's name, OK only.
void ShowFileNotWritten(const QString& path);

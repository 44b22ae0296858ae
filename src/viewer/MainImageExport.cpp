// The document window's part in saving pictures: its vector objects as an
// export sees them, the JPEG options for a .jpg, and the extra JPEG written
// beside a saved design.
#include "viewer/MainImage.h"

#include "files/DesignDocument.h"
#include "files/OtherFormatSave.h"
#include "files/SaveCommands.h"
#include "foundation/ErrorLog.h"
#include "foundation/MessageCode.h"
#include "imaging/UnionBitmap.h"
#include "viewer/MainForm.h"
#include "viewer/MainImageHooks.h"
#include "viewer/RasterizeDialog.h"

namespace {

// Entry number in StringTable of the question asked before the extra JPEG is written.
constexpr int ItemConfirmJpegCopy = 17;

// Answers the export code's questions about vector objects by passing them to the vector engine
// for one window. It keeps a plain reference, which stays valid because the window itself owns
// this object through exportVectors_.
class TWindowExportVectors : public TExportVectors {
public:
    explicit TWindowExportVectors(TMainImageForm& window) : window_(window) {}
    bool HasObjects() override { return Hooks::VectorEngine().HasVectorObjects(&window_); }
    bool HasDrawableObjects() override { return Hooks::VectorEngine().HasDrawableObjects(&window_); }
    int AskRasterize(bool offerAntiAlias) override
    {
        return ExecuteRasterizeDialog(offerAntiAlias, true, MainForm ? MainForm->ExecModal : nullptr);
    }
    void SetNoAntiAlias(bool on) override { window_.VectorNoAntiAlias = on ? 1 : 0; }
    void DrawObjects(TUnionBitmap& picture, const TileRect& source) override
    {
        DrawWindowObjects(window_, picture, source);
    }

private:
    TMainImageForm& window_;
};

} // namespace

// Draws the window's objects tile by tile, since each tile has its own dc. Of source only left and
// top are used, to shift a tile's place in the picture to its place in the design; the extent
// comes from the picture. With source.left 100, a tile part spanning 0 to 256 asks for design
// columns 100 to 356.
void DrawWindowObjects(TMainImageForm& window, TUnionBitmap& picture, const TileRect& source)
{
    const TileRect whole { 0, 0, picture.Width, picture.Height };
    for (int32_t tile = 0; tile < picture.TileColumns * picture.TileRows; ++tile) {
        const TileRect part = picture.ClipToTile(tile, false, whole);
        HDC dc = picture.GetTileDC(tile);
        // A tile without a dc keeps its pixels and the loop goes on to the next one.
        if (!dc)
            continue;
        const TileRect rect { part.left + source.left, part.top + source.top, part.right + source.left,
            part.bottom + source.top };
        Hooks::VectorEngine().DrawObjectsToRect(&window, dc, rect);
        picture.MarkTileChanged(tile);
        picture.ReleaseTileDC(dc, tile);
    }
}

void TMainImageForm::WireExportRecord(TDesignDocument& record)
{
    // Made on the first call and reused when a record is wired again; the record gets a bare
    // pointer, so the window must outlive its use.
    if (!exportVectors_)
        exportVectors_ = std::make_unique<TWindowExportVectors>(*this);
    record.ExportVectors = exportVectors_.get();
    record.AskJpeg = [this](TJpegChoice& choice) { return AskJpegChoice(this, choice); };
    // Taken at wiring time: a later change of AutoSaveJpeg reaches the record only when it is
    // wired again.
    record.JpegCopy = MainForm && MainForm->AutoSaveJpeg;
    record.ConfirmJpegCopy = [this] {
        TMessageRequest request;
        request.Kind = mtInformation;
        request.Caption = QStringLiteral("Information");
        request.Text = StringTable.GetString(ItemConfirmJpegCopy);
        request.Buttons = mbOKCancel;
        return RunMessageDialog(request) == mrOk;
    };
    record.AdditionalSaveJpg = [this](const QString& path) { return AdditionalSaveJpg(path); };
}

// Returns 0 once the file is written, otherwise the message code of the step that failed, after
// logging it.
TMessageCode TMainImageForm::AdditionalSaveJpg(const QString& path)
{
    const QString method = QStringLiteral("TMainImageForm::AdditionalSaveJpg");
    const QString source = QStringLiteral("Viewer\\MainImage");
    TDesignDocument& record = *record_;
    // Set before MakeExportCopy so that it is in force while the copy is made.
    VectorNoAntiAlias = 1;
    TMessageCode code = 0;
    const TileRect rect = ExportRect(record);
    std::unique_ptr<TUnionBitmap> picture = MakeExportCopy(record, rect, true, code);
    if (!picture) {
        WriteErrorLog(code, source, method, __LINE__);
        return code;
    }
    // Declared outside the branch because written may point into it until the save is done.
    std::unique_ptr<TUnionBitmap> colour;
    TUnionBitmap* written = picture.get();
    // An 8-bit picture is converted to 24 bits for the JPEG; other depths are written as they are.
    if (picture->BitsPerPixel == 8) {
        colour = std::make_unique<TUnionBitmap>();
        if (!colour->Create(picture->Width, picture->Height, nullptr, 24)) {
            WriteErrorLog(ErrNoMemory, source, method, __LINE__);
            return ErrNoMemory;
        }
        picture->CopyTilesConverted(*colour);
        written = colour.get();
    }
    constexpr int BestQuality = 2;
    if (!written->SaveToFileWithQuality(path, kit::Jpeg, CanvasSize.DPI, BestQuality)) {
        WriteErrorLog(ErrWriteFile, source, method, __LINE__);
        return ErrWriteFile;
    }
    return 0;
}

/*
 * Writes the current layer's vector objects to a style file, limited to the work area when one is
 * drawn. The area and flags are settled first and shared by the header, the tag and the object
 * block, so that all three describe the same content. The tag goes out first and the objects
 * directly behind it, into an atomic file that is committed only when both are complete. Messages
 * about left-out fills follow the commit.
 */
#include "vectorio/VstSave.h"

#include "files/AtomicFile.h"
#include "files/DesignFileHeader.h"
#include "files/FileType.h"
#include "foundation/CombinePath.h"
#include "foundation/Configuration.h"
#include "foundation/ErrorLog.h"
#include "foundation/MessageCode.h"
#include "foundation/StringTable.h"
#include "imaging/UnionBitmap.h"
#include "imaging/WorkArea.h"
#include "platform/BinaryStream.h"
#include "vector/VecArea.h"
#include "vector/VecBlock.h"

#include <QBuffer>

namespace {

const char* const Method = "TMainImageForm::SaveToVST";
constexpr int FillsStrippedText = 12;

TMessageCode logged(TMessageCode code, int line)
{
    WriteErrorLog(code, QStringLiteral("Viewer\\MainImage"), QString::fromLatin1(Method), line);
    return code;
}

// The selection's bounding rectangle inside the image, when a mask exists.
bool selectionArea(const TDesignDocument& document, const TUnionBitmap& image, TileRect& area)
{
    const VQWorkArea* workArea = document.WorkArea;
    if (!workArea || !workArea->Mask)
        return false;
    // Clipped to the image, so an area reaching past an edge yields only its visible part. One
    // wholly outside counts as no selection, and the full layer is saved.
    const QRect bounds = workArea->Bounds.intersected(QRect(0, 0, image.Width, image.Height));
    if (bounds.isEmpty())
        return false;
    // TileRect's right and bottom lie one past the last pixel, so that right minus left is the
    // width.
    area = { bounds.left(), bounds.top(), bounds.right() + 1, bounds.bottom() + 1 };
    return true;
}

QByteArray headerBytes(const TDesignDocument& document, const TileRect* area, uint8_t storage, uint16_t version)
{
    DesignFileHeader header;
    header.SetVersion(version);
    header.CanvasSize = document.CanvasSize;
    // An area from (40, 10) to (240, 110) gives a custom canvas of 200 by 100. The rest of the
    // size record stays the document's.
    if (area)
        SetCanvasSize(header.CanvasSize, pkCustom, area->right - area->left, area->bottom - area->top);
    // Fixed at 24, whatever depth the document's image has.
    header.BitsPerPixel = 24;
    header.Storage = storage;
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    header.Write(buffer);
    return bytes;
}

// A style keeps outlines only: the user hears that colours and fills the
// objects had were left out of the file.
void tellFillsStripped()
{
    TStringTable strings;
    strings.LoadStrings(BinFolder, LanguageName, QStringLiteral("VecDraw"));
    TMessageRequest request;
    request.Kind = mtInformation;
    request.Text = strings.GetString(FillsStrippedText);
    request.Buttons = mbOK;
    RunMessageDialog(request);
}

} // namespace

// While the style window is showing, the tag and the objects get the same pair of flags; otherwise
// neither gets any. The callback may be unset, so it is tested before it is called.
TVstSaveFlags VstSaveFlags()
{
    constexpr int StyleFlags = VecFlagInsideArea | VecFlagStripFills;
    if (StyleWindowShown && StyleWindowShown())
        return { StyleFlags, StyleFlags };
    return {};
}

TMessageCode SaveToVST(TDesignDocument& document, const QString& folder, const QString& name, uint8_t storage,
    uint16_t version)
{
    const TUnionBitmap* image = document.Image();
    if (!image || !document.Palette)
        return logged(ErrWriteFile, __LINE__);
    TileRect area;
    const bool masked = selectionArea(document, *image, area);
    const TVstSaveFlags flags = VstSaveFlags();
    TVecBlockWriteSource source;
    source.List = &document.VectorStore.Objects;
    source.LayerKey = image->LayerKey;
    // A null area means the whole layer.
    source.Area = masked ? &area : nullptr;
    source.Flags = flags.Objects;
    source.FileVersion = version;
    // An area's objects are written moved by its corner.
    if (!BlockInVecReach(source, true))
        return WarnBeyondVectorReach;
    TAtomicFile file(CombinePath(folder, name));
    // From here on, each failure before the commit must call Cancel.
    if (!file.Open())
        return logged(ErrCreateFile, __LINE__);
    // The tag is made in memory: its writer closes the device it fails on,
    // which the atomic file must not see.
    QByteArray tag;
    QBuffer tagBuffer(&tag);
    tagBuffer.open(QIODevice::WriteOnly);
    const QByteArray header = headerBytes(document, masked ? &area : nullptr, storage, version);
    // The code is passed on as it came, without a log entry from here.
    if (const TMessageCode code = document.vectors().SaveVectorTag(tagBuffer, *document.Palette, flags.Tag, header)) {
        file.Cancel();
        return code;
    }
    QIODevice& device = file.Device();
    if (device.write(tag) != tag.size()) {
        file.Cancel();
        return logged(ErrWriteFile, __LINE__);
    }
    platform::BinaryWriter out(device);
    bool stripped = false;
    // Both are needed: the block writer's own result and the state of the stream beneath it.
    if (!SaveVectorObjects(out, source, &stripped) || !out.ok()) {
        file.Cancel();
        return logged(ErrWriteFile, __LINE__);
    }
    if (!file.Commit())
        return logged(ErrWriteFile, __LINE__);
    // Set while the objects were written, but told only after the commit, so the user never hears
    // about a file that was not saved.
    if (stripped)
        tellFillsStripped();
    return NoError;
}

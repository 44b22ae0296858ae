/*
 * Reads and writes the 3D mapping design as three consecutive sections: the container with palette
 * and image, the mask, and the 3D body. Each section starts where the one before it left the
 * device, so loading and saving must keep the same order. The container's header steers the rest:
 * its version picks one of three mask layouts and its storage mode tells how the pixels are
 * packed. Failures found here are logged and returned as message codes.
 */
#include "mapping3d/T3DFile.h"

#include "colour/Palette.h"
#include "files/AtomicFile.h"
#include "files/DesignFileHeader.h"
#include "files/SarvikFile.h"
#include "files/SarvikTag.h"
#include "foundation/ErrorLog.h"
#include "imaging/CompressedBlock.h"
#include "imaging/SarvikBitmap.h"
#include "imaging/UnionBitmap.h"
#include "mapping3d/Data3D.h"
#include "platform/BinaryStream.h"

#include <QFile>
#include <new>

namespace {

constexpr uint16_t VersionMaskBlock = 222;
constexpr uint16_t VersionMaskStream = 300;

// Returns the code it was given, so that an error path can log and leave in one statement.
TMessageCode fileLogged(TMessageCode code, const char* method, int line)
{
    WriteErrorLog(code, QStringLiteral("Menu3D_F"), QString::fromLatin1(method), line);
    return code;
}

// Reads the oldest mask layout: uncompressed rows packed to whole bytes without further padding,
// so a width of 10 takes 2 bytes a row.
TMessageCode readRows(QIODevice& file, TUnionBitmap& mask, int32_t width, int32_t height)
{
    const int32_t rowBytes = (width + 7) / 8;
    platform::BinaryReader in(file);
    // The size is checked against the rest of the file before a row is read, in 64 bits because
    // the product of two large dimensions can exceed 32.
    if (int64_t(rowBytes) * height > in.remaining())
        return ErrReadFile;
    if (!mask.BeginLineAccess())
        return ErrNoMemory;
    TMessageCode code = NoError;
    // A failure ends the loop rather than the function, so that EndLineAccess below still runs.
    for (int32_t y = 0; y < height && !code; ++y) {
        uint8_t* line = mask.ReadLine(y);
        if (!line || !in.read(line, rowBytes))
            code = ErrReadFile;
        else
            mask.WriteLine(y);
    }
    mask.EndLineAccess();
    return code;
}

TMessageCode readBlock(QIODevice& file, TUnionBitmap& mask, int32_t width, int32_t height, uint8_t mode)
{
    platform::BinaryReader in(file);
    const int64_t n = int64_t(kit::bytesPerLineFor(width, 1)) * height;
    // Deflate data expands at most about 1032 times, so 100 bytes left can hold no more than
    // 103,200 bytes of rows. In the other modes the remaining bytes must cover the full size.
    // Impossible dimensions are thus refused before the bitmap is allocated.
    if (n > (mode == StorageModeZlib ? in.remaining() * 1032 : in.remaining()))
        return ErrReadFile;
    TSarvikBitmap whole;
    if (!whole.Create(width, height, nullptr, 1))
        return ErrNoMemory;
    if (!whole.LoadPixels(file, mode))
        return ErrReadFile;
    return mask.AssignFromSarvik(whole, gdi::SRCCOPY) ? NoError : ErrNoMemory;
}

} // namespace

// Constructor and destructor are defined here because the header only forward-declares the held
// types, and unique_ptr needs them complete to delete them.
TT3DContent::TT3DContent() = default;
TT3DContent::~TT3DContent() = default;

TMessageCode ReadMaskSection(QIODevice& file, const DesignFileHeader& header, int32_t width, int32_t height,
    std::unique_ptr<TUnionBitmap>& mask)
{
    const char* method = "TMenu3DForm::LoadFrom3DFile";
    mask.reset();
    platform::BinaryReader in(file);
    const uint16_t flag = in.u16();
    if (!in.ok())
        return fileLogged(ErrReadFile, method, __LINE__);
    // A zero flag ends the section before the version is looked at, so a newer file without a mask
    // passes this point.
    if (flag == MaskFlagNone)
        return NoError;
    if (header.HasMagic() && header.Version > DesignVersionCurrent)
        return InfoNewerFileVersion;
    if (flag != MaskFlagBits || width < 1 || height < 1)
        return fileLogged(ErrReadFile, method, __LINE__);
    auto made = std::make_unique<TUnionBitmap>();
    made->PageFileOnDemand = true;
    if (!made->Create(width, height, nullptr, 1))
        return fileLogged(ErrNoMemory, method, __LINE__);
    TMessageCode code;
    // Version 221 has raw rows, 222 to 299 one pixel block, and 300 onwards the union-bitmap
    // stream.
    if (header.Version < VersionMaskBlock)
        code = readRows(file, *made, width, height);
    else if (header.Version < VersionMaskStream)
        code = readBlock(file, *made, width, height, header.Storage);
    else
        code = made->LoadFromStream(file, header.Storage) ? NoError : ErrReadFile;
    if (code)
        return fileLogged(code, method, __LINE__);
    // The mask is handed over only here, so after a failure the caller's pointer is empty.
    mask = std::move(made);
    return NoError;
}

// The stream layout is written whatever the header says, so the header needs version 300 or later
// for ReadMaskSection to take the same layout back.
bool WriteMaskSection(QIODevice& file, const DesignFileHeader& header, TUnionBitmap* mask)
{
    platform::BinaryWriter out(file);
    out.u16(mask ? MaskFlagBits : MaskFlagNone);
    return out.ok() && (!mask || mask->SaveToStream(file, header.Storage, false));
}

// Fills content step by step, so it is complete only when NoError comes back; after an error some
// members may be set already.
TMessageCode LoadT3DFile(const QString& path, uint8_t type, TT3DContent& content)
{
    const char* method = "TMenu3DForm::LoadFrom3DFile";
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return fileLogged(ErrOpenFile, method, __LINE__);
    try {
        content.Image = std::make_unique<TUnionBitmap>();
        content.Palette = std::make_unique<TPalette>();
        DesignFileHeader header;
        if (const TMessageCode code
            = LoadFromSarvikFile(file, *content.Palette, header, content.Image.get(), type, true, nullptr))
            return code;
        content.Version = header.Version;
        // The image's size is not repeated for the later sections: both the mask and the 3D body
        // are read against it.
        const int32_t w = content.Image->Width, h = content.Image->Height;
        if (const TMessageCode code = ReadMaskSection(file, header, w, h, content.Mask))
            return code;
        content.Data = std::make_unique<TData3D>();
        return content.Data->LoadFromFile(file, header, w, h);
    } catch (const std::bad_alloc&) {
        return fileLogged(ErrNoMemory, method, __LINE__);
    }
}

TMessageCode WriteT3D(QIODevice& file, const DesignFileHeader& header, const TPalette& palette, TUnionBitmap& image,
    TUnionBitmap* mask, const TData3D& data)
{
    const char* method = "TMenu3DForm::SaveTo3DFile";
    TSarvikBitmap tag;
    // The thumbnail is made before the first byte is written, so running out of memory here leaves
    // the device untouched.
    MakeSarvikTag(tag, image, 0, 0, image.Width, image.Height);
    if (!tag.KitHandle.allocated)
        return fileLogged(ErrNoMemory, method, __LINE__);
    if (!SaveToSarvikFile(file, palette, header, nullptr, &image, tag) || !WriteMaskSection(file, header, mask))
        return fileLogged(ErrWriteFile, method, __LINE__);
    return data.SaveToFile(file, header);
}

TMessageCode SaveT3DFile(const QString& path, const DesignFileHeader& header, const TPalette& palette,
    TUnionBitmap& image, TUnionBitmap* mask, const TData3D& data)
{
    TAtomicFile file(path);
    if (!file.Open())
        return fileLogged(ErrCreateFile, "TMenu3DForm::SaveTo3DFile", __LINE__);
    if (const TMessageCode code = WriteT3D(file.Device(), header, palette, image, mask, data))
        return code;
    return file.Commit() ? NoError : fileLogged(ErrWriteFile, "TMenu3DForm::SaveTo3DFile", __LINE__);
}

QString T3DCheckName(const QString& name)
{
    // "cloth.T3D" stays as it is, while "cloth.bmp" becomes "cloth.bmp.t3d".
    return name.endsWith(QLatin1String(".t3d"), Qt::CaseInsensitive) ? name : name + QLatin1String(".t3d");
}

/*
 * Reads and writes a weave record in the current layout and reads two older ones, which differ in
 * where the name comes from. Each load clears the weave first, takes its sizes and cells through
 * readMatrices, and on an error goes through failed, which clears the half-read weave and logs.
 * Sizes are checked against the bytes left before memory is taken for them.
 */
#include "weave/VazBitData.h"

#include "foundation/ErrorLog.h"
#include "platform/AnsiCodec.h"
#include "platform/BinaryStream.h"

namespace {

constexpr int OldWeaveNameBytes = 22;

bool readBytes(platform::BinaryReader& in, std::vector<uint8_t>& into, qint64 count)
{
    // An impossible count marks the reader as failed, so a caller that looks at ok() later sees
    // the error too.
    if (count < 0 || count > in.remaining()) {
        in.fail();
        return false;
    }
    if (const char* here = in.here()) {  // a reader over memory: no zero fill first
        into.assign(reinterpret_cast<const uint8_t*>(here), reinterpret_cast<const uint8_t*>(here) + count);
        return in.skip(count);
    }
    into.assign(size_t(count), 0);
    return count == 0 || in.read(into.data(), count);
}

} // namespace

QString DecodeOldName(const QByteArray& field)
{
    // A name that fills its field has no zero byte; indexOf then gives -1 and the whole field is
    // decoded.
    const int end = field.indexOf('\0');
    return platform::decodeAnsi(end < 0 ? field : field.left(end));
}

void TVazBitData::Clear()
{
    Name.clear();
    ShaftFlag = 0;
    Width = Height = ShaftCount = 0;
    Cells.clear();
    ShaftRows.clear();
    ShaftColumns.clear();
}

bool TVazBitData::readMatrices(platform::BinaryReader& in, bool withShafts)
{
    Width = in.i16();
    Height = in.i16();
    // The product is formed in 64 bits; the largest is 32767 x 32767 = 1073676289 cells.
    if (!in.ok() || Width < 1 || Height < 1 || !readBytes(in, Cells, qint64(Width) * Height))
        return false;
    if (!withShafts)
        return true;
    ShaftCount = in.i16();
    // The row matrix precedes the column matrix in the record, and && keeps that order. A shaft
    // count of 0 passes and asks for two empty matrices.
    return in.ok() && ShaftCount >= 0 && readBytes(in, ShaftRows, qint64(ShaftCount) * Height)
        && readBytes(in, ShaftColumns, qint64(Width) * ShaftCount);
}

TMessageCode TVazBitData::failed(const char* function)
{
    Clear();
    WriteErrorLog(ErrReadFile, QStringLiteral("Texture"), QString::fromLatin1(function), __LINE__);
    return ErrReadFile;
}

TMessageCode TVazBitData::LoadFromFile(platform::BinaryReader& in)
{
    Clear();
    const uint32_t length = in.u32();
    if (!in.ok() || qint64(length) * 2 > in.remaining())
        return failed("TVazBitData::LoadFromFile");
    Name = in.utf16(length);
    ShaftFlag = in.i16();
    if (!in.ok() || !readMatrices(in, ShaftFlag != 0))
        return failed("TVazBitData::LoadFromFile");
    return NoError;
}

TMessageCode TVazBitData::SaveToFile(platform::BinaryWriter& out) const
{
    out.u32(uint32_t(Name.size()));
    out.utf16(Name);
    out.i16(ShaftFlag);
    out.i16(Width);
    out.i16(Height);
    out.write(Cells.data(), qint64(Cells.size()));
    // The shaft part is written under the same condition LoadFromFile reads it, so the next record
    // starts where the reader expects it.
    if (ShaftFlag != 0) {
        out.i16(ShaftCount);
        out.write(ShaftRows.data(), qint64(ShaftRows.size()));
        out.write(ShaftColumns.data(), qint64(ShaftColumns.size()));
    }
    return out.ok() ? NoError : ErrWriteFile;
}

TMessageCode TVazBitData::LoadFromOldFile(platform::BinaryReader& in)
{
    Clear();
    const QByteArray name = in.bytes(OldWeaveNameBytes);
    ShaftFlag = in.i16();
    if (!in.ok() || !readMatrices(in, ShaftFlag != 0))
        return failed("TVazBitData::LoadFromOldFile");
    Name = DecodeOldName(name);
    return NoError;
}

TMessageCode TVazBitData::LoadFromOldFile(platform::BinaryReader& in, const QString& name)
{
    Clear();
    // ShaftFlag stays 0 from Clear, so saving this weave later writes no shaft part.
    if (!readMatrices(in, false))
        return failed("TVazBitData::LoadFromOldFile");
    Name = name;
    return NoError;
}

/*
 * Packs a path into one length-prefixed record and unpacks it again from bytes that may still be
 * arriving. Decoding checks the header first, then the total length, then the text, so a caller
 * can retry with more bytes after NeedMore.
 */
#include "platform/CopyData.h"

#include "platform/BinaryStream.h"

#include <QBuffer>

namespace platform {

QByteArray EncodeCopyData(uint32_t dwData, const QString& path)
{
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    BinaryWriter w(buffer);
    w.u32(dwData);
    // Counts bytes including the terminator: "abc" gives 2 * (3 + 1) = 8.
    w.u32(uint32_t(2 * (path.size() + 1)));
    w.utf16(path);
    w.u16(0);
    return out;
}

CopyDataResult DecodeCopyData(const QByteArray& bytes, uint32_t& dwData, QString& path)
{
    if (bytes.size() < qsizetype(CopyDataHeaderSize))
        return CopyDataResult::NeedMore;
    QByteArray copy = bytes;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    BinaryReader r(buffer);
    const uint32_t id = r.u32();
    const uint32_t cbData = r.u32();
    // Tested before waiting for the data, so an over-long length is refused at once instead of
    // being collected.
    if (id != CopyDataOpenFile || cbData < 2 || cbData % 2 != 0 || cbData > MaxCopyDataBytes)
        return CopyDataResult::Malformed;
    const qint64 total = qint64(CopyDataHeaderSize) + cbData;
    if (bytes.size() < total)
        return CopyDataResult::NeedMore;
    if (bytes.size() > total)
        return CopyDataResult::Malformed;
    // utf16() drops the terminator; a text that keeps its last unit had none.
    const QString text = r.utf16(cbData / 2);
    if (!r.ok() || text.size() != qsizetype(cbData / 2 - 1) || text.contains(QChar(0)))
        return CopyDataResult::Malformed;
    // Set only on success; other results leave the caller's values untouched.
    dwData = id;
    path = text;
    return CopyDataResult::Complete;
}

} // namespace platform

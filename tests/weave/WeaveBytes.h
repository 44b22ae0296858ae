// Little-endian fields for hand-made weave and jacquard fixtures.
#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <initializer_list>

namespace weavetest {

inline QByteArray le16(int v)
{
    return QByteArray(1, char(v & 0xFF)) + QByteArray(1, char((v >> 8) & 0xFF));
}

inline QByteArray le32(int64_t v)
{
    QByteArray b;
    for (int i = 0; i < 4; ++i)
        b += char((v >> (8 * i)) & 0xFF);
    return b;
}

inline QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray b;
    for (int v : values)
        b += char(v);
    return b;
}

// A ".ttd" name: length in UTF-16 units, then the units.
inline QByteArray utf16Name(const QString& name)
{
    QByteArray b = le32(name.size());
    for (QChar c : name)
        b += le16(c.unicode());
    return b;
}

// A weave record without shaft part.
inline QByteArray weaveRecord(const QString& name, int width, int height, const QByteArray& cells)
{
    return utf16Name(name) + le16(0) + le16(width) + le16(height) + cells;
}

} // namespace weavetest

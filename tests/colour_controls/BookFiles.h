// Small colour-book files written by the tests, in the 'C','L' book layout.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <vector>

namespace bookfiles {

class Bytes {
public:
    Bytes& u8(int v)
    {
        data.append(char(v & 0xFF));
        return *this;
    }
    Bytes& u16(int v) { return u8(v).u8(v >> 8); }
    QByteArray data;
};

// pages[p] entries; page numbers first, first + 1, ...; entry e of page p has
// code 100 p + e and colour (10 p + e, 2 e, 200).
inline QByteArray StandardBook(const std::vector<int>& pages, int first = 1)
{
    Bytes b;
    b.u8('C').u8('L').u16(300).u16(int(pages.size()));
    for (size_t p = 0; p < pages.size(); ++p) {
        b.u16(first + int(p)).u16(pages[p]);
        for (int e = 0; e < pages[p]; ++e)
            b.u16(e + 1).u16(int(100 * p) + e).u8(0).u8(int(10 * p) + e).u8(2 * e).u8(200);
    }
    return b.data;
}

// Dezudez layout: entry e of page p has prefix 19, code number 100 p + e.
inline QByteArray DezudezBook(const std::vector<int>& pages, int first = 1001)
{
    Bytes b;
    b.u8('C').u8('L').u16(300).u16(int(pages.size()));
    for (size_t p = 0; p < pages.size(); ++p) {
        b.u16(first + int(p)).u16(pages[p]);
        for (int e = 0; e < pages[p]; ++e)
            b.u16(e + 1).u16(19).u16(int(100 * p) + e).u8(0).u8(int(10 * p) + e).u8(3 * e).u8(100);
    }
    return b.data;
}

inline void Write(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write(bytes);
}

} // namespace bookfiles

/*
 * Saves a colour list as decimal text through a file that is committed only at the end, and reads
 * such a text back with a bound on the count. Both sides work from the high byte down, so 0xFF8000
 * goes out as 255 128 0 and comes back the same.
 */
#include "grouping/ColorListFile.h"

#include "files/AtomicFile.h"

#include <QFile>
#include <QIODevice>
#include <QTextStream>

#include <algorithm>

bool SaveColorList(const std::vector<uint32_t>& colours, const QString& path, int restoredCount)
{
    // A restored list that has since been emptied is still written, as a count of 0, so its old
    // colours do not return.
    if (colours.empty() && restoredCount <= 0)
        return true;
    TAtomicFile file(path);
    if (!file.Open())
        return false;
    QTextStream out(&file.Device());
    out << colours.size() << '\n';
    for (uint32_t c : colours)
        out << ((c >> 16) & 255) << ' ' << ((c >> 8) & 255) << ' ' << (c & 255) << '\n';
    out.flush();
    return out.status() == QTextStream::Ok && file.Commit();
}

void LoadColorList(std::vector<uint32_t>& colours, const QString& path, int most)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return;
    QTextStream in(&file);
    QString word;
    in >> word;
    bool ok = false;
    const qlonglong count = std::min<qlonglong>(word.toLongLong(&ok), std::min(most, MaxColorListFileCount));
    if (!ok || count <= 0)
        return;
    uint32_t last = 0;
    // Once a part fails this stays false, so the remaining entries up to count repeat last without
    // further reads.
    bool readable = true;
    for (qlonglong i = 0; i < count; ++i) {
        uint32_t colour = 0;
        for (int part = 0; part < 3 && readable; ++part) {
            QString value;
            in >> value;
            const uint byte = value.toUInt(&ok);
            readable = ok && byte <= 255;
            colour = colour << 8 | byte;
        }
        if (readable)
            last = colour;
        colours.push_back(last);
    }
}

// The DTP colour book file (".pcl") and what the DTP window reads from its
// entries: the display name and text of each additional-data key (the
// "tags"), the text search and the nearest-colour search.
//
// File layout (little-endian): an i32 version, present only when its value is
// 500 or more (otherwise the file starts with the count); the i32 entry
// count; the colour records, in record mode 2 for version 501 or more and in
// record mode 1 otherwise. Entries are reached by position. A count that the
// bytes left could not hold marks the file as damaged: it is refused whole.
#pragma once

#include "colour/ColorData.h"

#include <QFile>
#include <QString>
#include <cstdint>
#include <vector>

namespace DtpTag {
constexpr uint16_t DefaultName = 0;  // the entry's ColorName, not additional data
constexpr uint16_t EditFlag = 1;  // present and 0: a book colour (read-only)
constexpr uint16_t BookOrder = 100;
constexpr uint16_t PantoneCode = 101;
constexpr uint16_t PantoneName = 102;
constexpr uint16_t MakerMark = 103;
constexpr uint16_t BookName = 200;
} // namespace DtpTag

struct TDtpBookHead {
    int32_t Version = 0;  // the first i32 as read; below 500 it was the count
    int32_t Count = 0;
    int Mode = ColorRecordMode1;
    qint64 DataStart = 0;
};

class TDtpBookFile {
public:
    static constexpr int32_t VersionField = 500;
    static constexpr int32_t CurrentVersion = 501;

    // Opens the book and reads its head; false (and closed) when the file
    // cannot be opened or its head is short or damaged.
    bool Open(const QString& path);
    void Close() { file_.close(); }
    const TDtpBookHead& Head() const { return head_; }
    int Count() const { return head_.Count; }

    // Entry index (from 0); false when it lies outside the book or cannot
    // be read whole.
    bool ReadEntry(int index, TColorData& entry);
    // Sequential reading from entry index on.
    bool SeekEntry(int index);
    bool ReadNext(TColorData& entry);
    // Every entry in file order; false when one cannot be read.
    bool ReadAll(std::vector<TColorData>& entries);

    // Reads the head of an open device positioned at its start.
    static bool ReadHead(QIODevice& device, TDtpBookHead& head);

private:
    QFile file_;
    TDtpBookHead head_;
};

namespace DtpColorBook {

// Copies the book at source over target, atomically; false (target
// untouched) when the source cannot be read or the target not written.
bool CopyBook(const QString& source, const QString& target);

// Writes entry over the record at index, keeping every other byte of the
// book; the file is replaced atomically, so a shorter record leaves nothing
// of the old one behind. False (book untouched) on any failure.
bool ReplaceEntry(const QString& path, int index, const TColorData& entry);

// The display name of a tag key: "Default Name", "PANTONE Book Order",
// "PANTONE® Color", "PANTONE Color Name"; empty for any other key.
QString TagName(uint16_t key);
// The text of a tag of an entry: key 0 gives the ColorName; otherwise an
// 8-bit text (type 2), a 16-bit text (type 6) or an i32 in decimal (type 4);
// any other type, or a missing key, gives "".
QString TagText(const TColorData& entry, uint16_t key);
// The book-name label of a key-200 item: "PANTONE", "®", then the item's
// text from its tenth character on.
QString BookNameLabel(const TColorData& entry);

// The text search of the DTP window over entries; keys are the tag list's
// keys in list order. Without cont every entry from 0 is searched; with
// cont and without exact the entries after current; with both the entries
// before current. An entry matches when one of its tag texts contains text,
// ignoring case. Without exact the first match ends the search; with exact
// the search ends at the first tag text equal to text (ignoring case), else
// the last match counts. Returns the entry index, or -1.
int Search(const std::vector<TColorData>& entries, const std::vector<uint16_t>& keys, const QString& text,
    bool exact, bool cont, int current);

// The entry nearest to the colour by Euclidean distance of red, green and
// blue (compared in single precision); ties keep the earlier entry. -1 for a
// book without entries.
int Nearest(const std::vector<TColorData>& entries, uint8_t red, uint8_t green, uint8_t blue);

} // namespace DtpColorBook

// What the four file colour books share: the kept path, the page list read
// once at construction, and the lookups by page, name and colour.
//
// A book never changes after its constructor. A file that is missing gives an
// empty book; one that exists but cannot be opened throws
// TColorBookOpenError; a damaged one (counts or lengths beyond its end, a head
// that is cut short) is refused as a whole and leaves the book empty.
//
// Book (the derived class) supplies, as static members:
//   bool LegacyLayouts     - the old and headerless Pantone layouts are read
//   bool IgnoreCase        - FindByName compares upper-cased texts
//   bool NullBeyondEntries - GetEntry answers null for an entry index past the page
//   qint64 MinEntrySize(head), bool ReadEntry(reader, head, entry)
//   QString EntryName(entry)
#pragma once

#include "colour/ColorBookEntry.h"
#include "colour/ColorBookFile.h"
#include "colour/SearchColor.h"
#include "platform/BinaryStream.h"

#include <QFile>
#include <QFileInfo>
#include <QString>
#include <stdexcept>
#include <vector>

class TColorBookOpenError : public std::runtime_error {
public:
    explicit TColorBookOpenError(const QString& path);
    const QString& Message() const { return message_; }

private:
    QString message_;
};

namespace ColorBookText {
// The number in decimal, padded on the left with "0" to four characters.
QString PaddedCode(uint16_t value);
// "prefix-NNNN", the code number padded to four characters ("19-0303").
QString DezudezCode(const TDezudezBookEntry& entry);
bool SameName(const QString& a, const QString& b, bool ignoreCase);
} // namespace ColorBookText

// Nearest entry to red, green, blue by the colour record's nearest-colour rule;
// an exact match stops the search. pageIndex is -1 when nothing was found.
template <class Entry>
bool FindNearestEntry(const std::vector<TColorBookPage<Entry>>& pages, uint8_t red, uint8_t green, uint8_t blue,
    int& pageIndex, int& entryIndex)
{
    TSearchColor search(red, green, blue);
    pageIndex = -1;
    for (size_t p = 0; p < pages.size(); ++p) {
        const auto& entries = pages[p].Entries;
        for (size_t e = 0; e < entries.size(); ++e) {
            const int result = search.Compare(entries[e].Red, entries[e].Green, entries[e].Blue);
            if (result == 0)
                continue;
            pageIndex = int(p);
            entryIndex = int(e);
            if (result == 2)
                return true;
        }
    }
    return pageIndex != -1;
}

template <class Book, class Entry> class TColorBook {
public:
    using Page = TColorBookPage<Entry>;

    explicit TColorBook(const QString& path)
        : path_(path)
    {
        if (QFileInfo::exists(path_))
            LoadFromFile();
    }

    const QString& GetPath() const { return path_; }

    // Reads the kept path. False when the file is damaged; the book is then empty.
    bool LoadFromFile()
    {
        pages_.clear();
        QFile file(path_);
        if (!file.open(QIODevice::ReadOnly))
            throw TColorBookOpenError(path_);
        platform::BinaryReader in(file);
        std::vector<Page> pages;
        ColorBookFile::THead head;
        if (!ColorBookFile::ReadHead(in, Book::LegacyLayouts, head) || !readPages(in, head, pages))
            return false;
        pages_ = std::move(pages);
        return true;
    }

    int GetPageCount() const { return int(pages_.size()); }
    const Page& GetPage(int pageIndex) const { return pages_.at(size_t(pageIndex)); }
    const std::vector<Page>& Pages() const { return pages_; }

    // Entry of a page by list indexes. An index out of range throws
    // std::out_of_range, except an entry index past the page in the books
    // whose callers ask beyond it (they get null).
    const Entry* GetEntry(int pageIndex, int entryIndex, uint16_t& pageNumber) const
    {
        const Page& page = GetPage(pageIndex);
        pageNumber = page.Number;
        if (Book::NullBeyondEntries && entryIndex >= page.GetEntryCount())
            return nullptr;
        return &page.Entries.at(size_t(entryIndex));
    }

    QString GetEntryName(const Entry& entry) const { return Book::EntryName(entry); }

    bool FindByName(const QString& text, int& pageIndex, int& entryIndex) const
    {
        for (size_t p = 0; p < pages_.size(); ++p) {
            const auto& entries = pages_[p].Entries;
            for (size_t e = 0; e < entries.size(); ++e) {
                if (ColorBookText::SameName(Book::EntryName(entries[e]), text, Book::IgnoreCase)) {
                    pageIndex = int(p);
                    entryIndex = int(e);
                    return true;
                }
            }
        }
        pageIndex = -1;
        entryIndex = -1;
        return false;
    }

    // Display text of a colour stored by page number and entry number; "" when
    // the book has no such entry.
    QString GetName(uint16_t pageNumber, uint8_t entryNumber) const
    {
        for (const Page& page : pages_) {
            if (page.Number != pageNumber)
                continue;
            for (const Entry& entry : page.Entries)
                if (uint8_t(entry.Number) == entryNumber)
                    return Book::EntryName(entry);
        }
        return QString();
    }

protected:
    bool FindNearest(uint8_t red, uint8_t green, uint8_t blue, int& pageIndex, int& entryIndex) const
    {
        return FindNearestEntry(pages_, red, green, blue, pageIndex, entryIndex);
    }

    // List index of the first page whose number is n or more; 0 when none is.
    int PageIndexOf(uint16_t n) const
    {
        for (size_t p = 0; p < pages_.size(); ++p)
            if (pages_[p].Number >= n)
                return int(p);
        return 0;
    }

    // (red << 16) | (green << 8) | blue of an entry; 0 past the page's entries.
    uint32_t GetColor(int pageIndex, int entryIndex) const
    {
        uint16_t number = 0;
        const Entry* entry = GetEntry(pageIndex, entryIndex, number);
        if (!entry)
            return 0;
        return uint32_t(entry->Red) << 16 | uint32_t(entry->Green) << 8 | entry->Blue;
    }

private:
    static bool readPages(platform::BinaryReader& in, const ColorBookFile::THead& head, std::vector<Page>& pages)
    {
        const qint64 entrySize = Book::MinEntrySize(head);
        if (qint64(head.PageCount) * 4 > in.remaining())
            return false;
        pages.reserve(head.PageCount);
        for (int p = 0; p < head.PageCount; ++p) {
            Page page;
            page.Number = in.u16();
            const uint16_t count = in.u16();
            if (!in.ok() || qint64(count) * entrySize > in.remaining())
                return false;
            page.Entries.resize(count);
            for (Entry& entry : page.Entries)
                if (!Book::ReadEntry(in, head, entry))
                    return false;
            pages.push_back(std::move(page));
        }
        return in.ok();
    }

    QString path_;
    std::vector<Page> pages_;
};

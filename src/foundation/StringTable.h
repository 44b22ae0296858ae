// The UI texts of one section of the language files, read by index.
//
// The number of texts comes from the language's own file; each item it lacks
// is taken from "English.duv" of the same folder. A language whose file holds
// no texts for the section (the file, the section or its "Length" missing)
// takes the whole section from "English.duv", so a missing translation never
// leaves a window blank.
#pragma once

#include <QString>
#include <vector>

class TStringTable {
public:
    TStringTable() = default;

    // Loads the section from folder/<language>.duv in place of any texts the
    // table held; false (and an empty table) when no texts were found.
    bool LoadStrings(const QString& folder, const QString& languageName, const QString& section);
    // Text index, or the empty string when index is not below Count().
    QString GetString(int index) const;
    int Count() const { return int(strings_.size()); }
    // Drops every text (at program end).
    void Clear() { strings_.clear(); }

    // Upper bound on "Length": a section never holds more texts than this.
    static constexpr int MaxCount = 100000;

private:
    std::vector<QString> strings_;
};

// The texts of the message codes: section "Message".
extern TStringTable MessageStrings;

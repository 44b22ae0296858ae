// An ini file with the rules of the Windows profile functions: section and key
// names match without regard to case, keys and values are trimmed, a missing
// or non-numeric value reads as the caller's default, the first of duplicate
// sections or keys wins. The file is read once when the object is made; writes
// change the copy in memory and UpdateFile (also run by the destructor when
// something changed) replaces the file whole and atomically, keeping the order
// of sections, keys and comment lines.
#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <vector>

namespace platform {

class TIniFile {
public:
    explicit TIniFile(const QString& fileName);
    ~TIniFile();
    TIniFile(const TIniFile&) = delete;
    TIniFile& operator=(const TIniFile&) = delete;

    const QString& FileName() const { return fileName_; }
    // True when the file existed and could be read when the object was made.
    bool Loaded() const { return loaded_; }

    QString ReadString(const QString& section, const QString& key, const QString& defaultValue) const;
    // Decimal, or hexadecimal written "0x..." or "$...".
    int ReadInteger(const QString& section, const QString& key, int defaultValue) const;
    // An integer value: 0 is false, anything else true.
    bool ReadBool(const QString& section, const QString& key, bool defaultValue) const;
    // "." as the decimal point.
    double ReadFloat(const QString& section, const QString& key, double defaultValue) const;

    void WriteString(const QString& section, const QString& key, const QString& value);
    void WriteInteger(const QString& section, const QString& key, int value);
    void WriteBool(const QString& section, const QString& key, bool value);
    void WriteFloat(const QString& section, const QString& key, double value);

    bool SectionExists(const QString& section) const;
    bool ValueExists(const QString& section, const QString& key) const;
    QStringList ReadSections() const;
    // The keys of a section, in file order.
    QStringList ReadSection(const QString& section) const;
    // "key=value" lines of a section, in file order.
    QStringList ReadSectionValues(const QString& section) const;
    void EraseSection(const QString& section);
    void DeleteKey(const QString& section, const QString& key);

    // Writes the whole file through a temporary file in the same folder and
    // renames it over the old one; false leaves the old file as it was.
    bool UpdateFile();

    // Files larger than this are not read (the object starts empty).
    static constexpr qint64 MaxFileSize = 16 * 1024 * 1024;

private:
    struct Line {
        QString key;  // empty for a comment or other non-key line
        QString value;  // the value, or the raw text of a non-key line
    };
    struct Section {
        QString name;
        std::vector<Line> lines;
        QHash<QString, int> index;  // lower-case key -> first line with it
        void reindex();
    };

    void parse(const QString& text);
    QString serialise() const;
    const Section* find(const QString& section) const;
    Section* find(const QString& section);
    const Line* findKey(const QString& section, const QString& key) const;

    QString fileName_;
    std::vector<Section> sections_;  // sections_[0] holds lines before any [section]
    QHash<QString, int> sectionIndex_;
    bool loaded_ = false;
    bool dirty_ = false;
};

} // namespace platform

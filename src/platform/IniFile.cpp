/*
 * Parses ini text into a vector of sections, each a vector of lines that keeps comments and blank
 * rows, so serialise can give them back in place. Lookups go through two hashes, folded section
 * name to position in sections_ and folded key to position in lines. The typed reads build on
 * findKey, and the typed writes all end in WriteString. Because the hashes hold positions, code
 * that inserts or removes elements must rebuild the hash concerned before the next lookup. Changes
 * set dirty_, which the destructor checks.
 */
#include "platform/IniFile.h"

#include <QFile>
#include <QSaveFile>

namespace platform {

namespace {

QString fold(const QString& name) { return name.trimmed().toLower(); }

// Leaves out untouched on failure. The sign comes off before the base prefix, so "-$10" reads as
// -16.
bool parseInteger(const QString& text, int& out)
{
    QString t = text.trimmed();
    bool negative = false;
    if (t.startsWith(u'-') || t.startsWith(u'+')) {
        negative = t.startsWith(u'-');
        t = t.mid(1);
    }
    int base = 10;
    if (t.startsWith(QStringLiteral("0x"), Qt::CaseInsensitive)) {
        base = 16;
        t = t.mid(2);
    } else if (t.startsWith(u'$')) {
        base = 16;
        t = t.mid(1);
    }
    // toLongLong would accept a second sign or inner blanks by itself; this check refuses "--5",
    // "0x-5" and "- 5".
    if (t.isEmpty() || !t.at(0).isLetterOrNumber())
        return false;
    bool ok = false;
    const qlonglong v = t.toLongLong(&ok, base);
    const qlonglong signedValue = negative ? -v : v;
    // Hexadecimal values take the full 32 bits, as "$FFFFFFFF" reads -1.
    if (!ok || (base == 10 && (signedValue < INT32_MIN || signedValue > INT32_MAX))
        || (base == 16 && v > 0xFFFFFFFFLL))
        return false;
    // Going through uint32_t keeps the low 32 bits: 4294967295 from "$FFFFFFFF" becomes -1.
    out = int(int32_t(uint32_t(signedValue)));
    return true;
}

} // namespace

// Needed after any change to the positions in lines. Lines without a key are not indexed, so no
// lookup can return a comment.
void TIniFile::Section::reindex()
{
    index.clear();
    index.reserve(qsizetype(lines.size()));
    // The first of duplicate keys wins: walk backwards so it is inserted last.
    for (int i = int(lines.size()) - 1; i >= 0; --i) {
        if (!lines[size_t(i)].key.isEmpty())
            index.insert(fold(lines[size_t(i)].key), i);
    }
}

TIniFile::TIniFile(const QString& fileName) : fileName_(fileName)
{
    // The unnamed first section must exist even if nothing is read: parse appends to
    // sections_.back(), and other methods count named sections from 1.
    sections_.push_back(Section {});
    QFile file(fileName);
    if (file.size() > MaxFileSize || !file.open(QIODevice::ReadOnly))
        return;
    // Asking for one byte more than the limit catches a file that grew after the size check.
    const QByteArray bytes = file.read(MaxFileSize + 1);
    if (bytes.size() > MaxFileSize)
        return;
    loaded_ = true;
    // A leading UTF-8 byte order mark is dropped, or it would become part of the first row and
    // hide a "[section]" there.
    parse(QString::fromUtf8(bytes.startsWith("\xEF\xBB\xBF") ? bytes.mid(3) : bytes));
}

TIniFile::~TIniFile()
{
    if (dirty_)
        UpdateFile();
}

// Rows are read as views into the text: only the names and values kept are
// copied (the language files have thousands of rows, read at start-up).
void TIniFile::parse(const QString& text)
{
    const QStringView all(text);
    qsizetype start = 0;
    while (start <= all.size()) {
        qsizetype end = all.indexOf(u'\n', start);
        const bool last = end < 0;
        if (last)
            end = all.size();
        QStringView row = all.mid(start, end - start);
        start = end + 1;
        if (row.endsWith(u'\r'))
            row.chop(1);
        // Text ending in a newline leaves one empty row after it. Dropping that row keeps the file
        // from gaining a blank line at each rewrite.
        if (last && row.isEmpty())
            break;
        const QStringView t = row.trimmed();
        if (t.startsWith(u'[') && t.endsWith(u']')) {
            Section s;
            s.name = t.mid(1, t.size() - 2).trimmed().toString();
            sections_.push_back(std::move(s));
            const QString key = fold(sections_.back().name);
            // A repeated section is stored, and so written back, but lookups reach only the first
            // one.
            if (!sectionIndex_.contains(key))
                sectionIndex_.insert(key, int(sections_.size()) - 1);
            continue;
        }
        const qsizetype eq = t.indexOf(u'=');
        Line line;
        // The first "=" splits the row: "a = b = c" gives key "a" and value "b = c". Rows that
        // start with "=" or ";" or have no "=" are kept as raw text.
        if (eq > 0 && !t.startsWith(u';')) {
            line.key = t.left(eq).trimmed().toString();
            line.value = t.mid(eq + 1).trimmed().toString();
        } else {
            line.value = row.toString();
        }
        sections_.back().lines.push_back(std::move(line));
    }
    for (Section& s : sections_)
        s.reindex();
}

// The pointer refers into sections_, so it holds only until sections are added or erased. The
// unnamed first section is not in the hash and cannot be found here.
const TIniFile::Section* TIniFile::find(const QString& section) const
{
    const auto it = sectionIndex_.constFind(fold(section));
    return it == sectionIndex_.constEnd() ? nullptr : &sections_[size_t(*it)];
}

TIniFile::Section* TIniFile::find(const QString& section)
{
    const auto it = sectionIndex_.constFind(fold(section));
    return it == sectionIndex_.constEnd() ? nullptr : &sections_[size_t(*it)];
}

const TIniFile::Line* TIniFile::findKey(const QString& section, const QString& key) const
{
    const Section* s = find(section);
    if (!s)
        return nullptr;
    const auto it = s->index.constFind(fold(key));
    return it == s->index.constEnd() ? nullptr : &s->lines[size_t(*it)];
}

QString TIniFile::ReadString(const QString& section, const QString& key, const QString& defaultValue) const
{
    const Line* line = findKey(section, key);
    return line ? line->value : defaultValue;
}

int TIniFile::ReadInteger(const QString& section, const QString& key, int defaultValue) const
{
    const Line* line = findKey(section, key);
    int v = 0;
    // Text that is no number, such as "true", gives the default, also when called from ReadBool.
    return line && parseInteger(line->value, v) ? v : defaultValue;
}

bool TIniFile::ReadBool(const QString& section, const QString& key, bool defaultValue) const
{
    return ReadInteger(section, key, defaultValue ? 1 : 0) != 0;
}

double TIniFile::ReadFloat(const QString& section, const QString& key, double defaultValue) const
{
    const Line* line = findKey(section, key);
    if (!line)
        return defaultValue;
    bool ok = false;
    const double v = line->value.toDouble(&ok);
    return ok ? v : defaultValue;
}

void TIniFile::WriteString(const QString& section, const QString& key, const QString& value)
{
    const QString k = key.trimmed();
    // An empty key marks a non-key line, and a "=" or line break inside the key would make the row
    // read back differently.
    if (k.isEmpty() || k.contains(u'=') || k.contains(u'\n') || k.contains(u'\r'))
        return;
    QString v = value.trimmed();
    v.replace(u'\r', u' ').replace(u'\n', u' ');  // one line per key
    Section* s = find(section);
    if (!s) {
        Section fresh;
        fresh.name = section.trimmed();
        sections_.push_back(std::move(fresh));
        // The new section is the last element, so positions already in the hash stay valid.
        sectionIndex_.insert(fold(section), int(sections_.size()) - 1);
        s = &sections_.back();
    }
    const auto it = s->index.constFind(fold(k));
    if (it != s->index.constEnd()) {
        s->lines[size_t(*it)].value = v;
    } else {
        // New keys go after the last key, before trailing blank or comment lines.
        size_t at = s->lines.size();
        // With the lines "a=1", blank, "; note", at goes from 3 to 1 and the new key lands right
        // below "a=1". In a section without keys it comes first.
        while (at > 0 && s->lines[at - 1].key.isEmpty())
            --at;
        s->lines.insert(s->lines.begin() + qsizetype(at), Line { k, v });
        // The insertion shifts the lines behind it; replacing a value above moves nothing and
        // needs no new index.
        s->reindex();
    }
    dirty_ = true;
}

void TIniFile::WriteInteger(const QString& section, const QString& key, int value)
{
    WriteString(section, key, QString::number(value));
}

void TIniFile::WriteBool(const QString& section, const QString& key, bool value)
{
    WriteString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

void TIniFile::WriteFloat(const QString& section, const QString& key, double value)
{
    // Fifteen significant digits write 0.1 as "0.1"; seventeen would give 0.10000000000000001.
    WriteString(section, key, QString::number(value, 'g', 15));
}

bool TIniFile::SectionExists(const QString& section) const { return find(section) != nullptr; }

bool TIniFile::ValueExists(const QString& section, const QString& key) const
{
    return findKey(section, key) != nullptr;
}

QStringList TIniFile::ReadSections() const
{
    QStringList names;
    for (size_t i = 1; i < sections_.size(); ++i) {
        // Only the section the hash points to is listed, so a repeated name appears once, spelled
        // as in its first header.
        if (sectionIndex_.value(fold(sections_[i].name), -1) == int(i))
            names << sections_[i].name;
    }
    return names;
}

QStringList TIniFile::ReadSection(const QString& section) const
{
    QStringList keys;
    if (const Section* s = find(section)) {
        for (size_t i = 0; i < s->lines.size(); ++i) {
            // For "A=1" followed by "a=2" only "A" is listed, since the index holds the first
            // position.
            if (!s->lines[i].key.isEmpty() && s->index.value(fold(s->lines[i].key)) == int(i))
                keys << s->lines[i].key;
        }
    }
    return keys;
}

QStringList TIniFile::ReadSectionValues(const QString& section) const
{
    QStringList rows;
    for (const QString& key : ReadSection(section))
        rows << key + u'=' + ReadString(section, key, QString());
    return rows;
}

void TIniFile::EraseSection(const QString& section)
{
    const auto it = sectionIndex_.constFind(fold(section));
    if (it == sectionIndex_.constEnd())
        return;
    const QString folded = fold(section);
    // Duplicates of the section go too, so the name is really gone.
    std::vector<Section> kept;
    for (size_t i = 0; i < sections_.size(); ++i) {
        // The unnamed first section stays even when the name asked for is empty.
        if (i == 0 || fold(sections_[i].name) != folded)
            kept.push_back(std::move(sections_[i]));
    }
    sections_ = std::move(kept);
    sectionIndex_.clear();
    // Later sections have moved up, so the positions are built anew, again with the first of equal
    // names winning. The key indexes inside the sections move along unchanged.
    for (size_t i = 1; i < sections_.size(); ++i) {
        const QString key = fold(sections_[i].name);
        if (!sectionIndex_.contains(key))
            sectionIndex_.insert(key, int(i));
    }
    dirty_ = true;
}

void TIniFile::DeleteKey(const QString& section, const QString& key)
{
    Section* s = find(section);
    if (!s)
        return;
    const QString folded = fold(key);
    const size_t before = s->lines.size();
    // All duplicates of the key go; otherwise a second one would become visible once the first was
    // removed.
    std::erase_if(s->lines, [&](const Line& l) { return !l.key.isEmpty() && fold(l.key) == folded; });
    if (s->lines.size() != before) {
        s->reindex();
        dirty_ = true;
    }
}

QString TIniFile::serialise() const
{
    QString out;
    for (size_t i = 0; i < sections_.size(); ++i) {
        const Section& s = sections_[i];
        // The first section has no header to write. Key rows come out as "key=value" without the
        // blanks they may have had around "=".
        if (i > 0)
            out += u'[' + s.name + QStringLiteral("]\n");
        for (const Line& l : s.lines)
            out += (l.key.isEmpty() ? l.value : l.key + u'=' + l.value) + u'\n';
    }
    return out;
}

bool TIniFile::UpdateFile()
{
    QSaveFile file(fileName_);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    const QByteArray bytes = serialise().toUtf8();
    if (file.write(bytes) != bytes.size() || !file.commit())
        return false;
    // Cleared only after the commit, so after a failure the destructor tries once more.
    dirty_ = false;
    return true;
}

} // namespace platform

/*
 * Fills a table of texts from one section of a language file, with the English file standing in
 * for what is missing. LoadStrings gets both files through a cache of parsed files keyed by path,
 * picks the one that sets the count, and copies the texts out, so the table does not depend on the
 * cache afterwards.
 */
#include "foundation/StringTable.h"

#include "foundation/CombinePath.h"
#include "platform/IniFile.h"

#include <QFile>
#include <QHash>
#include <memory>
#include <sys/stat.h>

TStringTable MessageStrings;

namespace {

int sectionLength(const platform::TIniFile& file, const QString& section)
{
    const int count = file.ReadInteger(section, QStringLiteral("Length"), 0);
    // A length above the limit counts as none, which sends LoadStrings to the English section.
    return count > 0 && count <= TStringTable::MaxCount ? count : 0;
}

// Language files parsed once and shared by every window that loads a section
// of them; a file that changed on disk since is parsed again. The forms load
// their texts on the user-interface thread only.
std::shared_ptr<const platform::TIniFile> languageFile(const QString& path)
{
    struct Parsed {
        dev_t device = 0;
        ino_t inode = 0;
        off_t size = 0;
        timespec modified {};
        std::shared_ptr<const platform::TIniFile> file;
    };
    static QHash<QString, Parsed> parsed;
    struct stat st {};
    if (stat(QFile::encodeName(path).constData(), &st) != 0) {
        // Forgets the old parse and leaves this one out of the cache, so a file that appears later
        // is read afresh.
        parsed.remove(path);
        return std::make_shared<const platform::TIniFile>(path);
    }
    Parsed& entry = parsed[path];
    // The inode catches a file replaced by another of equal size and time. Callers that still hold
    // the former parse keep it alive through their shared pointer.
    if (!entry.file || entry.device != st.st_dev || entry.inode != st.st_ino || entry.size != st.st_size
        || entry.modified.tv_sec != st.st_mtim.tv_sec || entry.modified.tv_nsec != st.st_mtim.tv_nsec) {
        entry = Parsed { st.st_dev, st.st_ino, st.st_size, st.st_mtim,
            std::make_shared<const platform::TIniFile>(path) };
    }
    return entry.file;
}

QString unescape(QString text)
{
    // The file holds a backslash and the letter n as two characters; they become a real line
    // break.
    text.replace(QStringLiteral("\\n"), QStringLiteral("\r\n"));
    return text;
}

} // namespace

bool TStringTable::LoadStrings(const QString& folder, const QString& languageName, const QString& section)
{
    strings_.clear();
    const auto englishFile = languageFile(CombinePath(folder, QStringLiteral("English.duv")));
    const auto languageFileOf = languageFile(CombinePath(folder, languageName + QStringLiteral(".duv")));
    // These references stay valid because the two shared pointers above live until the function
    // returns.
    const platform::TIniFile& english = *englishFile;
    const platform::TIniFile& language = *languageFileOf;
    const bool useEnglish = sectionLength(language, section) == 0;
    const platform::TIniFile& primary = useEnglish ? english : language;
    const int count = sectionLength(primary, section);
    // The table was emptied at the start, so a failed load does not leave the former language's
    // texts behind.
    if (count == 0)
        return false;
    strings_.reserve(size_t(count));
    for (int i = 0; i < count; ++i) {
        const QString key = QString::number(i);
        QString text = primary.ReadString(section, key, QString());
        // An empty text counts as missing; it stays empty when English has none either.
        if (text.isEmpty())
            text = english.ReadString(section, key, QString());
        strings_.push_back(unescape(text));
    }
    return true;
}

QString TStringTable::GetString(int index) const
{
    if (index < 0 || index >= Count())
        return QString();
    return strings_[size_t(index)];
}

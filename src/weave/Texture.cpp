/*
 * Reads weave items from the group and kind folders into seven lists in memory and writes single
 * items back to disk. Load runs the conversion of old indexes first, clears what that left in the
 * lists, then reads the ".ttd" files, so converted items come in by the same path as the others.
 * The conversion fills the same lists and stores each item through SaveItem, which callers also
 * use to add a weave. Failures met while loading or converting go to OnFailure, while SaveItem
 * returns its code.
 */
#include "weave/Texture.h"

#include "foundation/ErrorLog.h"
#include "platform/BinaryStream.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

constexpr int OldNameBytes = 22;
// The sums give 29 bytes for a named record and 5 for a bare one; readOldData divides the bytes
// left by them.
constexpr qint64 MinOldNamedRecord = OldNameBytes + 2 + 4 + 1;
constexpr qint64 MinOldBareRecord = 4 + 1;

// Groups 0 and 1 take slots 0 to 5, three kinds each, so Deriv Satin is 1 * 3 + 2 = 5. The
// speciality group takes slot 6 whatever the kind.
int listIndex(int group, int kind)
{
    return group == TTexture::grSpeciality ? 6 : group * 3 + kind;
}

// The entries of folder named name without regard to case, the exact
// spelling first.
QStringList entriesNamed(const QString& folder, const QString& name, QDir::Filters filters)
{
    QStringList found;
    const QDir dir(folder);
    // Name filters match without regard to case; the names asked for hold no
    // wildcard.
    for (const QString& entry : dir.entryList({ name }, filters | QDir::NoDotAndDotDot, QDir::Name))
        if (entry.compare(name, Qt::CaseInsensitive) == 0)
            found.push_back(dir.filePath(entry));
    // Where the file system tells case apart, several spellings can exist side by side; moving the
    // exact one to the front makes existingPath choose it.
    const QString exact = dir.filePath(name);
    if (found.removeAll(exact))
        found.push_front(exact);
    return found;
}

// The path folder/name as it exists, whatever its case; folder/name itself
// when nothing matches.
QString existingPath(const QString& folder, const QString& name)
{
    const QStringList found = entriesNamed(folder, name, QDir::AllEntries | QDir::Hidden);
    return found.isEmpty() ? QDir(folder).filePath(name) : found.front();
}

// Keeps each matching spelling at both levels, so folders "Found" and "found" side by side feed
// the same list in Load.
QStringList kindFolders(const QString& root, int group, int kind)
{
    QStringList folders;
    for (const QString& groupFolder : entriesNamed(root, TTexture::GroupFolder(group), QDir::Dirs)) {
        if (group == TTexture::grSpeciality)
            folders.push_back(groupFolder);
        else
            folders += entriesNamed(groupFolder, TTexture::KindFolder(kind), QDir::Dirs);
    }
    return folders;
}

bool moveInto(const QString& file, const QString& folder)
{
    return QFile::rename(file, QDir(folder).filePath(QFileInfo(file).fileName()));
}

// The weaves of one old data file: after the 4-byte head with the magic,
// named records; without it, bare records named "1", "2", ...
TMessageCode readOldData(const QString& path, int count, TTextureItem& item)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return ErrOpenFile;
    platform::BinaryReader in(file);
    char head[4] = {};
    if (!in.read(head, 4))
        return ErrReadFile;
    const bool named = head[0] == 'Q' && head[1] == 'V';
    if (!named)
        in.seek(0);
    // Refuses a count the file cannot hold before any weave is built: with 100 bytes left, named
    // records allow 100 / 29 = 3, so a count of 4 fails.
    if (count < 0 || count > in.remaining() / (named ? MinOldNamedRecord : MinOldBareRecord))
        return ErrReadFile;
    for (int i = 0; i < count; ++i) {
        auto weave = std::make_unique<TVazBitData>();
        const TMessageCode code
            = named ? weave->LoadFromOldFile(in) : weave->LoadFromOldFile(in, QString::asprintf("%i", i + 1));
        if (code != NoError)
            return code;
        item.Weaves.push_back(std::move(weave));
    }
    return NoError;
}

} // namespace

QString TTexture::GroupFolder(int group)
{
    static const char* const names[] = { "Found", "Deriv", "Special" };
    return QString::fromLatin1(names[group]);
}

QString TTexture::KindFolder(int kind)
{
    static const char* const names[] = { "Plain", "Twill", "Satin" };
    return QString::fromLatin1(names[kind]);
}

TTextureItemList& TTexture::Items(int group, int kind)
{
    return lists_[size_t(listIndex(group, kind))];
}

const TTextureItemList& TTexture::Items(int group, int kind) const
{
    return lists_[size_t(listIndex(group, kind))];
}

void TTexture::Clear()
{
    for (TTextureItemList& list : lists_)
        list.clear();
}

void TTexture::report(TMessageCode code) const
{
    if (OnFailure)
        OnFailure(code);
}

bool TTexture::Load(const QString& root)
{
    // The result is not used: a failed conversion has already been reported, and the item files
    // that exist are still read.
    CheckOldTextureFile(root);
    Clear();
    for (int group = 0; group < 3; ++group) {
        for (int kind = 0; kind < (group == grSpeciality ? 1 : 3); ++kind) {
            for (const QString& folder : kindFolders(root, group, kind)) {
                const QDir dir(folder);
                for (const QString& name :
                    dir.entryList({ QStringLiteral("*.ttd") }, QDir::Files | QDir::Hidden, QDir::Name)) {
                    auto item = std::make_unique<TTextureItem>();
                    // A nonzero code means failure in this form of test, so NoError has to stay
                    // zero.
                    if (const TMessageCode code = item->LoadFromFile(dir.filePath(name)))
                        report(code);
                    else
                        Items(group, kind).push_back(std::move(item));
                }
            }
        }
    }
    return true;
}

bool TTexture::CheckOldTextureFile(const QString& root)
{
    for (int group = 0; group < 3; ++group) {
        for (int kind = 0; kind < (group == grSpeciality ? 1 : 3); ++kind) {
            if (const TMessageCode code = convertIndex(root, group, kind)) {
                if (code == ErrOpenFile || code == ErrNoMemory)
                    WriteErrorLog(code, QStringLiteral("Texture"),
                        QStringLiteral("TTexture::CheckOldTextureFile"), __LINE__);
                // The first failing index ends the conversion. Item files already written stay on
                // disk; only the lists in memory are dropped.
                Clear();
                report(code);
                return false;
            }
        }
    }
    return true;
}

// Converts one index, moving each data file away after its item is saved and the index itself
// last. If an entry fails, the index stays in place, and the next run skips the entries whose data
// files have gone and carries on with the rest.
TMessageCode TTexture::convertIndex(const QString& root, int group, int kind)
{
    const bool special = group == grSpeciality;
    const QString kindName = special ? QStringLiteral("Special") : KindFolder(kind).toLower();
    QString folder = existingPath(root, GroupFolder(group));
    if (!special)
        folder = existingPath(folder, kindName);
    const QString indexPath = existingPath(folder, kindName + QStringLiteral(".inf"));
    if (!QFileInfo(indexPath).isFile())
        return NoError;
    const QString backup = QDir(folder).filePath(QStringLiteral("OldBackup"));
    QDir().mkpath(backup);
    TTextureItemList& list = Items(group, kind);
    list.clear();
    QFile index(indexPath);
    if (!index.open(QIODevice::ReadOnly))
        return ErrOpenFile;
    platform::BinaryReader in(index);
    const int16_t count = in.i16();
    if (!in.ok())
        return ErrReadFile;
    for (int entry = 0; entry < count; ++entry) {
        QString name;
        // Foundation entries store their file number; the others are numbered by position from 1,
        // so the third entry of the twill index reads "twill.3". A skipped entry still uses up its
        // number.
        int number = entry + 1;
        if (group == grFoundation) {
            number = in.i16();
            name = QString::number(number);
        } else {
            name = DecodeOldName(in.bytes(OldNameBytes));
        }
        const int weaves = in.i16();
        if (!in.ok())
            return ErrReadFile;
        const QString dataPath = existingPath(folder, QStringLiteral("%1.%2").arg(kindName).arg(number));
        if (!QFileInfo(dataPath).isFile())
            continue;
        auto item = std::make_unique<TTextureItem>();
        // The old name is kept and extended, as in "plain.8.ttd", which the "*.ttd" filter in Load
        // then finds.
        item->FileName = dataPath + QStringLiteral(".ttd");
        item->Name = name;
        if (const TMessageCode code = readOldData(dataPath, weaves, *item))
            return code;
        list.push_back(std::move(item));
        // Skipped entries add nothing to the list, so the item's index comes from the list size
        // and not from entry.
        if (const TMessageCode code = SaveItem(group, kind, nullptr, int(list.size()) - 1))
            return code;
        moveInto(dataPath, backup);
    }
    // Windows does not rename a file that is still open, so the index is closed before it is
    // moved.
    index.close();
    moveInto(indexPath, backup);
    return NoError;
}

TMessageCode TTexture::SaveItem(int group, int kind, const TVazBitData* weave, int index)
{
    if (!ValidList(group, kind))
        return ErrWriteFile;
    TTextureItemList& list = Items(group, kind);
    if (index < 0 || index >= int(list.size()))
        return ErrWriteFile;
    TTextureItem& item = *list[size_t(index)];
    // The item gets its own copy, so the caller keeps its weave. A null weave just writes the item
    // as it stands, which is how convertIndex uses this.
    if (weave)
        item.Weaves.push_back(std::make_unique<TVazBitData>(*weave));
    return item.SaveToFile();
}

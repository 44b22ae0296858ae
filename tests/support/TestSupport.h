// Helpers shared by every test binary.
#pragma once
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <cstdint>

namespace lumora::test {

// A private temporary directory that lives as long as the object. Every
// folder the program derives from the environment (XDG_CONFIG_HOME,
// XDG_DATA_HOME, XDG_CACHE_HOME, TMPDIR) can be pointed into it with
// redirectUserFolders().
class ScratchDir {
public:
    ScratchDir();
    QString path() const { return dir_.path(); }
    QString file(const QString& name) const { return dir_.filePath(name); }
    // Points the XDG folders and TMPDIR below this directory.
    void redirectUserFolders() const;

private:
    QTemporaryDir dir_;
};

// Absolute path of a fixture under tests/data.
QString dataFile(const QString& name);

// Whole-file helpers for fixtures: writeFile fails the running test when
// the file cannot be written; readFile gives an empty array for a missing file.
void writeFile(const QString& path, const QByteArray& bytes);
QByteArray readFile(const QString& path);
// Four bytes, little-endian, as the binary formats store them.
QByteArray le32(int32_t v);

// A stand-in for the help movie player, "scplayer.exe" in `folder`: run, it
// writes "<its working folder>|<its argument>" into `record`. Each of
// `movies` (paths below the folder) is made as an empty file.
void writeFakeMoviePlayer(const QString& folder, const QString& record, const QStringList& movies);
// What the stand-in player wrote, waited for up to five seconds; empty when
// it never ran.
QString waitForPlayed(const QString& record);

// The peak of this process's resident memory starts again from what it holds
// now; PeakResidentBytes() reads the peak since then and ResidentBytes() what
// it holds now.
void ResetPeakResident();
uint64_t PeakResidentBytes();
uint64_t ResidentBytes();

// Makes a file unreadable to this thread for the object's life: mode 0 and,
// where the process may read past file modes (root), that capability left
// out of the thread's effective set. Denied() tells whether an open for
// reading now fails; the mode and the capability come back afterwards.
class ReadDenied {
public:
    explicit ReadDenied(const QString& path);
    ~ReadDenied();
    ReadDenied(const ReadDenied&) = delete;
    ReadDenied& operator=(const ReadDenied&) = delete;
    bool Denied() const;

private:
    QString path_;
    uint32_t savedEffective_[2] {};
    bool capsDropped_ = false;
};

// Makes a folder tree read-only for the object's life, as an installed
// program's folder is: every folder below it (itself included) mode 0555,
// every file 0444, and, where the process may write past file modes (root),
// that capability left out of the thread's effective set. Denied() tells
// whether a file can no longer be made in the folder; modes and capability
// come back afterwards.
class WriteDenied {
public:
    explicit WriteDenied(const QString& folder);
    ~WriteDenied();
    WriteDenied(const WriteDenied&) = delete;
    WriteDenied& operator=(const WriteDenied&) = delete;
    bool Denied() const;

private:
    QString folder_;
    QStringList folders_;
    QStringList files_;
    uint32_t savedEffective_[2] {};
    bool capsDropped_ = false;
};

} // namespace lumora::test

// Files that replace their target only when they are written whole.
//
// Invariant: the target is never opened for writing. Everything goes to a
// temporary file in the target's own folder, which Commit flushes and renames
// over the target in one step; a file that is not committed is removed, so a
// failed or abandoned write leaves the old target byte for byte as it was and
// no partial file under any name.
#pragma once

#include <QString>
#include <QtGlobal>
#include <memory>

class QIODevice;
class QSaveFile;

class TAtomicFile {
public:
    explicit TAtomicFile(const QString& path);
    ~TAtomicFile();  // an uncommitted file is removed
    TAtomicFile(const TAtomicFile&) = delete;
    TAtomicFile& operator=(const TAtomicFile&) = delete;

    // False when the temporary file cannot be made (folder missing or not
    // writable).
    bool Open();
    // Where the content goes; valid after a successful Open.
    QIODevice& Device();
    // Flushes and renames over the target; false when any write failed or
    // the rename failed (the target then keeps its old content).
    bool Commit();
    void Cancel();

private:
    QString path_;
    std::unique_ptr<QSaveFile> file_;
    std::unique_ptr<QIODevice> gate_;  // the write budget of tests, when set
};

// Test seam for "the disk is full half way": every atomic file opened while
// a budget is set accepts that many bytes and fails every write after them.
// A negative budget removes it.
void SetAtomicWriteBudget(qint64 bytes);

// Copies source over target through a temporary file in the target's
// folder; false (target untouched) when the copy cannot be made whole.
bool CopyFileAtomic(const QString& source, const QString& target);

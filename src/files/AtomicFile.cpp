/*
 * Collects output in a QSaveFile and lets it replace the target only in Commit. Open makes the
 * temporary file and, while a budget is set, puts a BudgetGate before it; Device then hands out
 * whichever of the two must receive the bytes. A TAtomicFile destroyed without Commit cancels
 * itself, which CopyFileAtomic relies on for its early returns.
 */
#include "files/AtomicFile.h"

#include <QFile>
#include <QIODevice>
#include <QSaveFile>
#include <vector>

namespace {

qint64 writeBudget = -1;

// Passes writes on to the real file until the budget is spent, then fails
// them, as a full disk does.
class BudgetGate : public QIODevice {
public:
    BudgetGate(QIODevice& target, qint64 budget) : target_(target), left_(budget)
    {
        // Unbuffered, so each write reaches writeData at once and its failure shows in that call's
        // result.
        open(QIODevice::WriteOnly | QIODevice::Unbuffered);
    }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 size) override
    {
        // With a budget of 10, a write of 6 passes; a second write of 6 puts 4 more bytes through
        // and fails, and so does each later non-empty write.
        if (size > left_) {
            if (left_ > 0)
                target_.write(data, left_);
            left_ = 0;
            failed_ = true;
            return -1;
        }
        left_ -= size;
        return target_.write(data, size);
    }

public:
    bool failed() const { return failed_; }

private:
    QIODevice& target_;
    qint64 left_;
    bool failed_ = false;
};

} // namespace

void SetAtomicWriteBudget(qint64 bytes)
{
    writeBudget = bytes;
}

TAtomicFile::TAtomicFile(const QString& path) : path_(path) {}

TAtomicFile::~TAtomicFile()
{
    Cancel();
}

bool TAtomicFile::Open()
{
    file_ = std::make_unique<QSaveFile>(path_);
    // Never write into the target itself, not even where no temporary file
    // can be made beside it.
    file_->setDirectWriteFallback(false);
    if (!file_->open(QIODevice::WriteOnly)) {
        file_.reset();
        return false;
    }
    if (writeBudget >= 0)
        gate_ = std::make_unique<BudgetGate>(*file_, writeBudget);
    return true;
}

QIODevice& TAtomicFile::Device()
{
    if (gate_)
        return *gate_;
    return *file_;
}

bool TAtomicFile::Commit()
{
    if (!file_)
        return false;
    // The QSaveFile saw only successful writes and would commit the truncated content, so the
    // gate's failure has to be passed on.
    if (gate_ && static_cast<BudgetGate&>(*gate_).failed())
        file_->cancelWriting();
    // The gate refers to the file and so goes first.
    gate_.reset();
    const bool committed = file_->commit();
    file_.reset();
    return committed;
}

void TAtomicFile::Cancel()
{
    gate_.reset();
    if (file_) {
        file_->cancelWriting();
        file_->commit();  // with writing cancelled this only removes the temporary file
        file_.reset();
    }
}

bool CopyFileAtomic(const QString& source, const QString& target)
{
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    TAtomicFile out(target);
    if (!out.Open())
        return false;
    std::vector<char> buffer(1 << 20);
    for (;;) {
        const qint64 n = in.read(buffer.data(), qint64(buffer.size()));
        if (n < 0)
            return false;
        if (n == 0)
            break;
        if (out.Device().write(buffer.data(), n) != n)
            return false;
    }
    return out.Commit();
}

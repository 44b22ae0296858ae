#include "files/FileProgress.h"

#include "foundation/StatusProgress.h"

#include <algorithm>

namespace {

// Whole-file readings under way that report to the bar.
int wholeFileReadings = 0;

// The bar is redrawn at most this many times over a file.
constexpr qint64 Steps = 256;

} // namespace

TProgressReader::TProgressReader(QIODevice& source, TStatusProgress* progress)
    : source_(source), progress_(progress)
{
    open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    if (!progress_)
        return;
    ++wholeFileReadings;
    const qint64 total = std::max<qint64>(source_.size(), 1);
    step_ = std::max<qint64>(total / Steps, 1);
    next_ = step_;
    progress_->SetMax(double(total));
}

TProgressReader::~TProgressReader()
{
    if (!progress_)
        return;
    --wholeFileReadings;
    progress_->Finish();
}

bool TProgressReader::seek(qint64 position)
{
    return source_.seek(position) && QIODevice::seek(position);
}

bool TProgressReader::atEnd() const
{
    return source_.atEnd();
}

qint64 TProgressReader::readData(char* data, qint64 maxSize)
{
    const qint64 n = source_.read(data, maxSize);
    if (progress_ && n > 0 && source_.pos() >= next_) {
        progress_->SetPosition(double(source_.pos()));
        next_ = source_.pos() + step_;
    }
    return n;
}

TProgressWriter::TProgressWriter(QIODevice& target, TStatusProgress* progress, qint64 expected)
    : target_(target), progress_(progress), expected_(std::max<qint64>(expected, 1))
{
    open(QIODevice::WriteOnly | QIODevice::Unbuffered);
    step_ = std::max<qint64>(expected_ / Steps, 1);
    next_ = step_;
    if (progress_)
        progress_->SetMax(double(expected_));
}

TProgressWriter::~TProgressWriter()
{
    if (progress_)
        progress_->Finish();
}

qint64 TProgressWriter::writeData(const char* data, qint64 size)
{
    const qint64 n = target_.write(data, size);
    if (n > 0)
        written_ += n;
    if (progress_ && written_ >= next_) {
        // An estimate that fell short holds the bar at 95% until the end.
        progress_->SetPosition(double(std::min(written_, expected_ - expected_ / 20)));
        next_ = written_ + step_;
    }
    return n;
}

TStatusProgress* BodyProgress()
{
    return wholeFileReadings > 0 ? nullptr : StatusProgress;
}

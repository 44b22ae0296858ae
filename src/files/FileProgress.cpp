/*
 * Wraps a source device so that reads passing through it move the status bar, and keeps a count of
 * such readings so that inner image readers stay quiet meanwhile.
 */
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
    // Unbuffered, or QIODevice would read ahead and the source's position would run in front of
    // what the caller has received.
    open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    if (!progress_)
        return;
    ++wholeFileReadings;
    const qint64 total = std::max<qint64>(source_.size(), 1);
    // A file of 1,048,576 bytes gives a step of 4,096. Files under 256 bytes get a step of 1
    // instead of 0.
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

TStatusProgress* BodyProgress()
{
    return wholeFileReadings > 0 ? nullptr : StatusProgress;
}

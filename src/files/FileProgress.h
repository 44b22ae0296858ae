// The status-bar progress of reading and writing design files.
//
// Reading: the share of the whole file read so far, from the header
// through the image, the layers and the vector block. While such a reading
// runs, the container's image body reports nothing of its own
// (BodyProgress), so the bar fills once, and only when the last byte is
// read.
#pragma once

#include <QIODevice>

class TStatusProgress;

class TProgressReader : public QIODevice {
public:
    // Reads through source, which stands at its start; with no progress
    // it only passes the reads on.
    TProgressReader(QIODevice& source, TStatusProgress* progress);
    // Fills the bar and clears it, also after a failed reading.
    ~TProgressReader() override;
    TProgressReader(const TProgressReader&) = delete;
    TProgressReader& operator=(const TProgressReader&) = delete;

    bool isSequential() const override { return source_.isSequential(); }
    qint64 size() const override { return source_.size(); }
    bool seek(qint64 position) override;
    bool atEnd() const override;

protected:
    qint64 readData(char* data, qint64 maxSize) override;
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    QIODevice& source_;
    TStatusProgress* progress_;
    qint64 step_ = 0;
    qint64 next_ = 0;
};

// Where a container's image body reports its progress: the frame's bar,
// unless a whole-file reading reports to it instead.
TStatusProgress* BodyProgress();

// The picture of the print dialog's preview: an image and the frames over
// it, drawn in white with XOR so a frame shows on any colour.
#pragma once

#include <QImage>
#include <QRect>
#include <QWidget>
#include <vector>

class TPreviewImage : public QWidget {
    Q_OBJECT
public:
    explicit TPreviewImage(QWidget* parent = nullptr);

    void SetPicture(const QImage& picture);
    const QImage& Picture() const { return picture_; }
    // Clears the picture and the frames.
    void Clear();
    // An empty rectangle draws nothing.
    void AddFrame(const QRect& frame);
    const std::vector<QRect>& Frames() const { return frames_; }
    void SetBackground(const QColor& colour);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage picture_;
    QColor background_;
    std::vector<QRect> frames_;
};

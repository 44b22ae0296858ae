// A small coloured square of a workspace colour list; any mouse button
// released on it runs its handler (which removes its colour).
#pragma once

#include <QFrame>
#include <cstdint>
#include <functional>
#include <vector>

class TSwatch : public QFrame {
public:
    TSwatch(QWidget* parent, uint32_t colour);
    uint32_t Colour() const { return colour_; }
    void SetColour(uint32_t colour);
    // The frame of a colour-in-image swatch: white or red fill, black pen.
    void SetFrame(uint32_t fill, uint32_t pen);
    std::function<void(TSwatch*)> OnMouseUp;

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    uint32_t colour_;
    uint32_t pen_ = 0;
};

// Fills of a colour-in-image frame: plain, under the pointer, shown in the
// colour preview (0x00BBGGRR).
constexpr uint32_t FrameWhite = 0xFFFFFF, FrameRed = 0x0000FF, FrameBlue = 0xFF0000;

// Deletes the widgets of a list (last first) and empties it.
void DeleteWidgets(std::vector<QWidget*>& widgets);

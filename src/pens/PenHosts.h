// What the pen window needs of the windows around it, as small interfaces
// the higher layers implement: the active document window, the open Draw
// tool and the kasuri window. Every operation has a harmless default, so an
// implementation overrides only what it has.
#pragma once

#include <QWidget>
#include <cstdint>
#include <functional>

class TColorSelector;
class TPalette;
class VQLayerImage;

// The active document window, as the pen window sees it.
class TPenCanvas {
public:
    virtual ~TPenCanvas() = default;

    // The layered view and palette of the active document; none without one.
    virtual VQLayerImage* View() { return nullptr; }
    virtual TPalette* Palette() { return nullptr; }
    virtual bool ProtectColors() { return false; }  // the protect-colour flag
    virtual bool MaskArea() { return false; }  // the mask-area flag
    // Mirror drawing: true with the mirrored point when the view's mirror
    // flag is on and the document holds a reflection.
    virtual bool MirrorPoint(int32_t& x, int32_t& y) { return false; }
    virtual bool HasWorkArea() { return false; }
    // Told before the pen's size or shape changes.
    virtual void BeforeZoomChange() {}
    // The document's own part of refreshing the pen options (its span
    // writers and mask paint value); the pen window sets its controls itself.
    virtual void UpdatePenOptions() {}
    virtual void SetMaskShow(bool show) {}
    virtual void SetMaskAvailable(bool available) {}
    // Makes the view's mask when it has none; false when it cannot be made.
    virtual bool CreateMask() { return true; }
    virtual void CollectUsedColors(TColorSelector& selector) {}
    virtual void CollectMaskedColors(TColorSelector& selector) {}
    // Repaints a rectangle of image pixels, later.
    virtual void RectPaint(int32_t left, int32_t top, int32_t right, int32_t bottom) {}
    virtual void RefreshImageViews() {}
    virtual void RefreshImageAndPalette() {}
    // Records a palette step of the document before the pen window changes
    // its palette; false when none was recorded.
    virtual bool SavePaletteStep() { return false; }
};

// The open Draw tool, as the pen window reaches into it.
class TPenDrawTool {
public:
    virtual ~TPenDrawTool() = default;

    virtual bool StartSizeVisible() { return false; }
    virtual void SetStartSize(int32_t size) {}
    // Re-runs the button of its current drawing function (line or curve).
    virtual void ReselectFunction() {}
    // Its repaint-suppress flag is 1: a brush segment does not repaint.
    virtual bool RepaintSuppressed() { return false; }
    virtual bool TaperOn() { return false; }
    virtual void TaperLabelClick() {}
    virtual void SetPressureEnabled(bool enabled) {}
    virtual bool HasLastPoint() { return false; }
    virtual void RefreshImage() {}
    // In line or curve input: a new point list, the pending flag cleared, the
    // last point kept, and the pending curve or line to it drawn again.
    virtual void RedrawPending() {}
};

// The kasuri pen's window, owned and parented by the pen window while the
// kasuri pen is chosen. Closing it runs OnClose, which the pen window sets.
class TKasuriWindow : public QWidget {
public:
    using QWidget::QWidget;

    virtual void InitKasuri(int32_t points, int32_t branches) = 0;
    // Takes the pen window's pen colour and the palette window's index.
    virtual void PenColorChanged() = 0;
    // Closes its sub window, when open.
    virtual void CloseSubWindow() {}

    std::function<void()> OnClose;

protected:
    void closeEvent(QCloseEvent* event) override;
};

// Set by the higher layers; none until then.
extern TPenCanvas* PenCanvas;
extern TPenDrawTool* PenDrawTool;  // none while the Draw tool is closed
extern std::function<TKasuriWindow*(QWidget* owner)> KasuriWindowFactory;
extern TKasuriWindow* KasuriForm;  // the open kasuri window

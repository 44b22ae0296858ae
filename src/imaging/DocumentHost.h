// What the image model asks of the windows above it. The model declares these
// small interfaces; the document window (TMainImageForm), its layered view
// (VQLayerImage) and the pen window (TPenManagerForm) implement them, and the
// viewer wires the active-document source at start-up. The model includes no
// header of those windows.
#pragma once

#include "imaging/HistoryData.h"

#include <cstdint>
#include <memory>
#include <vector>

class TPalette;
class TUndo;
class TUnionBitmap;
class VQLayer;

// The layers of a document as the model works on them: implemented by the
// layered view.
class ILayeredImage {
public:
    // The current layer's image, its mask (none on the bottom layer), the view
    // mask and the background composite; each may be none.
    virtual TUnionBitmap* ActiveImage() const = 0;
    virtual TUnionBitmap* ActiveLayerMask() const = 0;
    virtual TUnionBitmap* ViewMask() const = 0;
    virtual TUnionBitmap* BackComposite() const = 0;
    // The layers, bottom first.
    virtual const std::vector<std::unique_ptr<VQLayer>>& LayerList() const = 0;
    virtual int LayerCount() const = 0;
    virtual TUnionBitmap* GetLayerBitmap(int index, TUnionBitmap** mask = nullptr) = 0;
    // Makes the layer at index (from 0) the current one.
    virtual void SelectLayer(int index) = 0;
    virtual void SetLayerBitmap(int index) = 0;
    // 256 entries, bytes blue, green, red, 0: the colour table of every layer.
    virtual void RearrangeColors(const uint32_t* colors) = 0;
    // Rebuilds the composite of the layers below the current one.
    virtual bool MakeBeforeBitmap() = 0;

protected:
    ~ILayeredImage() = default;
};

// The active document: implemented by the document window.
class IDocumentHost {
public:
    virtual TPalette* DocumentPalette() const = 0;
    virtual ILayeredImage* DocumentLayers() const = 0;
    virtual TUndo* DocumentHistory() const = 0;
    // Records one history step of a kind over a rectangle and marks the
    // document modified.
    virtual bool SaveUndo(THistoryKind kind, const TileRect& rect) = 0;
    // The same over the whole current image.
    virtual bool SaveUndoAll(THistoryKind kind) = 0;
    // Takes back the newest step, recorded for a change that did not
    // happen after all, and the mark with it.
    virtual void CancelNewestStep() = 0;
    // Brings the views (and, with withPalette, the palette window) up to date
    // after an edit.
    virtual void RefreshViews(bool withPalette) = 0;
    // Whether the repeat view is shown; leaving it closes the preview, raises
    // its button, puts the layer images back and rebuilds the full view.
    virtual bool RepeatViewShown() const = 0;
    virtual void LeaveRepeatView() = 0;
    // The layered view made the layer at index (from 0) the current one:
    // the window notes it and refreshes its views.
    virtual void LayerSelected(int index) = 0;

protected:
    ~IDocumentHost() = default;
};

// The active document window, or none (also before start-up set the source).
IDocumentHost* ActiveDocument();
// Set once at start-up by the viewer: answers which document window is active.
using TActiveDocumentSource = IDocumentHost* (*)();
void SetActiveDocumentSource(TActiveDocumentSource source);
// Refreshes the active document's views (and palette window), if there is one.
void RefreshActiveDocument(bool withPalette);

// The pen's two colours, as the image history records and restores them:
// implemented by the pen window, which sets PenColours while it exists.
class IPenColours {
public:
    // Whether the pen paints between its first and second colour.
    virtual bool PaintsTwoColours() const = 0;
    virtual uint8_t FirstPenColour() const = 0;
    virtual uint8_t SecondPenColour() const = 0;
    // Sets the pen's two colour indices after an undo or redo restored the
    // palette (see TPenManagerForm::RestoreFirstSecondColors).
    virtual void RestorePenColours(uint8_t first, uint8_t second, uint16_t useColor) = 0;

protected:
    ~IPenColours() = default;
};

extern IPenColours* PenColours;

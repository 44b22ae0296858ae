// The document window: one per open design. It owns the design's palette,
// image history and work area; its layered view shows the layers.
//
// Only the state and the few operations the image model calls back into are
// here so far; zoom, strokes, overlays and file handling join them later.
#pragma once

#include "foundation/CanvasSize.h"
#include "imaging/DocumentHost.h"
#include "imaging/TileRect.h"

#include <QString>
#include <QWidget>
#include <cstdint>
#include <memory>

class QToolButton;
class TPalette;
class TUndo;
class VQLayerImage;
class VQWorkArea;

class TMainImageForm : public QWidget, public IDocumentHost {
    Q_OBJECT
public:
    explicit TMainImageForm(QWidget* parent = nullptr);
    ~TMainImageForm() override;

    // Makes the palette and the work area and makes this window the active
    // one, as creation of the window does. False when either cannot be made.
    bool FormCreate();
    // This window becomes the active document: MainImageForm and the history
    // binding follow it.
    void FormActivate();

    // Record one history step of a kind over a rectangle (left, top, right,
    // bottom, right and bottom excluded) / over the whole current image.
    bool SaveUndo(THistoryKind kind, const TileRect& rect) override;
    bool SaveUndoAll(THistoryKind kind) override;
    void RefreshViews(bool withPalette) override;
    // One step back / forward through the history, then the refresh.
    // (The history itself is the field Undo, hence the names.)
    bool UndoStep();
    bool RedoStep();
    void SetModified(bool modified);

    // Leaves the repeat view: closes the repeat preview and raises its button.
    virtual void CloseAutoRepView();
    // Rebuilds the full-view bitmap at the fitting zoom, then refreshes.
    virtual void InitFullView();
    // Switches the tool palette between the full and the reduced button set.
    virtual void EnableTools(bool full);
    // Rebuilds the background composites of the layered view.
    virtual void RefreshBackGround();

    // IDocumentHost
    TPalette* DocumentPalette() const override { return Palette.get(); }
    ILayeredImage* DocumentLayers() const override;
    TUndo* DocumentHistory() const override { return Undo.get(); }
    bool RepeatViewShown() const override { return RepeatActive; }
    // Closes the repeat preview (raising its button), puts the layer images
    // back from the auto-repeat copies, rebuilds the full view and the tool
    // set, and drops the overlay painter.
    void LeaveRepeatView() override;
    void LayerSelected(int index) override;

    // The layered view of the design; none until the design is set up.
    VQLayerImage* iMainImage = nullptr;
    std::unique_ptr<TPalette> Palette;
    std::unique_ptr<TUndo> Undo;
    std::unique_ptr<VQWorkArea> WorkArea;

    QString FileDir;  // folder of the design file
    QString FileName;  // name and extension, without folder
    CanvasSizeInfo CanvasSize;
    int32_t CanvasNo = 0;
    uint8_t FileType = 0;
    bool Modified = false;

    // Layer being edited, counted from 1 as the layer window shows it.
    int32_t CurrentLayer = 1;
    // The repeat: set while a repeat unit applies and the canvas shows it.
    bool RepeatActive = false;
    int32_t RepeatLayer = 1;
    // The repeat the view's auto-repeat copies belong to, counted from 1.
    int32_t AutoRepeatIndex = 0;
    // Regions loaded from region files add to the selection instead of
    // replacing it.
    bool SelectionAddMode = false;
    QToolButton* sbAutoRepView = nullptr;

    // Set while the protect-colour mode is on: the span writers leave
    // pixels of protected palette entries alone.
    uint8_t Protect = 0;
    // Set while the canvas mask area is in force.
    uint8_t MaskArea = 0;
    // What the mask pen writes: 0 or 15 into 8-bit masks, 0 or 0x80 into 1-bit ones.
    uint8_t MaskValue = 15;
    void SetProtect(bool on);
};

// The active document window, or none.
extern TMainImageForm* MainImageForm;
// Document windows ever made in this run; never goes down.
extern int32_t MainImageCount;

// On the active document: pushes the 8-bit palette to the layers, repaints
// the layered view and refreshes the layer window.
void RefreshImageViews();
// The same, refreshing the palette window instead of the layer window.
void RefreshImageAndPalette();

// Wires the models' calls up to the documents: the active document for the
// image model and the document report for the error log. Start-up calls it;
// every document window makes sure of it.
void InstallDocumentHosts();

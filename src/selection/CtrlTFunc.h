// The free transform (tool 32): the selected pixels float in a frame over
// the canvas; the popup's turns and flips and drags of the frame's handles
// change the frame, and Enter writes the transformed copy into the image as
// a copy or a move, one history step. It has no window of its own.
//
// The units: CtrlTFunc.cpp (life cycle, popup, keys, canvas drags, the
// frame's painting), CtrlTFuncApply.cpp (the transformed copy and its
// writing), FreeTransformFrame (the frame), FreeTransformImage (the pixels).
#pragma once

#include "foundation/MessageCode.h"
#include "foundation/StringTable.h"
#include "selection/CanvasMouse.h"
#include "selection/FreeTransformFrame.h"
#include "selection/MoveCopyImage.h"
#include "tools/ToolForm.h"

#include <QColor>
#include <QImage>
#include <QRect>
#include <functional>

class TMainImageForm;

class TCtrlTFunc : public TToolForm {
public:
    explicit TCtrlTFunc(QWidget* palette);
    ~TCtrlTFunc() override;

    // ---- the tool protocol ----
    QWidget* Form() override { return nullptr; }
    void InitForm(int) override;
    bool CloseTool(bool) override;
    bool StartFailed() override { return startFailed_; }
    void MainImageKeyDown(int key, Qt::KeyboardModifiers shift) override;
    // An item of the palette's CtrlTPopupMenu by its Tag.
    void SubMode(const QString& item, int tag) override;
    void SetMode(int tag);
    int OperationState() const override { return shown_ ? 1 : 0; }
    void PaintFrame(gdi::DeviceContext* dc, int px, int py, int vw, int vh) override;

    // ---- the apply (CtrlTFuncApply.cpp) ----
    // Enter on a valid frame: the transformed copy written back; true when
    // written (the tool then closes).
    bool Apply();
    // The transformed piece of the selection for the frame; its top-left
    // lands at the frame's bounding box.
    bool BuildTransformed(TFloatPiece& piece);
    bool SymmetryMouseDown(int32_t x, int32_t y, const TFloatPiece& piece);
    // The view's floating piece into the design at (x, y); in the mirror
    // view the twin writes the working half only.
    TMessageCode CopyToImage(int32_t x, int32_t y);
    TMessageCode Reflection_CopyToImage(int32_t x, int32_t y);

    // The handle squares' side in screen pixels at a zoom.
    static double HandleSize(double zoom) { return zoom < 0.4 ? 2.0 : 6.0; }

    TFreeTransformFrame Frame;
    int32_t WorkLeft = 0, WorkTop = 0, WorkWidth = 0, WorkHeight = 0;
    uint8_t MoveMode = 0;  // 0 Copy, 1 Move
    int DragKind = fdFree;
    TMoveCopySource Source;  // the selection as the tool started
    QImage Preview;  // the selection at the start zoom, transparent outside
    // The same for an 8-bit canvas, whose painter takes grey levels as
    // palette indices: each pixel's index in red, green and blue alike.
    QImage IndexPreview;
    TStringTable Strings;  // section "CtrlTFunc"

    // Tests make a write fail after its history step was recorded, or the
    // transformed piece fail to build.
    std::function<bool()> CommitFault;
    std::function<bool()> BuildFault;

private:
    void bindCanvas(TMainImageForm* canvas);
    void setMenuCaptions();
    void readMenuChoices();
    bool buildPreview();
    // The frame's outline and handles in line (cyan as the view shows it),
    // the handles filled with fill (white).
    void drawHandles(
        QPainter& painter, double ox, double oy, double zoom, int px, int py, const QColor& line, const QColor& fill);
    void mouseDown(int x, int y);
    void mouseMove(int x, int y);
    void mouseUp();
    void fail(const char* method, int line, TMessageCode code = ErrNoMemory);
    // A piece that cannot be built: the message, and the tool closes.
    bool failBuild(const char* method, int line);

    QWidget* palette_ = nullptr;
    TMainImageForm* canvas_ = nullptr;
    TCanvasMouse mouse_;
    bool startFailed_ = false;
    bool shown_ = false;
    bool placementKept_ = false;  // the last write left a step
    int dragHandle_ = fhNone;
    int pressX_ = 0, pressY_ = 0;
    TFreeTransformFrame pressFrame_;
};

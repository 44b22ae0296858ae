/*
 * Draws the draw tool's strokes and carries pen settings between the tool and the pen window.
 * Plain pieces go to the canvas and tapered ones to the pen window's brush line when those windows
 * exist; otherwise both go to a raster held here, which lives from the first piece that needs it
 * until EndStroke. Sizes are read from and written to the pen window, with size_ standing in while
 * its pen or size box is absent.
 */
#include "draw/DrawFormPen.h"

#include "colour_controls/DIB256Palette.h"
#include "draw/Draw_F.h"
#include "palette/PaletteForm.h"
#include "pens/PenManager.h"
#include "pens/PenObject.h"
#include "pens/Shape.h"
#include "viewer/MainImage.h"

#include <QLineEdit>
#include <QSpinBox>
#include <algorithm>

// Plain pieces are the canvas pen's strokes: the pen window's pen, mirrored
// while mirror drawing is on, through the canvas's span writer.
void TDrawFormPen::MirrorSegment(int32_t x0, int32_t y0, uint32_t color, int32_t y1, int32_t x1)
{
    if (TMainImageForm* canvas = MainImageForm) {
        // The interface passes y1 before x1, while the canvas takes x1 first. The mask drops the
        // colour's top byte, so 0x01000005 arrives as 5.
        canvas->MirrorSegment(x0, y0, x1, y1, color & 0xFFFFFF);
        return;
    }
    if (DrawPenRaster* r = raster()) {
        // The raster outlives this call, so the size is read again for each piece.
        r->SetPenSize(PenSize());
        r->MirrorSegment(x0, y0, color, y1, x1);
    }
}

// Tapered pieces are the pen window's brush line: its pen kind, shape,
// colour spread, colour selection and mirror drawing. The tool repaints
// after the piece, so the line does not repaint each segment.
void TDrawFormPen::DrawTaperedSegment(int32_t x0, int32_t y0, uint8_t colorIndex, double endFraction,
    double startFraction, int32_t endSize, int32_t startSize, int32_t y1, int32_t x1)
{
    if (PenManagerForm && PenManagerForm->Pen && MainImageForm) {
        const uint8_t paintSegments = PenManagerForm->PaintSegments;
        // The old value is put back after the call; leaving between the two would keep segment
        // repainting off.
        PenManagerForm->PaintSegments = 0;
        PenManagerForm->DrawBrushLine(x0, y0, x1, y1, startSize, endSize, std::clamp(startFraction, 0.0, 1.0),
            std::clamp(endFraction, 0.0, 1.0), colorIndex);
        PenManagerForm->PaintSegments = paintSegments;
        return;
    }
    if (DrawPenRaster* r = raster())
        r->DrawTaperedSegment(x0, y0, colorIndex, endFraction, startFraction, endSize, startSize, y1, x1);
}

void TDrawFormPen::EndStroke()
{
    // The gathered runs are written before the raster goes. Dropping it makes the next stroke
    // fetch the canvas and fill pen afresh.
    if (raster_)
        raster_->EndStroke();
    raster_.reset();
}

int32_t TDrawFormPen::PenSize() const
{
    return PenManagerForm && PenManagerForm->Pen ? PenManagerForm->Pen->Size : size_;
}

void TDrawFormPen::SetPenSize(int32_t size)
{
    if (PenManagerForm && PenManagerForm->Pen)
        PenManagerForm->Pen->SetSize(size);
    else
        size_ = size;
}

int32_t TDrawFormPen::PenSizeBox() const
{
    return PenManagerForm && PenManagerForm->rzsePenSize ? PenManagerForm->rzsePenSize->value() : size_;
}

void TDrawFormPen::SetPenSizeBox(int32_t size)
{
    if (PenManagerForm && PenManagerForm->rzsePenSize)
        PenManagerForm->rzsePenSize->setValue(size);
    else
        size_ = size;
}

DrawSpread TDrawFormPen::Spread() const
{
    DrawSpread spread;
    if (!PenManagerForm)
        return spread;
    spread.On = PenManagerForm->ColorSpread != 0;
    spread.FirstColor = PenManagerForm->shFirst ? PenManagerForm->shFirst->BrushColor() : 0;
    spread.SecondColor = PenManagerForm->shSecond ? PenManagerForm->shSecond->BrushColor() : 0;
    spread.Grade = PenManagerForm->numedEGrade ? PenManagerForm->numedEGrade->text().toInt() : 0;
    return spread;
}

void TDrawFormPen::SetSpread(const DrawSpread& spread)
{
    if (!PenManagerForm)
        return;
    // Spread reads any nonzero flag as on, but only 0 or 1 is written here.
    PenManagerForm->ColorSpread = spread.On ? 1 : 0;
    if (PenManagerForm->shFirst)
        PenManagerForm->shFirst->SetBrushColor(spread.FirstColor);
    if (PenManagerForm->shSecond)
        PenManagerForm->shSecond->SetBrushColor(spread.SecondColor);
    if (PenManagerForm->numedEGrade)
        PenManagerForm->numedEGrade->setText(QString::number(spread.Grade));
}

uint8_t TDrawFormPen::ChosenIndex() const
{
    return PaletteForm ? uint8_t(PaletteForm->DIB256Palette->GetChoiceIndex()) : 0;
}

DrawPenRaster* TDrawFormPen::raster()
{
    if (!raster_) {
        const DrawCanvas canvas = form_.drawCanvas();
        // Nothing is kept when there is no image, so the next piece tries again; callers must
        // check for null.
        if (!canvas.Image)
            return nullptr;
        raster_ = std::make_unique<DrawPenRaster>(canvas, form_.fillPen(0), PenSize());
    }
    return raster_.get();
}

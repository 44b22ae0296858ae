/*
 * Carries the calls of the viewer's reflection hook to a TReflection, turning QRect into TileRect
 * and back on the way. The link object has no state of its own: Create builds and sets up a run,
 * the other calls receive that run as their argument, and Free ends it. InstallReflectionHook must
 * have run before the viewer can reach any of this through ReflectionHook.
 */
#include "selection/ReflectionLink.h"

#include "selection/Reflection.h"
#include "viewer/MainImageHooks.h"

namespace {

QRect reflQRect(const TileRect& r)
{
    return QRect(r.left, r.top, r.width(), r.height());
}

TileRect reflTileRect(const QRect& r)
{
    // Right and bottom lie one past the last pixel, so they are built from x plus width, not from
    // QRect::right(), which is one less. A QRect at 10, 20 of size 30 by 40 gives left 10, top 20,
    // right 40, bottom 60.
    return TileRect { r.x(), r.y(), r.x() + r.width(), r.y() + r.height() };
}

class TReflectionLink : public TReflectionHook {
public:
    TReflection* Create(TUnionBitmap* image, TUnionBitmap* mask, const TileRect& rect, int axis, bool getImage,
        int type, int side, TMessageCode& code) override
    {
        auto reflection = std::make_unique<TReflection>();
        code = reflection->Setup(image, mask, rect, axis, getImage, type, side);
        // On success the caller owns the object and gives it back through Free. On failure the
        // unique_ptr deletes it here, the result is null and code holds the reason.
        return code == NoError ? reflection.release() : nullptr;
    }
    void Free(TReflection* reflection) override { delete reflection; }
    QPoint MirrorPoint(TReflection* r, int x, int y) override { return r->MirrorPoint(x, y); }
    QRect RangeRect(TReflection* r) override { return reflQRect(r->WorkingHalf()); }
    QRect WorkingView(TReflection* r) override { return reflQRect(r->WorkingHalfInView()); }
    QRect SourceRect(TReflection* r) override { return reflQRect(r->SourceRect()); }
    QRect MirrorRect(TReflection* r, const QRect& rect) override
    {
        TileRect out;
        r->MirrorRect(reflTileRect(rect), out);
        return reflQRect(out);
    }
    QRect ApplyRect(TReflection* r) override { return reflQRect(r->MirrorArea()); }
    int Axis(TReflection* r) override { return r->Axis; }
    int UndoLevel(TReflection* r) override { return r->UndoLevel; }
    void SetUndoLevel(TReflection* r, int level) override { r->SetUndoLevel(level); }
    QPoint SavedScroll(TReflection* r) override { return r->SavedScroll; }
    void SetSavedScroll(TReflection* r, const QPoint& position) override { r->SavedScroll = position; }
    void PaintView(TReflection* r, TSarvikBitmap* screen, int left, int top, double scale) override
    {
        if (!screen)
            return;
        // The object keeps the view position and scale, so they are set before it paints.
        r->SetViewLeft(left);
        r->SetViewTop(top);
        r->SetScale(scale);
        r->PaintView(*screen);
    }
    void PaintMirrorRect(TReflection* r, HDC dc, const QRect& view, double scale) override
    {
        r->PaintMirrorRect(dc, view.x(), view.y(), view.width(), view.height(), scale, false);
    }
    void DrawAxis(TReflection* r, HDC dc, int viewX, int viewY, double scale, const QRect& range) override
    {
        r->DrawAxis(dc, viewX, viewY, scale, reflTileRect(range));
    }
    TMessageCode MirrorIntoImage(TReflection* r, TUnionBitmap* image, TUnionBitmap* mask) override
    {
        // A null image is answered with ErrNoMemory; a null mask is passed on as it is.
        return image ? r->MirrorIntoImage(*image, mask) : ErrNoMemory;
    }
    TMessageCode MirrorIntoSubImage(TReflection* r, TUnionBitmap& image, TUnionBitmap& mask) override
    {
        return r->MirrorIntoSubImage(image, mask);
    }
    TUnionBitmap* SavedImage(TReflection* r) override { return r->SavedImage.get(); }
    TUnionBitmap* SavedMask(TReflection* r) override { return r->SavedMask.get(); }
};

} // namespace

void InstallReflectionHook()
{
    // The static object lives until the program ends, so the hook never points at a dead link, and
    // a second call installs the same one.
    static TReflectionLink link;
    ReflectionHook = &link;
}

#include "vector/VecRasterize.h"

#include "platform/gdi/DeviceContext.h"
#include "vector/VecMotif.h"
#include "vector/VecPainter.h"
#include "vector/VectorUndo.h"
#include "vector/WordList.h"

#include <algorithm>
#include <cmath>
#include <exception>

#include <QPainter>
#include <QSemaphore>
#include <QThread>
#include <QThreadPool>

namespace {

TVecPaintSettings tileSettings(gdi::DeviceContext& dc, const TVecRasterJob& job)
{
    TVecPaintSettings settings;
    settings.ScrollX = job.OriginX;
    settings.ScrollY = job.OriginY;
    settings.ZoomIn = job.ZoomIn;
    settings.ZoomOut = job.ZoomOut;
    settings.NoSmoothing = job.NoSmoothing;
    if (dc.bitsPerPixel() <= 8) {
        settings.Palette = job.Palette ? job.Palette : dc.bitmap() ? dc.bitmap()->palette : nullptr;
        settings.PaletteCount = 1 << std::min(8, dc.bitsPerPixel());
    }
    return settings;
}

// Whether nothing the object draws can reach the w x h target. Only plain
// paths without arrows are judged (their control points hold the curve and
// the pen reaches at most its miter limit, ten widths, beyond them); every
// other object is drawn on every tile.
bool clearOfTarget(const TVecPainter& painter, const TVecData& object, const TVecRasterJob& job, int w, int h)
{
    if (!object.IsCurve() || object.ArrowFlags[0] || object.ArrowFlags[1] || object.Words || object.PathOwner
        || !object.Children.empty())
        return false;
    const double scale = double(std::max(1, job.ZoomIn)) / double(std::max(1, job.ZoomOut));
    const int margin = int(std::ceil(10 * std::max(1.0, object.LineWidth) * scale)) + 3;
    const QRect box = painter.ViewBox(object).adjusted(-margin, -margin, margin, margin);
    return box.right() < 0 || box.bottom() < 0 || box.left() >= w || box.top() >= h;
}

// Qt's raster engine hands every fill of more than about a hundred spans to
// the global thread pool in pieces of 64 spans, unless it already runs on a
// thread of that pool. On a tile the hand-offs cost more CPU in waits and
// wake-ups than the fills save, so the objects are drawn on one pool thread
// while the caller waits; nothing else touches the painter meanwhile.
template <typename Work> void drawOnPoolThread(Work&& work)
{
    QThreadPool* pool = QThreadPool::globalInstance();
    if (!pool || pool->contains(QThread::currentThread())) {
        work();
        return;
    }
    QSemaphore done;
    std::exception_ptr failure;
    pool->start([&] {
        try {
            work();
        } catch (...) {
            failure = std::current_exception();
        }
        done.release();
    });
    done.acquire();
    if (failure)
        std::rethrow_exception(failure);
}

} // namespace

bool RasterizeObjects(gdi::DeviceContext& dc, TVecList& list, const TVecRasterJob& job)
{
    QPainter& painter = dc.painter();
    if (!painter.isActive())
        return false;
    drawOnPoolThread([&] {
        TVecPainter objectPainter(painter, tileSettings(dc, job));
        for (const auto& object : list)
            if (object->IsOnLayer(job.LayerKey) && !clearOfTarget(objectPainter, *object, job, dc.width(), dc.height()))
                DrawObjectOrMotif(objectPainter, *object, job.LayerKey);
    });
    dc.endPaint();
    if (job.Remove)
        RemoveLayerObjects(list, job.LayerKey, job.Undo);
    return true;
}

bool RasterizeObjectMask(gdi::DeviceContext& dc, const TVecList& list, const TVecRasterJob& job)
{
    QPainter& painter = dc.painter();
    if (!painter.isActive())
        return false;
    drawOnPoolThread([&] {
        TVecPainter objectPainter(painter, tileSettings(dc, job));
        const QColor black = objectPainter.TargetColor(0x000000);
        for (const auto& object : list) {
            if (!object->IsOnLayer(job.LayerKey) || clearOfTarget(objectPainter, *object, job, dc.width(), dc.height()))
                continue;
            if (object->Children.empty())
                objectPainter.DrawCoverage(*object, black);
            else
                DrawMotifCopiesMask(objectPainter, *object, job.LayerKey, black);
        }
    });
    dc.endPaint();
    return true;
}

void RemoveLayerObjects(TVecList& list, int32_t layerKey, VQVectorUndo* undo)
{
    bool newBundle = true;
    for (int32_t i = 0; i < int32_t(list.size()); ++i) {
        TVecData& object = *list[size_t(i)];
        if (!object.IsOnLayer(layerKey) || object.PathOwner)
            continue;
        TVecData* path = object.Words ? object.Words->Path : nullptr;
        if (undo)
            undo->Record(object.Words ? UndoTextDelete : UndoDelete, i, &list, 0, newBundle);
        newBundle = false;
        if (path) {
            const auto at = std::find_if(list.begin(), list.end(), [path](const auto& o) { return o.get() == path; });
            if (at != list.end()) {
                const int32_t pathIndex = int32_t(at - list.begin());
                list.erase(at);
                if (pathIndex <= i)
                    --i;
            }
        }
        list.erase(list.begin() + i);
        --i;
    }
}

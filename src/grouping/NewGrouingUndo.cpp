/*
 * Keeps a list of steps with a cursor, current_, and passes each move on to the bitmaps' undo
 * managers or to the work area's region history. Push records a kind and flag and opens a step in
 * the targets, so it has to come before the change. Undo and Redo shift the cursor and call apply,
 * which works out the targets again from the kind and the flag given. kinds_ and flags_ are cut
 * and extended together, so one index serves both.
 */
#include "grouping/NewGrouingUndo.h"

#include "imaging/UndoManager.h"
#include "imaging/UnionBitmap.h"
#include "imaging/WorkArea.h"

#include <algorithm>

NewGrouingUndo::NewGrouingUndo(TUnionBitmap* halftoneSource, TUnionBitmap* image, VQWorkArea* workArea,
    TUnionBitmap* previewBackup)
    : image_(image), halftoneSource_(halftoneSource), previewBackup_(previewBackup), workArea_(workArea)
{
}

void NewGrouingUndo::AddStep(int kind, bool flag)
{
    ++current_;
    // Cutting at the new current_ drops the undone steps: with 3 entries and current_ 0, current_
    // becomes 1, one entry stays and the new one lands at index 1.
    kinds_.resize(size_t(current_));
    flags_.resize(size_t(current_));
    kinds_.push_back(kind);
    flags_.push_back(flag);
}

std::vector<TUnionBitmap*> NewGrouingUndo::targets(int kind, bool flag) const
{
    switch (kind) {
    case kBlur: return { halftoneSource_, image_ };
    case kGrouping:
    case kIrregularChange: return { image_ };
    case kPenChange:
    case kFilter:
    case kHalftone: return { flag ? previewBackup_ : image_ };
    default: return {};
    }
}

void NewGrouingUndo::Push(int kind, bool flag)
{
    lastKind_ = kind;
    AddStep(kind, flag);
    if (kind == kSelection) {
        if (workArea_)
            workArea_->PushRegion();
        return;
    }
    for (TUnionBitmap* bitmap : targets(kind, flag))
        if (bitmap && bitmap->UndoManager)
            bitmap->UndoManager->BeginStep(0);
}

void NewGrouingUndo::apply(int kind, bool flag, bool redo)
{
    if (kind == kSelection) {
        if (workArea_)
            redo ? workArea_->RedoRegion() : workArea_->UndoRegion();
        return;
    }
    for (TUnionBitmap* bitmap : targets(kind, flag))
        if (bitmap && bitmap->UndoManager)
            redo ? bitmap->UndoManager->Redo() : bitmap->UndoManager->Undo();
}

int NewGrouingUndo::Undo(bool flag)
{
    if (!CanUndo())
        return -1;
    const int kind = kinds_[size_t(current_)];
    --current_;
    apply(kind, flag, false);
    return kind;
}

void NewGrouingUndo::DropLast()
{
    if (!CanUndo() || CanRedo())
        return;
    // The recorded flag picks the bitmap that Push opened the step on, whatever the preview state
    // is now.
    Undo(flags_[size_t(current_)]);
    kinds_.resize(size_t(current_ + 1));
    flags_.resize(size_t(current_ + 1));
}

int NewGrouingUndo::Redo(bool flag)
{
    if (!CanRedo())
        return -1;
    ++current_;
    const int kind = kinds_[size_t(current_)];
    apply(kind, flag, true);
    return kind;
}

int NewGrouingUndo::KindAt(int i) const
{
    if (kinds_.empty() || i < 0)
        return -1;
    return kinds_[size_t(std::min(i, int(kinds_.size()) - 1))];
}

bool NewGrouingUndo::FlagAt(int i) const
{
    if (flags_.empty() || i < 0)
        return false;
    return flags_[size_t(std::min(i, int(flags_.size()) - 1))];
}

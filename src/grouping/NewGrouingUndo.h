// The grouping workspace's own linear history. It keeps only the kind of
// each step and whether the colour preview was on; the pixels live in the
// tile undo of the workspace's bitmaps and the selections in the region
// history of its work area. Each kind knows which of those it touched.
#pragma once

#include <vector>

class TUnionBitmap;
class VQWorkArea;

class NewGrouingUndo {
public:
    enum Kind { kBlur = 0, kGrouping = 1, kFilter = 2, kPenChange = 3, kIrregularChange = 4, kHalftone = 5,
        kSelection = 6 };

    NewGrouingUndo(TUnionBitmap* halftoneSource, TUnionBitmap* image, VQWorkArea* workArea,
        TUnionBitmap* previewBackup);

    // Records a step before its change is made; steps undone before are
    // dropped. The flag (the colour preview was on) puts the pixels of a
    // filter, pen or halftone step on the preview backup.
    void Push(int kind, bool flag);
    // The kind taken back or done again, -1 when there is none. The flag
    // chooses the preview backup for the filter and halftone kinds.
    int Undo(bool flag);
    // Takes back the last step recorded, whose change did not happen, and
    // forgets it: nothing is left to redo.
    void DropLast();
    int Redo(bool flag);
    bool CanUndo() const { return !kinds_.empty() && current_ >= 0; }
    bool CanRedo() const { return current_ < int(kinds_.size()) - 1; }
    // Entry i, or the last one at or past the end; -1 with no steps.
    int KindAt(int i) const;
    bool FlagAt(int i) const;
    int Current() const { return current_; }
    int Count() const { return int(kinds_.size()); }
    int LastKind() const { return lastKind_; }

private:
    void AddStep(int kind, bool flag);
    void apply(int kind, bool flag, bool redo);
    // The bitmaps a step of this kind touched.
    std::vector<TUnionBitmap*> targets(int kind, bool flag) const;

    int lastKind_ = -1;
    TUnionBitmap* image_;
    TUnionBitmap* halftoneSource_;
    TUnionBitmap* previewBackup_;
    VQWorkArea* workArea_;
    std::vector<int> kinds_;
    std::vector<bool> flags_;
    int current_ = -1;
};

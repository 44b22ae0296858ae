// Writing a tool's floating image and its selection mask together. Rows are
// the line buffers of both bitmaps, indexed by absolute x.
#pragma once

#include <cstdint>

class TUnionBitmap;

class WindowItr {
public:
    // The floating selection's image and mask bitmaps.
    WindowItr(TUnionBitmap* image, TUnionBitmap* mask);
    virtual ~WindowItr();
    WindowItr(const WindowItr&) = delete;
    WindowItr& operator=(const WindowItr&) = delete;

    virtual void SetRow(int32_t y, int32_t x, int32_t length) {}
    virtual void WriteRow(int32_t y, int32_t x, int32_t length) {}
    virtual void CopyOut(int32_t x, const uint8_t* source) {}
    virtual void CopyIn(int32_t x, const uint8_t* source) {}
    virtual void EraseSelected(int32_t x) {}
    virtual void Select(int32_t x) {}
    virtual void Deselect(int32_t x) {}
    virtual void SetBackground(int32_t color) {}
    virtual bool IsBackground(int32_t x) { return false; }

    // Line access on both bitmaps; false after ending what was begun.
    bool Begin();
    void End();

    TUnionBitmap* Image = nullptr;
    TUnionBitmap* Mask = nullptr;
    uint8_t* ImageRow = nullptr;
    uint8_t* MaskRow = nullptr;

protected:
    void readRows(int32_t y, int32_t x, int32_t length);
    void writeRows(int32_t y, int32_t x, int32_t length);

private:
    int begun_ = 0;
};

class WindowItr_8 : public WindowItr {
public:
    using WindowItr::WindowItr;
    void SetRow(int32_t y, int32_t x, int32_t length) override;
    void WriteRow(int32_t y, int32_t x, int32_t length) override;
    void CopyOut(int32_t x, const uint8_t* source) override;
    void CopyIn(int32_t x, const uint8_t* source) override;
    void EraseSelected(int32_t x) override;
    void Select(int32_t x) override;
    void Deselect(int32_t x) override;
    bool IsBackground(int32_t x) override;
};

class WindowItr_24 : public WindowItr {
public:
    using WindowItr::WindowItr;
    void SetRow(int32_t y, int32_t x, int32_t length) override;
    void WriteRow(int32_t y, int32_t x, int32_t length) override;
    void CopyOut(int32_t x, const uint8_t* source) override;
    void CopyIn(int32_t x, const uint8_t* source) override;
    void EraseSelected(int32_t x) override;
    void Select(int32_t x) override;
    void Deselect(int32_t x) override;
    void SetBackground(int32_t color) override;
    bool IsBackground(int32_t x) override;

    int32_t BackgroundColor = 0;  // low 24 bits
};

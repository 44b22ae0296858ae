// Pen writers: one pixel operation on a row buffer for one depth. A pen
// writes into its destination row; the 8-bit pen's protect check reads the
// palette entry of the reference row's pixel (the image row, also when the
// pen writes a layer mask), so a protected colour stays untouched.
#pragma once

#include <array>
#include <cstdint>

class TPalette;

class DrawingPen {
public:
    virtual ~DrawingPen() = default;
    virtual void SetProtectCheck(bool on) {}
    virtual void Put(int32_t x) {}
    virtual void PutMasked(int32_t x, const uint8_t* maskRow) {}
    virtual void Copy(int32_t x, const uint8_t* source) {}
    virtual void CopyMasked(int32_t x, const uint8_t* maskRow, const uint8_t* source) {}
    virtual void SetReference(uint8_t* row) {}
    virtual bool IsProtected(int32_t x) { return false; }
    virtual bool IsBlocked(int32_t x, const uint8_t* maskRow) { return false; }
    virtual int32_t Value(const uint8_t* row, int32_t x) { return 0; }
    // Whether the protect check holds back a pixel of this value.
    virtual bool Protects(uint8_t value) const { return false; }

    uint8_t* Destination = nullptr;
    int32_t PenValue = 0;
};

// 1-bit layer masks: Put clears the pixel's bit (the layer shows there).
class DrawingPen_1 : public DrawingPen {
public:
    void Put(int32_t x) override;
    void PutMasked(int32_t x, const uint8_t* maskRow) override;
};

// 24-bit: pixels B, G, R; a value is 0x00BBGGRR (first byte in bits 16-23).
class DrawingPen_24 : public DrawingPen {
public:
    void Put(int32_t x) override;
    void PutMasked(int32_t x, const uint8_t* maskRow) override;
    void Copy(int32_t x, const uint8_t* source) override;
    void CopyMasked(int32_t x, const uint8_t* maskRow, const uint8_t* source) override;
    bool IsBlocked(int32_t x, const uint8_t* maskRow) override;
    int32_t Value(const uint8_t* row, int32_t x) override;
};

// 8-bit palette indices, with the protect check.
class DrawingPen_8 : public DrawingPen {
public:
    // The protect flags come from `palette`, by default the active canvas's.
    explicit DrawingPen_8(const TPalette* palette = nullptr);
    void SetProtectCheck(bool on) override;
    void Put(int32_t x) override;
    void PutMasked(int32_t x, const uint8_t* maskRow) override;
    void Copy(int32_t x, const uint8_t* source) override;
    void CopyMasked(int32_t x, const uint8_t* maskRow, const uint8_t* source) override;
    void SetReference(uint8_t* row) override;
    bool IsProtected(int32_t x) override;
    bool IsBlocked(int32_t x, const uint8_t* maskRow) override;
    int32_t Value(const uint8_t* row, int32_t x) override;
    bool Protects(uint8_t value) const override { return ProtectCheck && protected_[value]; }

    uint8_t ProtectCheck = 0;
    uint8_t* Reference = nullptr;

private:
    const TPalette* palette_;
    std::array<bool, 256> protected_ {};  // taken from the palette when the check turns on
};

// The value a pen writes for a palette index: the index itself on 8-bit
// images, else the colour of that entry of the active canvas's palette.
int32_t ColorValueForDepth(int index, int bitsPerPixel);

// The glyph service of the text tool: a character of the chosen font as a
// 1-bit bitmap (no smoothing) under a 2 x 2 transform in 16.16 fixed point,
// with the glyph's metrics. A font counts as TrueType when it is a scalable
// outline font.
//
// Sizes never depend on the screen: SetPointSize takes points at 96 dpi (the
// em is 4/3 of the value in pixels); SetCellHeight takes the height from the
// ascender to the descender in pixels.
#pragma once

#include "foundation/MessageCode.h"
#include "text/TextGlyph.h"

#include <QString>
#include <cstdint>
#include <memory>

// A glyph the font cannot give.
constexpr TMessageCode WarnNoGlyphOutline = 0x80000007u;

struct TGlyphMatrix {
    int32_t eM11 = 65536, eM12 = 0, eM21 = 0, eM22 = 65536;
};

// The rotation by angle radians, counter-clockwise on the screen.
TGlyphMatrix GlyphRotation(double angle);
// trunc(value x 65536).
int32_t DoubleToFixed(double value);

enum TFontStyle : int { fsNormal = 0, fsBold = 1, fsItalic = 2, fsBoldItalic = 3 };

class IGlyphSource {
public:
    virtual ~IGlyphSource() = default;
    // Fills glyph's metrics and bitmap for its Character; WarnNoGlyphOutline
    // when the font has no glyph for it or cannot render one.
    virtual TMessageCode Render(TTextGlyph& glyph, const TGlyphMatrix& matrix) = 0;
    virtual bool IsTrueType() const = 0;
    virtual void SetPointSize(int points) = 0;
    virtual void SetCellHeight(int pixels) = 0;
    // Line height and descent of the current size, in pixels.
    virtual int Height() const = 0;
    virtual int Descent() const = 0;
    // The untransformed advance of one character, in pixels.
    virtual int CharWidth(uint32_t character) = 0;
};

class TFreeTypeGlyphSource : public IGlyphSource {
public:
    TFreeTypeGlyphSource();
    ~TFreeTypeGlyphSource() override;
    TFreeTypeGlyphSource(const TFreeTypeGlyphSource&) = delete;
    TFreeTypeGlyphSource& operator=(const TFreeTypeGlyphSource&) = delete;

    // The font fontconfig gives for family and style; false when none loads.
    bool SetFont(const QString& family, int style);
    // A font file; false when FreeType cannot read it (the old face stays).
    bool LoadFile(const QString& path, int faceIndex = 0);
    QString FontFile() const { return file_; }

    TMessageCode Render(TTextGlyph& glyph, const TGlyphMatrix& matrix) override;
    bool IsTrueType() const override;
    void SetPointSize(int points) override;
    void SetCellHeight(int pixels) override;
    int Height() const override;
    int Descent() const override;
    int CharWidth(uint32_t character) override;

    // The file fontconfig matches for a family and style, empty when none.
    static QString MatchFontFile(const QString& family, int style, int* faceIndex = nullptr);

private:
    void applySize();
    struct Impl;
    std::unique_ptr<Impl> d_;
    QString file_;
    double emPixels_ = 16;
};

// The base of the kinds that draw text: a font of their own or the sheet's
// (shared, not owned) and a placement code.
#pragma once

#include "print/VQDocElement.h"

#include <memory>

class VQDocText : public VQDocElement {
public:
    VQDocText(VQDocObject* owner, uint8_t kind, const TDocRect& rect, uint8_t align);

    TDocFont* GetFont() override { return Font; }
    // With a font: an own font takes its attributes; with none: back to the
    // owner's font.
    void SetFont(const TDocFont* font);

    uint8_t OwnFont = 0;
    TDocFont* Font = nullptr;
    uint8_t Align = 0;

protected:
    // The text part of the record: own-font flag, the font when set, Align.
    void ReadTextPart(TFstReader& file);
    void WriteTextPart(TFstWriter& file) const;
    // The font to draw with: the element's, or a default when it has none.
    const TDocFont& DrawFont() const;

private:
    std::unique_ptr<TDocFont> own_;
};

/*
 * Manages which font a text element uses and reads and writes the text part of its record. Font
 * points either at own_ or at the owner's font, and SetFont keeps Font, own_ and OwnFont in step.
 */
#include "print/VQDocText.h"

#include "print/DocFile.h"

VQDocText::VQDocText(VQDocObject* owner, uint8_t kind, const TDocRect& rect, uint8_t align)
    : VQDocElement(owner, kind, rect), Align(align)
{
    Font = owner ? owner->GetFont() : nullptr;
}

void VQDocText::SetFont(const TDocFont* font)
{
    if (font) {
        // An existing own font is overwritten in place, so pointers handed out by GetFont stay
        // valid.
        if (!own_)
            own_ = std::make_unique<TDocFont>();
        *own_ = *font;
        Font = own_.get();
        OwnFont = 1;
        return;
    }
    own_.reset();
    OwnFont = 0;
    Font = Parent ? Parent->GetFont() : nullptr;
}

void VQDocText::ReadTextPart(TFstReader& file)
{
    const uint8_t own = file.u8();
    if (own != 0) {
        TDocFont font;
        file.font(font);
        SetFont(&font);
    }
    Align = file.u8();
}

void VQDocText::WriteTextPart(TFstWriter& file) const
{
    file.u8(OwnFont);
    // The flag promises a font to the reader, so a default is written if own_ is empty.
    if (OwnFont != 0)
        file.font(own_ ? *own_ : TDocFont {});
    file.u8(Align);
}

const TDocFont& VQDocText::DrawFont() const
{
    static const TDocFont fallback;
    return Font ? *Font : fallback;
}

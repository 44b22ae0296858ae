/*
 * Copies a glyph whole, then overwrites its selection and three font bytes, the latter from a
 * freshly built LOGFONTW.
 */
#include "vector/LineTextBox.h"

std::unique_ptr<GlyphRecord> CopyGlyph(const GlyphRecord& source)
{
    auto copy = std::make_unique<GlyphRecord>(source);
    copy->GlyphSelected = 0;
    const LOGFONTW defaults;
    copy->GlyphFont.lfOutPrecision = defaults.lfOutPrecision;
    copy->GlyphFont.lfClipPrecision = defaults.lfClipPrecision;
    copy->GlyphFont.lfQuality = defaults.lfQuality;
    return copy;
}

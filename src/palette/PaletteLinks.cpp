/*
 * Returns the installed link object, not owned here; setting null brings back the static defaults.
 */
#include "palette/PaletteLinks.h"

namespace {

TPaletteWindowLinks defaultLinks;
TPaletteWindowLinks* installedLinks = nullptr;

} // namespace

TPaletteWindowLinks& PaletteLinks()
{
    return installedLinks ? *installedLinks : defaultLinks;
}

void SetPaletteLinks(TPaletteWindowLinks* links)
{
    installedLinks = links;
}

/*
 * Asks the installed source function for the active document on every call, so no answer is kept
 * here and it is null until one is installed.
 */
#include "imaging/DocumentHost.h"

namespace {

TActiveDocumentSource activeDocumentSource = nullptr;

} // namespace

IPenColours* PenColours = nullptr;

IDocumentHost* ActiveDocument()
{
    return activeDocumentSource ? activeDocumentSource() : nullptr;
}

void SetActiveDocumentSource(TActiveDocumentSource source)
{
    activeDocumentSource = source;
}

void RefreshActiveDocument(bool withPalette)
{
    if (IDocumentHost* document = ActiveDocument())
        document->RefreshViews(withPalette);
}

#pragma once

// The frame's Image menu opens the image filter dialog.
void WireImageFilters();

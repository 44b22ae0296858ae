// The tool palette opens the Spread Fill window as tool 12; the pen window
// makes the kasuri window for pen kind 6.
#pragma once

void WireSpreadFillAndKasuri();

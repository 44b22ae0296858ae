#pragma once

// The free transform (Ctrl+T, the canvas popup's "Transform Region").
void WireFreeTransform();

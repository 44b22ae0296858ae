#pragma once

// Printing and scanning reach the frame's File items and the tool palette's
// print and scan buttons; the order-sheet editor its View item and its close
// question.
void WirePrinting();

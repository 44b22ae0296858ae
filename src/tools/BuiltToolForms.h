// The tool windows that exist in this build, registered with the tool
// palette: each is wrapped in the tool protocol and made, like every tool
// window, by the palette when its tool opens. The other tools keep opening
// their placeholder.
#pragma once

// The Draw tool (9) and the Color Change tool (3).
void RegisterBuiltToolForms();

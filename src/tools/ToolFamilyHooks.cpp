/*
 * Holds the three shared hooks, null until their owners fill them.
 */
#include "tools/ToolFamilyHooks.h"

IPenWindowControls* PenWindowControls = nullptr;
IPaletteWindowChoice* PaletteWindowChoice = nullptr;
TWorkAreaCommands WorkAreaCommands;

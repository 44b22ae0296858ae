// The undo window and the preference dialogs joined to the program: the tool
// palette opens the undo window as tool 23, File > Environment shows the
// environment preferences, and the overview's grid button the grid dialog.
#pragma once

void WirePreferences();

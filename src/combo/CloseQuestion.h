// The OK/Cancel question the combo form and the colour-way editor ask before
// they close: item 1 of the window's own text section.
#pragma once

#include <QString>

// True when the user answers OK.
bool AskCloseQuestion(const QString& section);

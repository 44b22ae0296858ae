// What the frame's units share among themselves.
#pragma once

#include "foundation/WaitCursor.h"

#include <QString>

// The source the frame's units write into the error log.
inline const QString FrameLogSource = QStringLiteral("Viewer\\Main");

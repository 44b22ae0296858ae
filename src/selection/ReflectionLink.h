// The document window reaches its TReflection through the viewer's
// reflection hook; this installs the selection tools' side of it.
#pragma once

void InstallReflectionHook();

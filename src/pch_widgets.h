// Precompiled header of the libraries that hold forms and controls.
#pragma once
#include "pch.h"
#ifdef __cplusplus
#include <QWidget>
#endif

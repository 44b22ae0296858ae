// The imaging kit's in-memory operations in one include.
#pragma once

#include "platform/kit/KitBitmap.h"
#include "platform/kit/KitBitmapOps.h"
#include "platform/kit/KitColor.h"
#include "platform/kit/KitRegion.h"
#include "platform/kit/KitTransform.h"

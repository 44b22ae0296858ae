// One layer of the layered view: a named, showable image with (for every
// layer but the bottom one) a mask. Mask value 0 covers what lies below;
// all bits set (index 255 / white) is transparent.
#pragma once

#include "imaging/SarvikBitmap.h"
#include "imaging/UnionBitmap.h"

#include <QString>
#include <cstdint>
#include <memory>

class VQLayer {
public:
    explicit VQLayer(bool hasMask);
    VQLayer(const QString& name, const QString& tempFileName, bool hasMask);
    ~VQLayer();
    VQLayer(const VQLayer&) = delete;
    VQLayer& operator=(const VQLayer&) = delete;

    void PageOut();

    uint8_t HasMask = 0;
    QString Name;
    QString TempFileName;
    uint8_t Visible = 1;
    std::unique_ptr<TSarvikBitmap> Preview;
    std::unique_ptr<TUnionBitmap> Image;
    std::unique_ptr<TUnionBitmap> Mask;  // none for a layer without mask
    // The image and mask set aside while the auto-repeat work copies stand in
    // Image and Mask.
    std::unique_ptr<TUnionBitmap> AutoImage;
    std::unique_ptr<TUnionBitmap> AutoMask;
};

// A fresh "VQL%05X.TMP" name in the temporary folder that no file uses yet.
QString MakeLayerTempName();

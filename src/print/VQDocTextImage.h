/*
 * Declares a bordered element that owns one picture and a tag saved with it.
 */
#pragma once

#include "print/VQDocElement.h"

#include <memory>

class TSarvikBitmap;

// A framed picture of the form itself.
class VQDocTextImage : public VQDocElement {
public:
    explicit VQDocTextImage(const TDocRect& rect);
    // Defined in the .cpp file, where TSarvikBitmap is complete; unique_ptr cannot delete a type
    // that is only forward declared.
    ~VQDocTextImage() override;

    void PaintPage(QPainter& dc) override;
    void PaintDesign(QPainter& dc, const ViewStatus& view, bool selected) override;
    void PaintContent(VQDocObject* context, QPainter& dc, int language, bool selected, bool printing,
        const ViewStatus& view) override;
    bool LoadFromFile(TFstReader& file, uint32_t version) override;
    bool SaveToFile(TFstWriter& file) override;

    uint32_t ImageTag = 0;
    std::unique_ptr<TSarvikBitmap> Picture;
};

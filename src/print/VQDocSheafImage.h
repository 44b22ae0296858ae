#pragma once

#include "print/VQDocText.h"

#include <QByteArray>
#include <memory>

class TSarvikBitmap;

// An annotation picture placed on a filled-in sheet; framed on the screen,
// printed without the frame.
class VQDocSheafImage : public VQDocText {
public:
    VQDocSheafImage(VQDocObject* owner, const TDocRect& rect);
    ~VQDocSheafImage() override;

    void PaintDesign(QPainter&, const ViewStatus&, bool) override {}
    void PaintContent(VQDocObject* context, QPainter& dc, int language, bool selected, bool printing,
        const ViewStatus& view) override;
    bool LoadFromFile(TFstReader& file, uint32_t version) override;
    bool SaveToFile(TFstWriter& file) override;

    int32_t FillOrder = -1;
    std::unique_ptr<TSarvikBitmap> Picture;
    QByteArray FileName;
};

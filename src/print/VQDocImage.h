/*
 * Declares the picture element, which owns its bitmap and saves it inside the record next to the
 * caption and file name.
 */
#pragma once

#include "print/VQDocText.h"

#include <QByteArray>
#include <memory>

// A forward declaration is enough here as long as the constructor and destructor are defined in
// the source file.
class TSarvikBitmap;

// A picture field with a caption above the picture.
class VQDocImage : public VQDocText {
public:
    VQDocImage(VQDocObject* owner, uint8_t align, const QByteArray& caption, const TDocRect& rect);
    ~VQDocImage() override;

    void PaintPage(QPainter& dc) override;
    void PaintDesign(QPainter& dc, const ViewStatus& view, bool selected) override;
    void PaintContent(VQDocObject* context, QPainter& dc, int language, bool selected, bool printing,
        const ViewStatus& view) override;
    bool LoadFromFile(TFstReader& file, uint32_t version) override;
    bool SaveToFile(TFstWriter& file) override;

    int32_t FillOrder = -1;
    // Null while there is no picture; PaintContent then draws nothing.
    std::unique_ptr<TSarvikBitmap> Picture;
    QByteArray Caption;
    QByteArray FileName;

private:
    void drawCaption(QPainter& dc, const TDocRect& r) const;
};

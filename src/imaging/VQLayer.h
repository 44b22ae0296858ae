// One layer of the layered view: a named, showable image with (for every
// layer but the bottom one) a mask, and a 500 x 500 preview for the layer
// window. Mask value 0 covers what lies below; all bits set (index 255 on
// 8-bit masks, white on 1-bit masks) is transparent.
//
// AutoImage and AutoMask may be the very objects Image and Mask are; the
// destructor then frees them once.
#pragma once

#include "foundation/MessageCode.h"
#include "imaging/SarvikBitmap.h"
#include "imaging/UnionBitmap.h"

#include <QRect>
#include <QString>
#include <cstdint>
#include <memory>

class QIODevice;

// What a layer record read from a file must agree with: the design's size
// and depth. A field of 0 takes what the record says.
struct TLayerDesign {
    int32_t Width = 0;
    int32_t Height = 0;
    uint16_t BitsPerPixel = 0;
    // The layer read goes out of memory at once (it is not the current one).
    bool PagedOut = false;
};

class VQLayer {
public:
    static constexpr int32_t PreviewSide = 500;
    // Longest name a record may carry, in characters (UTF-16 units or bytes).
    static constexpr uint32_t MaxNameLength = 1024;
    // Whether records of every version carry the name whole: at most
    // MaxNameLength UTF-16 units, and at most MaxNameLength bytes in the
    // legacy code page of the older records. What a name edit may take.
    static bool NameFits(const QString& name);

    explicit VQLayer(bool hasMask);
    VQLayer(const QString& name, const QString& tempFileName, bool hasMask);
    ~VQLayer();
    VQLayer(const VQLayer&) = delete;
    VQLayer& operator=(const VQLayer&) = delete;

    // Draws the image into the preview, the whole image stretched to 500 x
    // 500; without allTiles only the tiles the image reports as changed.
    // The rectangle is unused: every caller means the whole image.
    void MakeThumbnail(const RGBQUAD* palette, bool allTiles, const QRect& rect = QRect());
    void PageOut();

    // One record of the layer section (the section's layout is described in
    // VQLayerFile.cpp). Writes return false at the first failed write. The
    // bottom record carries no mask body and every other record one, as
    // readers expect by position: a layer that has no mask there (after an
    // exchange with the bottom layer) writes a covering one.
    // A progress shows the record's bodies as one run, or as its share of
    // an enclosing TProgressParts.
    bool WriteToLayerFile(QIODevice& file, bool isCurrent, int32_t version, bool bottom = false,
        TStatusProgress* progress = nullptr);
    bool WriteRectToLayerFile(QIODevice& file, bool isCurrent, int32_t version, const QRect& rect,
        bool bottom = false, TStatusProgress* progress = nullptr);
    // Reads a record into this layer (a mask body follows exactly when the
    // layer has a Mask object). On failure returns false with the message
    // code in `error`; the layer is then half read and must be discarded.
    bool ReadFromLayerFile(QIODevice& file, int32_t version, const RGBQUAD* palette, const TLayerDesign& design,
        TMessageCode& error);
    // Moves past one record by its fields and stored block lengths, without
    // reading or decoding any pixels; false when the record is damaged.
    static bool SkipLayerRecord(QIODevice& file, int32_t version, bool withMask);

    // Never reused in the run: a layer remembered by its address is known
    // from a newer one made at the same place.
    inline static uint64_t SerialCounter = 0;
    const uint64_t Serial = ++SerialCounter;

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

private:
    bool writeRecord(QIODevice& file, bool isCurrent, int32_t version, const QRect* rect, bool bottom,
        TStatusProgress* progress);
    bool readImageBody(QIODevice& file, int32_t width, int32_t height, uint16_t bpp, const RGBQUAD* palette,
        bool pagedOut, TMessageCode& error);
    bool readOldImageBody(QIODevice& file, int32_t width, int32_t height, uint16_t bpp, const RGBQUAD* palette,
        TMessageCode& error);
    bool createBitmaps(int32_t width, int32_t height, uint16_t bpp, const RGBQUAD* palette, bool maskBackground);
};

// A fresh "VQL%05X.TMP" name in the temporary folder that no file uses yet.
QString MakeLayerTempName();

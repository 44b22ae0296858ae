// The design files' routes to the vector formats: SVG drawings opened and
// saved, DXF drawings and vector style files opened. A document opened from
// any of them gets a blank 24-bit canvas (a style file: its own size and
// depth) and the objects on its current layer; a file that fails leaves the
// document as it was. 3D designs go to the routes installed before these.
#pragma once

#include "files/FileType.h"

#include "files/DesignDocument.h"

class TVectorFileRoutes : public TDesignFileRoutes {
public:
    explicit TVectorFileRoutes(TDesignFileRoutes* next = nullptr) : next_(next) {}

    TMessageCode LoadFromT3D(TDesignDocument& document, const QString& folder, const QString& name,
        uint8_t type) override;
    TMessageCode LoadFromVST(TDesignDocument& document, const QString& folder, const QString& name) override;
    TMessageCode LoadFromDXF(TDesignDocument& document, const QString& folder, const QString& name) override;
    TMessageCode LoadFromSVG(TDesignDocument& document, const QString& folder, const QString& name) override;
    TMessageCode SaveToOtherType(TDesignDocument& document, const QString& folder, const QString& name,
        uint8_t storage, uint8_t type) override;
    TMessageCode Save3DData(TDesignDocument& document, QIODevice& file, const DesignFileHeader& header) override;
    // SVG and vector style files are written here; drawing files are only read.
    bool WritesType(uint8_t type) const override
    {
        return type == ftSvg || type == ftVst || (next_ && next_->WritesType(type));
    }
    // Both write only the objects of a drawn work area.
    bool WritesWorkAreaOnly(uint8_t type) const override
    {
        return type == ftSvg || type == ftVst || (next_ && next_->WritesWorkAreaOnly(type));
    }

    // The SVG document of the current layer's objects (work area only when
    // one is selected): ErrWriteFile when a text cannot be written,
    // ErrSvgTooLarge when the file would be larger than the reader takes;
    // then nothing is written. The file is replaced atomically.
    static TMessageCode SaveToSVG(TDesignDocument& document, const QString& path);

private:
    TDesignFileRoutes* next_;
};

// Installs the routes in front of any installed before them, and the
// vector style insert of the style chart. After a drawing
// is read from SVG or DXF, `drawingRead` runs once the design's window is set
// up (the program opens the vector tool on it); none runs nothing.
void InstallVectorFileRoutes(void (*drawingRead)() = nullptr);

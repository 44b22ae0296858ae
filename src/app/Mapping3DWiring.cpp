/*
 * Connects 3D mapping to the tool palette, the canvas and the design file code. The tool adapter
 * forwards palette calls to the mapping window, the canvas hook applies picture changes to the 3D
 * data, and the file routes load and save that data together with the design. The hook and the
 * routes share the Data3D pointer of the canvas form: a load replaces it, the hook frees it and a
 * save reads it. Since the pointer sits on the form and not in the document, the routes first look
 * up the canvas that shows the document.
 */
#include "app/Mapping3DWiring.h"

#include "colour/Palette.h"
#include "files/DesignDocument.h"
#include "files/DesignFileHeader.h"
#include "files/FileType.h"
#include "files/SarvikFile.h"
#include "foundation/CombinePath.h"
#include "foundation/ErrorLog.h"
#include "imaging/UnionBitmap.h"
#include "mapping3d/Data3D.h"
#include "mapping3d/Fabric3D_F.h"
#include "mapping3d/Menu3D_F.h"
#include "mapping3d/T3DFile.h"
#include "tools/MainMenu.h"
#include "tools/ToolForm.h"
#include "viewer/FrameTools.h"
#include "viewer/MainForm.h"
#include "viewer/MainImage.h"
#include "viewer/MainImageHooks.h"
#include "views/VQLayerImage.h"

#include <QAction>
#include <QFile>
#include <QMenu>
#include <QTimer>

namespace {

// The 3D mapping window as the tool palette drives it.
class TMapping3DTool : public TToolForm {
public:
    explicit TMapping3DTool(QWidget* owner) : form_(new TMenu3DForm(owner))
    {
        QObject::connect(form_, &TMenu3DForm::CloseRequested, [] {
            if (MainMenuForm)
                MainMenuForm->PostCloseActiveTool();
        });
        if (MainForm)
            form_->ExecModal = [](QDialog& dialog) { return MainForm->ExecModal(dialog); };
    }
    ~TMapping3DTool() override { delete form_; }

    QWidget* Form() override { return form_; }
    // The palette's InitForm returns nothing, so a failure is kept here and handed out by
    // StartFailed, whose answer means something only after this call.
    void InitForm(int) override { failed_ = form_->InitForm() != NoError; }
    bool CloseTool(bool) override
    {
        form_->CloseTool();
        return true;
    }
    bool SettlesNothing() const override { return true; }
    void MainImageKeyDown(int key, Qt::KeyboardModifiers) override { form_->MainImageKeyDown(key); }
    void MainImagePaint() override { form_->MainImagePaint(); }
    void ExecuteCommand(const QString& caption) override { form_->ExecuteCommand(caption); }
    bool TakesCommand(const QString& caption) override { return form_->TakesCommand(caption); }
    void Command(TToolCommand command) override
    {
        if (command == TToolCommand::RefreshFabricForm)
            form_->RefreshFabricForm();
        else if (command == TToolCommand::DesignToBeWritten)
            form_->DesignToBeWritten();
        else if (command == TToolCommand::DesignWritten)
            form_->DesignWritten();
    }
    void UnitChanged(int) override { form_->RefreshFabricForm(); }
    bool StartFailed() override { return failed_; }

private:
    TMenu3DForm* form_;
    bool failed_ = false;
};

class T3DCanvasHook : public T3DHook {
public:
    void FreeDocument3D(TMainImageForm* form) override
    {
        // The canvas form holds its 3D data by plain pointer, so the pointer is cleared after the
        // delete; a second call then deletes null, which does nothing.
        delete form->Data3D;
        form->Data3D = nullptr;
    }
    QPoint GridExtent(TMainImageForm* form) override
    {
        if (!form->Data3D)
            return QPoint(0, 0);
        const TPointI e = form->Data3D->GetGridExtent();
        return QPoint(e.X, e.Y);
    }
    bool Holds3DData(const TMainImageForm* form) override
    {
        const TData3D* data = form ? form->Data3D : nullptr;
        if (!data || !form->iMainImage || !form->iMainImage->CurrentBitmap)
            return false;
        // Only a 24-bit picture counts. One with no grids but 2 copies holds 3D data; an 8-bit one
        // does not, whatever its counts.
        return form->iMainImage->CurrentBitmap->BitsPerPixel == 24
            && (data->GridCount > 0 || data->CopyCount > 0);
    }
    bool RecreateImage(TMainImageForm* form) override
    {
        TUnionBitmap* image = imageOf(form);
        // No 3D data means nothing to remake and counts as success. False comes back if there is
        // data but no picture, or if the remake fails.
        return !form->Data3D || (image && form->Data3D->RemakeBaseImage(*image));
    }
    bool ScaleImage(TMainImageForm* form, int, int) override
    {
        TUnionBitmap* image = imageOf(form);
        // The size arguments go unused: the 3D data is handed only the picture.
        return !form->Data3D || (image && form->Data3D->ScaleBaseImage(*image));
    }
    bool ExtendImage(TMainImageForm* form, int, int, uint32_t color) override
    {
        TUnionBitmap* image = imageOf(form);
        return !form->Data3D || (image && form->Data3D->ExtendBaseImage(*image, color));
    }
    void ScaleGrids(TMainImageForm* form, double sx, double sy) override
    {
        if (!form->Data3D)
            return;
        form->Data3D->ScaleGrids(sx, sy);
        form->Data3D->ScaleCanvasPlaces(sx, sy);
    }
    void FitToCanvas(TMainImageForm* form, int width, int height) override
    {
        if (form->Data3D)
            form->Data3D->FitCanvasPlaces(width, height);
    }

private:
    static TUnionBitmap* imageOf(TMainImageForm* form)
    {
        return form->iMainImage ? form->iMainImage->CurrentBitmap : nullptr;
    }
};

TMainImageForm* canvasOf(const TDesignDocument& document)
{
    // Compares addresses, so only the very record held by the current main image form matches; an
    // equal copy or another form's document gives null.
    return MainImageForm && &MainImageForm->DesignRecord() == &document ? MainImageForm : nullptr;
}

TUnionBitmap* viewMask(TMainImageForm* canvas)
{
    return canvas && canvas->iMainImage ? canvas->iMainImage->Mask.get() : nullptr;
}

// The ".t3d" routes; the other kinds go to the routes set before these.
class T3DRoutes : public TDesignFileRoutes {
public:
    explicit T3DRoutes(TDesignFileRoutes* next) : next_(next) {}

    TMessageCode LoadFromT3D(TDesignDocument& document, const QString& folder, const QString& name,
        uint8_t type) override
    {
        const char* method = "TMenu3DForm::LoadFrom3DFile";
        TMainImageForm* canvas = canvasOf(document);
        // The mask and 3D data go to the canvas form, so a document that the current canvas does
        // not show cannot be loaded.
        if (!canvas || !document.Image() || !document.Palette)
            return logged(ErrNoMemory, method, __LINE__);
        QFile file(CombinePath(folder, name));
        if (!file.open(QIODevice::ReadOnly))
            return logged(ErrOpenFile, method, __LINE__);
        DesignFileHeader header;
        // Palette and pixels go straight into the document. The mask and 3D data wait in local
        // owners until both have been read, so a failure before that frees them and leaves the
        // canvas's old mask and Data3D in place.
        if (const TMessageCode code
            = LoadFromSarvikFile(file, *document.Palette, header, document.Image(), type, true, nullptr))
            return code;
        TUnionBitmap& image = *document.Image();
        if (image.BitsPerPixel != 24)
            return logged(ErrReadFile, method, __LINE__);
        std::unique_ptr<TUnionBitmap> mask;
        if (const TMessageCode code = ReadMaskSection(file, header, image.Width, image.Height, mask))
            return code;
        auto data = std::make_unique<TData3D>();
        if (const TMessageCode code = data->LoadFromFile(file, header, image.Width, image.Height))
            return code;
        document.CanvasSize = header.CanvasSize;
        image.MarkAllChanged();
        // Noted before release() empties the pointer; tested afterwards, the mask would look
        // absent.
        const bool masked = mask != nullptr;
        canvas->iMainImage->SetMask(mask.release());
        // The mask read with the design keeps its area out of reach of the pen.
        if (masked)
            canvas->SetMaskAvailable(true);
        delete canvas->Data3D;
        // release() gives up the local ownership; otherwise the data would be freed at the end of
        // this function while the form still pointed to it.
        canvas->Data3D = data.release();
        // The tool opens on the design once its window is set up.
        QTimer::singleShot(0, [] {
            // Runs from the event loop after this load has returned, so the globals are looked up
            // afresh: the palette, the canvas or its data may be gone by then.
            if (MainMenuForm && MainImageForm && MainImageForm->Data3D)
                MainMenuForm->Open3DMappingTool();
        });
        return NoError;
    }
    TMessageCode LoadFromVST(TDesignDocument& d, const QString& f, const QString& n) override
    {
        return next_ ? next_->LoadFromVST(d, f, n) : logged(ErrOpenFile, "TMainImageForm::LoadFromVST", __LINE__);
    }
    TMessageCode LoadFromDXF(TDesignDocument& d, const QString& f, const QString& n) override
    {
        return next_ ? next_->LoadFromDXF(d, f, n) : logged(ErrOpenFile, "TMainImageForm::LoadFromDXF", __LINE__);
    }
    TMessageCode LoadFromSVG(TDesignDocument& d, const QString& f, const QString& n) override
    {
        return next_ ? next_->LoadFromSVG(d, f, n) : logged(ErrOpenFile, "TMainImageForm::LoadFromSVG", __LINE__);
    }
    TMessageCode SaveToOtherType(TDesignDocument& document, const QString& folder, const QString& name,
        uint8_t storage, uint8_t type) override
    {
        if (type != ftT3d && type != ftT3dOlder)
            return next_ ? next_->SaveToOtherType(document, folder, name, storage, type)
                         : logged(ErrWriteFile, "TMainImageForm::SaveToFile", __LINE__);
        TMainImageForm* canvas = canvasOf(document);
        TUnionBitmap* image = document.Image();
        if (!canvas || !canvas->Data3D || !image || !document.Palette)
            return logged(ErrWriteFile, "TMenu3DForm::SaveTo3DFile", __LINE__);
        return SaveT3DFile(CombinePath(folder, name), headerOf(document, *image, storage, type), *document.Palette,
            *image, viewMask(canvas), *canvas->Data3D);
    }
    bool WritesType(uint8_t type) const override
    {
        return type == ftT3d || type == ftT3dOlder || (next_ && next_->WritesType(type));
    }
    // A 3D design is written whole, work area or not.
    bool WritesWorkAreaOnly(uint8_t type) const override
    {
        // The two 3D types answer false before the next routes are asked; so does any type when
        // there are none.
        return type != ftT3d && type != ftT3dOlder && next_ && next_->WritesWorkAreaOnly(type);
    }
    TMessageCode Save3DData(TDesignDocument& document, QIODevice& file, const DesignFileHeader& header) override
    {
        TMainImageForm* canvas = canvasOf(document);
        TUnionBitmap* image = document.Image();
        if (!canvas || !canvas->Data3D || !image || !document.Palette)
            return logged(ErrWriteFile, "TMenu3DForm::SaveTo3DFile", __LINE__);
        return WriteT3D(file, header, *document.Palette, *image, viewMask(canvas), *canvas->Data3D);
    }

private:
    static TMessageCode logged(TMessageCode code, const char* method, int line)
    {
        WriteErrorLog(code, QStringLiteral("Menu3D_F"), QString::fromLatin1(method), line);
        return code;
    }
    static DesignFileHeader headerOf(const TDesignDocument& document, const TUnionBitmap& image, uint8_t storage,
        uint8_t type)
    {
        DesignFileHeader header;
        header.SetVersion(type == ftT3dOlder ? DesignVersionOlder : DesignVersionCurrent);
        header.CanvasSize = document.CanvasSize;
        // The copied canvas record keeps its other fields, but the size follows the picture: a
        // record of 800 by 600 with a picture of 1000 by 600 is written as 1000 by 600.
        header.CanvasSize.Width = image.Width;
        header.CanvasSize.Height = image.Height;
        header.BitsPerPixel = image.BitsPerPixel;
        header.Storage = storage;
        return header;
    }

    TDesignFileRoutes* next_;
};

T3DCanvasHook canvasHook;

// The palette's "3D Mapping > Copy" item can be chosen exactly while the
// active design holds copies.
void followCopies(TMainMenuForm& palette)
{
    QMenu* mapping = palette.PopupMenu1 ? palette.PopupMenu1->findChild<QMenu*>(QStringLiteral("N3DMapping1")) : nullptr;
    QAction* copy = mapping ? mapping->findChild<QAction*>(QStringLiteral("SubCopy")) : nullptr;
    if (!copy)
        return;
    // Checked each time the menu opens, so nothing has to report a change in the copies. With copy
    // as the context object, the connection ends when the action is destroyed.
    QObject::connect(mapping, &QMenu::aboutToShow, copy, [copy] {
        copy->setEnabled(MainImageForm && MainImageForm->Data3D && MainImageForm->Data3D->CopyCount > 0);
    });
}

} // namespace

void MakeOneColorPatternInTool(uint32_t colour)
{
    // Without a 3D window and its fabric form the colour is ignored.
    if (Menu3DForm && Menu3DForm->FabricForm)
        Menu3DForm->FabricForm->MakeOneColorPattern(colour);
}

void WireMapping3DTool()
{
    RegisterToolForm(ti3DMapping, [](QWidget* owner) -> TToolForm* { return new TMapping3DTool(owner); });
    Mapping3DHook = &canvasHook;
    // The capture takes the earlier factory before the assignment replaces it, so the new one
    // wraps it instead of calling itself. The menu is hooked up only if the result is a
    // TMainMenuForm.
    FrameTools.MainMenuForm = [makePalette = FrameTools.MainMenuForm](TMainForm& frame) -> QWidget* {
        QWidget* palette = makePalette ? makePalette(frame) : nullptr;
        if (auto* tools = qobject_cast<TMainMenuForm*>(palette))
            followCopies(*tools);
        return palette;
    };
    // Static, because the global pointer still refers to it after this function ends.
    static T3DRoutes routes(nullptr);
    // A repeated call must not make these routes their own next, or an unhandled type would be
    // passed round without end.
    if (DesignFileRoutes != &routes) {
        routes = T3DRoutes(DesignFileRoutes);
        DesignFileRoutes = &routes;
    }
}

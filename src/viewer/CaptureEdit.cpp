#include "viewer/CaptureEdit.h"

#include "foundation/Configuration.h"
#include "foundation/ErrorLog.h"
#include "foundation/MessageCode.h"
#include "foundation/ProgramFont.h"
#include "imaging/UnionBitmap.h"
#include "views/VQDezudezImage.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QSlider>
#include <QVBoxLayout>
#include <algorithm>
#include <array>

namespace {

constexpr int CommonZoomText = 2;
constexpr int CommonCloseText = 24;
constexpr int ScrollStep = 100;
constexpr int ScrollPage = 50;
constexpr int ZoomLimit = 4;

template <typename T>
T* captureNamed(T* widget, const char* name)
{
    widget->setObjectName(QLatin1String(name));
    return widget;
}

int powerOfTwo(int exponent)
{
    int value = 1;
    for (int i = 0; i < exponent; ++i)
        value *= 2;
    return value;
}

} // namespace

TCaptureEditForm::TCaptureEditForm(QWidget* owner, TCaptureList& pieces) : QDialog(owner), pieces_(pieces)
{
    setObjectName(QStringLiteral("CaptureEditForm"));
    StringTable.LoadStrings(BinFolder, LanguageName, QStringLiteral("CaptureEdit"));
    common_.LoadStrings(BinFolder, LanguageName, QStringLiteral("Common"));
    buildControls();
    ApplyProgramFont(this);
    ApplyProgramFont(Label5);
    setWindowTitle(text(0));
    Imagetotal->setText(text(1));
    ImageList->setText(text(2));
    Label1->setText(text(3));
    Label2->setText(text(4));
    Label3->setText(text(5));
    Label4->setText(text(7));
    Label6->setText(text(6));
    Label5->setText(common_.GetString(CommonZoomText));
    Close->setText(common_.GetString(CommonCloseText));
}

TCaptureEditForm::~TCaptureEditForm() = default;

QString TCaptureEditForm::text(int index) const
{
    return StringTable.GetString(index);
}

void TCaptureEditForm::buildControls()
{
    auto* layout = new QVBoxLayout(this);
    auto* top = new QGridLayout;
    Imagetotal = captureNamed(new QLabel(this), "Imagetotal");
    ImageCount = captureNamed(new QLabel(this), "ImageCount");
    ImageList = captureNamed(new QLabel(this), "ImageList");
    ListNumber = captureNamed(new QComboBox(this), "ListNumber");
    Label1 = captureNamed(new QLabel(this), "Label1");
    Label2 = captureNamed(new QLabel(this), "Label2");
    Label3 = captureNamed(new QLabel(this), "Label3");
    Label7 = captureNamed(new QLabel(this), "Label7");
    Label8 = captureNamed(new QLabel(this), "Label8");
    top->addWidget(Imagetotal, 0, 0);
    top->addWidget(ImageCount, 0, 1);
    top->addWidget(ImageList, 1, 0);
    top->addWidget(ListNumber, 1, 1);
    top->addWidget(Label1, 2, 0, 1, 2);
    top->addWidget(Label2, 3, 0);
    top->addWidget(Label7, 3, 1);
    top->addWidget(Label3, 4, 0);
    top->addWidget(Label8, 4, 1);
    layout->addLayout(top);

    auto* picture = new QGridLayout;
    PieceImage1 = captureNamed(new VQDezudezImage(this), "PieceImage1");
    PieceImage1->setMinimumSize(256, 256);
    ScrollBar1 = captureNamed(new QScrollBar(Qt::Horizontal, this), "ScrollBar1");
    ScrollBar2 = captureNamed(new QScrollBar(Qt::Vertical, this), "ScrollBar2");
    for (QScrollBar* bar : {ScrollBar1, ScrollBar2}) {
        bar->setSingleStep(ScrollStep);
        bar->setPageStep(ScrollPage);
        bar->setRange(0, 0);
    }
    picture->addWidget(PieceImage1, 0, 0);
    picture->addWidget(ScrollBar2, 0, 1);
    picture->addWidget(ScrollBar1, 1, 0);
    layout->addLayout(picture, 1);

    auto* zoom = new QHBoxLayout;
    Label5 = captureNamed(new QLabel(this), "Label5");
    Label4 = captureNamed(new QLabel(this), "Label4");
    Label6 = captureNamed(new QLabel(this), "Label6");
    ZoomInOut = captureNamed(new QSlider(Qt::Horizontal, this), "ZoomInOut");
    ZoomInOut->setRange(-ZoomLimit, ZoomLimit);
    ZoomInOut->setValue(0);
    ZoomInOut->setPageStep(1);
    Close = captureNamed(new QPushButton(this), "Close");
    zoom->addWidget(Label5);
    zoom->addWidget(Label4);
    zoom->addWidget(ZoomInOut, 1);
    zoom->addWidget(Label6);
    zoom->addWidget(Close);
    layout->addLayout(zoom);

    connect(ListNumber, &QComboBox::currentIndexChanged, this, [this] { ListNumberChange(); });
    connect(ScrollBar1, &QScrollBar::valueChanged, this, [this] { ScrollBar1Change(); });
    connect(ScrollBar2, &QScrollBar::valueChanged, this, [this] { ScrollBar2Change(); });
    connect(ZoomInOut, &QSlider::valueChanged, this, [this] { ZoomInOutChange(); });
    connect(Close, &QPushButton::clicked, this, &QDialog::accept);
}

void TCaptureEditForm::InitForm()
{
    const QSignalBlocker quiet(ListNumber);
    ListNumber->clear();
    for (size_t i = 0; i < pieces_.size(); ++i)
        ListNumber->addItem(QString::number(i + 1));
    if (!pieces_.empty()) {
        ListNumber->setCurrentIndex(0);
        ListNumberChange();
    }
}

bool TCaptureEditForm::showPiece(TCaptureData& piece)
{
    TUnionBitmap* image = piece.Image.get();
    TUnionBitmap* mask = piece.Mask.get();
    if (!image || !mask || image->Width <= 0 || image->Height <= 0)
        return false;
    TSarvikBitmap& view = *PieceImage1->getBitmap();
    // An 8-bit piece shows in its own colours.
    std::array<RGBQUAD, 256> palette {};
    const bool eight = image->BitsPerPixel == 8;
    if (eight)
        image->GetPalette(0, 256, palette.data());
    if (!view.Create(image->Width, image->Height, eight ? palette.data() : nullptr, image->BitsPerPixel))
        return false;
    mask->CopyToSarvik(view, 0, 0, 0, 0, image->Width, image->Height, gdi::SRCCOPY);
    image->CopyToSarvik(view, 0, 0, 0, 0, image->Width, image->Height, gdi::SRCAND);
    return true;
}

void TCaptureEditForm::ListNumberChange()
{
    ImageCount->setText(QString::asprintf("%i", int(pieces_.size())));
    const int index = ListNumber->currentIndex();
    if (index < 0 || size_t(index) >= pieces_.size())
        return;
    Shown = pieces_[size_t(index)].get();
    Label7->setText(QString::asprintf("(%d, %d)", Shown->Rect.left, Shown->Rect.top));
    Label8->setText(QString::asprintf("(%d, %d)", Shown->Rect.right, Shown->Rect.bottom));
    if (!showPiece(*Shown)) {
        WriteErrorLog(ErrNoMemory, QStringLiteral("CaptureEdit"), QStringLiteral("TCaptureEditForm::ListNumberChange"),
            81);
        ShowMessageCode(ErrNoMemory, mbOK);
        return;
    }
    // The bars reach across the whole piece from the start; a bar whose
    // range waited for its own first move could never be moved.
    for (QScrollBar* bar : {ScrollBar1, ScrollBar2}) {
        const QSignalBlocker quiet(bar);
        bar->setRange(0, bar == ScrollBar1 ? Shown->Image->Width : Shown->Image->Height);
        bar->setValue(0);
    }
    PieceImage1->SetPosition(0, 0);
    PieceImage1->Invalidate();
}

void TCaptureEditForm::ScrollBar1Change()
{
    if (pieces_.empty() || !Shown || !Shown->Image)
        return;
    {
        const QSignalBlocker quiet(ScrollBar1);
        ScrollBar1->setMaximum(Shown->Image->Width);
    }
    PieceImage1->SetPositionX(ScrollBar1->value());
}

void TCaptureEditForm::ScrollBar2Change()
{
    if (pieces_.empty() || !Shown || !Shown->Image)
        return;
    {
        const QSignalBlocker quiet(ScrollBar2);
        ScrollBar2->setMaximum(Shown->Image->Height);
    }
    PieceImage1->SetPositionY(ScrollBar2->value());
}

QPair<int, int> TCaptureEditForm::ZoomForPosition(int position)
{
    position = std::clamp(position, -ZoomLimit, ZoomLimit);
    if (position < 0)
        return {1, powerOfTwo(-position)};
    return {powerOfTwo(position), 1};
}

void TCaptureEditForm::ZoomInOutChange()
{
    const QPair<int, int> zoom = ZoomForPosition(ZoomInOut->value());
    PieceImage1->SetZoom(zoom.first, zoom.second);
}

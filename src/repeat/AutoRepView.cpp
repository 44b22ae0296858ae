/*
 * Tiles the repeat unit of the active canvas over a small tool window and lets the user step the
 * zoom. Showing, resizing and a zoom click all end in ReDrawImage, which takes the unit from
 * MainImageForm, renders a picture the size of the Image widget and leaves it in Image->Picture;
 * the widget's paintEvent just draws that. The constructor builds the controls and reads the
 * window's place from the ini file, while writing it back is left to the caller of
 * SaveFormPosition. A close request is passed on to the canvas instead of being carried out here.
 */
#include "repeat/AutoRepView.h"

#include "foundation/Configuration.h"
#include "foundation/ErrorLog.h"
#include "foundation/MessageCode.h"
#include "foundation/ProgramFont.h"
#include "imaging/UnionBitmap.h"
#include "platform/IniFile.h"
#include "repeat/RepeatPreview.h"
#include "repeat/RepeatTools.h"
#include "viewer/MainImage.h"
#include "views/VQLayerImage.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QScreen>
#include <QTimer>
#include <QToolButton>

#include <memory>

// Set by the constructor and cleared by the destructor.
TAutoRepViewForm* AutoRepViewForm = nullptr;

namespace {

enum ViewText { TxtCaption = 0, TxtZoomOut = 1, TxtZoomIn = 2 };

QToolButton* zoomButton(QWidget* parent, const char* name, const QString& glyph)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setText(glyph);
    b->setAutoRaise(true);
    return b;
}

// The window's frame lies on no screen at all.
bool offEveryScreen(const QRect& frame)
{
    // Available geometry leaves out task bars and docks, so a window wholly behind one counts as
    // lost.
    for (QScreen* screen : QGuiApplication::screens())
        if (screen->availableGeometry().intersects(frame))
            return false;
    return true;
}

} // namespace

TRepeatPreviewImage::TRepeatPreviewImage(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Image"));
    setCursor(Qt::CrossCursor);
}

void TRepeatPreviewImage::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // White shows wherever the picture does not reach, and over the whole widget while Picture is
    // null.
    painter.fillRect(rect(), Qt::white);
    if (!Picture.isNull())
        painter.drawImage(0, 0, Picture);
}

TAutoRepViewForm::TAutoRepViewForm(QWidget* owner) : QWidget(owner)
{
    setObjectName(QStringLiteral("AutoRepViewForm"));
    setWindowFlags(Qt::Tool);
    Strings.LoadStrings(BinFolder, LanguageName, QStringLiteral("viewform"));
    setWindowTitle(Strings.GetString(TxtCaption));
    Panel2 = new QWidget(this);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    sbZoomOut = zoomButton(Panel2, "sbZoomOut", QStringLiteral("-"));
    sbZoomOut->setToolTip(Strings.GetString(TxtZoomOut));
    stZoom = new QLabel(QStringLiteral("1"), Panel2);
    stZoom->setObjectName(QStringLiteral("stZoom"));
    stZoom->setAlignment(Qt::AlignCenter);
    stZoom->setAutoFillBackground(true);
    QPalette white = stZoom->palette();
    white.setColor(QPalette::Window, Qt::white);
    stZoom->setPalette(white);
    sbZoomIn = zoomButton(Panel2, "sbZoomIn", QStringLiteral("+"));
    sbZoomIn->setToolTip(Strings.GetString(TxtZoomIn));
    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Image = new TRepeatPreviewImage(Panel1);
    connect(sbZoomOut, &QToolButton::clicked, this, [this] { sbZoomClick(0); });
    connect(sbZoomIn, &QToolButton::clicked, this, [this] { sbZoomClick(1); });
    ApplyProgramFont(this);
    ZoomLevel = 0;
    // The size must be set before FormCreate, because LoadFormPosition centres the window by
    // size().
    resize(400, 300);
    AutoRepViewForm = this;
    FormCreate();
}

TAutoRepViewForm::~TAutoRepViewForm()
{
    // A window destroyed after another has taken the pointer must not clear it.
    if (AutoRepViewForm == this)
        AutoRepViewForm = nullptr;
}

QString TAutoRepViewForm::SettingsFile()
{
    return UserDezudezFile(QStringLiteral("AutoRepView.ini"));
}

void TAutoRepViewForm::FormCreate()
{
    LoadFormPosition();
}

void TAutoRepViewForm::LoadFormPosition()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QSize area = screen ? screen->size() : QSize(1024, 768);
    const QSize frame = size();
    // With no screen, 1024 x 768 and the 400 x 300 window give the default place 312, 234.
    const int defaultLeft = (area.width() - frame.width()) >> 1;
    const int defaultTop = (area.height() - frame.height()) >> 1;
    const platform::TIniFile ini(SettingsFile());
    // Negative values are raised to 0, whether saved or the default of a window larger than the
    // screen.
    int left = std::max(0, ini.ReadInteger(QStringLiteral("Form"), QStringLiteral("Left"), defaultLeft));
    int top = std::max(0, ini.ReadInteger(QStringLiteral("Form"), QStringLiteral("Top"), defaultTop));
    // A place saved on a screen that is gone would hide the window.
    if (offEveryScreen(QRect(QPoint(left, top), frame))) {
        left = std::max(0, defaultLeft);
        top = std::max(0, defaultTop);
    }
    move(left, top);
}

void TAutoRepViewForm::SaveFormPosition()
{
    platform::TIniFile ini(SettingsFile());
    // x() and y() include the window frame, as move() expects, so the place does not drift between
    // saving and loading.
    ini.WriteInteger(QStringLiteral("Form"), QStringLiteral("Left"), x());
    ini.WriteInteger(QStringLiteral("Form"), QStringLiteral("Top"), y());
    ini.UpdateFile();
}

void TAutoRepViewForm::FormResize()
{
    Panel2->setGeometry(0, 0, width(), ZoomBarHeight);
    Panel1->setGeometry(0, ZoomBarHeight, width(), std::max(0, height() - ZoomBarHeight));
    Image->setGeometry(0, 0, Panel1->width(), Panel1->height());
    // At a width of 400, third is 133 and c is 128: the three parts start at 5, 135 and 265, and
    // the last ends at 393.
    const int third = Panel2->width() / 3;
    const int c = std::max(1, third - 5);
    sbZoomOut->setGeometry(5, 5, c, ZoomBarHeight - 10);
    stZoom->setGeometry(third + 2, 5, c, ZoomBarHeight - 10);
    sbZoomIn->setGeometry(2 * c + 9, 5, c, ZoomBarHeight - 10);
    // The picture is rendered at Image's size, so a new size needs a new picture.
    ReDrawImage();
}

void TAutoRepViewForm::sbZoomClick(int tag)
{
    if (tag == 1) {
        // At a limit the method returns before the label and the picture are touched, which keeps
        // ZoomLevel within PreviewZoomMin .. PreviewZoomMax.
        if (ZoomLevel >= PreviewZoomMax)
            return;
        ++ZoomLevel;
    } else {
        if (ZoomLevel <= PreviewZoomMin)
            return;
        --ZoomLevel;
    }
    stZoom->setText(PreviewZoomLabel(ZoomLevel));
    ReDrawImage();
}

void TAutoRepViewForm::ReDrawImage()
{
    TMainImageForm* canvas = MainImageForm;
    VQLayerImage* view = canvas ? canvas->iMainImage : nullptr;
    // Without a repeat size there is no unit to tile; the null picture leaves the window white.
    if (!view || !view->CurrentBitmap || canvas->RepeatWidth < 1 || canvas->RepeatHeight < 1) {
        Image->Picture = QImage();
        Image->update();
        return;
    }
    const TRepeatGeometry g = RepeatGeometryOf(*canvas);
    QImage unit;
    if (view->LayerCount() < 2) {
        unit = UnitPicture(*view->CurrentBitmap, g.Unit);
    } else {
        // Two or more layers are composed over the unit's rectangle alone, so the unit starts at
        // 0, 0 in the result and not at g.Unit's corner.
        const QRect rect(g.Unit.left, g.Unit.top, g.Width(), g.Height());
        std::unique_ptr<TUnionBitmap> composed(view->Composition(rect));
        if (composed)
            unit = UnitPicture(*composed, TileRect { 0, 0, g.Width(), g.Height() });
    }
    const QImage picture = RenderRepeatPreview(unit, PreviewTilesAt(g, ZoomLevel), Image->width(), Image->height());
    // An Image without area has nothing to show and is no error; any other null picture is
    // reported as lack of memory.
    const bool failed = picture.isNull() && Image->width() > 0 && Image->height() > 0;
    // Stored before the message below, so that a repaint behind it does not bring back the old
    // picture.
    Image->Picture = picture;
    Image->update();
    if (failed) {
        WriteErrorLog(ErrNoMemory, QStringLiteral("AutoRepView"), QStringLiteral("TAutoRepViewForm::ReDrawImage"), __LINE__);
        ShowMessageCode(ErrNoMemory, mbOK);
    }
}

void TAutoRepViewForm::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    ReDrawImage();
}

void TAutoRepViewForm::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    FormResize();
}

void TAutoRepViewForm::closeEvent(QCloseEvent* event)
{
    // The canvas saves the place and frees the window, after this event.
    event->ignore();
    // The lambda holds no pointer to this window and looks MainImageForm up when it runs; a canvas
    // gone by then is skipped.
    QTimer::singleShot(0, [] {
        if (MainImageForm)
            MainImageForm->CloseAutoRepView();
    });
}

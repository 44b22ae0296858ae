/*
 * Builds the start-up window and settles the install folder and configuration on the way. The
 * constructor gives the window a plain colour and a default size, then FormCreate loads the
 * settings, looks for the picture and fits the window to it. When no picture can be loaded, the
 * plain window stays.
 */
#include "foundation/Splash.h"

#include "foundation/CombinePath.h"
#include "foundation/Configuration.h"
#include "platform/RegistryIniFile.h"

#include <QBitmap>
#include <QCloseEvent>
#include <QFileInfo>
#include <QLabel>
#include <QPixmap>

Tsplash* splash = nullptr;

namespace {
const QColor SplashColor(217, 217, 217);  // also the see-through colour
} // namespace

Tsplash::Tsplash(QWidget* parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("splash"));
    setAttribute(Qt::WA_DeleteOnClose);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, SplashColor);
    setPalette(pal);
    setAutoFillBackground(true);
    resize(518, 412);
    imgSplash = new QLabel(this);
    imgSplash->setObjectName(QStringLiteral("imgSplash"));
    imgSplash->setScaledContents(true);
    imgSplash->setGeometry(rect());
    FormCreate();
}

QString Tsplash::PicturePath(const QString& binFolder)
{
    // "Dezudez" is the folder's canonical spelling; older installs spell it lower case.
    const QString canonical = CombinePath(binFolder, QStringLiteral("Dezudez/splash.bmp"));
    const QString lower = CombinePath(binFolder, QStringLiteral("dezudez/splash.bmp"));
    // The lower-case path is returned only when it alone exists; with neither file present the
    // canonical one is the answer.
    return QFileInfo::exists(canonical) || !QFileInfo::exists(lower) ? canonical : lower;
}

void Tsplash::FormCreate()
{
    InitProgramPaths();
    LoadConfiguration();
    const platform::TRegistryIniFile registry(RegistryRoot + u'\\');
    const QString dir = registry.ReadString(QStringLiteral("Directory"), QStringLiteral("Defaultdir"), InstallFolder);
    // This must come before Bin is read, whose default is built from InstallFolder.
    InstallFolder = dir.isEmpty() ? ReadInstallFolder() : dir;
    const QString bin
        = registry.ReadString(QStringLiteral("Directory"), QStringLiteral("Bin"), InstallFolder + QStringLiteral("/Bin"));
    if (!QFileInfo(InstallFolder).isDir())
        return;
    const QPixmap picture(PicturePath(bin));
    if (picture.isNull())
        return;
    imgSplash->setPixmap(picture);
    // The mask has the picture's size, so window and label take that size first.
    resize(picture.size());
    imgSplash->setGeometry(rect());
    setMask(picture.createMaskFromColor(SplashColor, Qt::MaskOutColor));
}

void Tsplash::closeEvent(QCloseEvent* event)
{
    // WA_DeleteOnClose deletes the window after an accepted close, so the global must not keep
    // pointing at it.
    if (splash == this)
        splash = nullptr;
    event->accept();
}

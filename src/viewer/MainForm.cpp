#include "viewer/MainForm.h"

#include "foundation/Configuration.h"
#include "foundation/LumoraApplication.h"
#include "foundation/StringTable.h"

#include <QDir>
#include <QFileInfo>
#include <QMdiSubWindow>
#include <QGuiApplication>
#include <QScreen>
#include <QtDebug>

TMainForm* MainForm = nullptr;

TMainForm::TMainForm(QWidget* parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("MainForm"));
    setWindowTitle(ApplicationTitle);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        resize(screen->availableGeometry().size());
    setAcceptDrops(true);
    ClientArea = new QMdiArea(this);
    ClientArea->setObjectName(QStringLiteral("ClientArea"));
    setCentralWidget(ClientArea);
    MainForm = this;
    FormCreate();
}

TMainForm::~TMainForm()
{
    if (MainForm == this)
        MainForm = nullptr;
}

int TMainForm::MDIChildCount() const
{
    return int(ClientArea->subWindowList(QMdiArea::CreationOrder).size());
}

QWidget* TMainForm::MDIChildren(int index) const
{
    const QList<QMdiSubWindow*> windows = ClientArea->subWindowList(QMdiArea::CreationOrder);
    if (index < 0 || index >= windows.size())
        return nullptr;
    return windows[index]->widget();
}

void TMainForm::FormCreate()
{
    DeleteTemporaryFiles();
    MessageStrings.LoadStrings(BinFolder, LanguageName, QStringLiteral("Message"));
    CommonStrings.LoadStrings(BinFolder, LanguageName, QStringLiteral("Common"));
}

void TMainForm::DeleteTemporaryFiles()
{
    // Page and undo files left by an earlier run; only ever inside our own
    // private temporary folder.
    if (TempFolder.isEmpty())
        return;
    QDir temp(TempFolder);
    const QStringList leftovers = temp.entryList({ QStringLiteral("*.undo"), QStringLiteral("*.tub") }, QDir::Files);
    for (const QString& name : leftovers)
        temp.remove(name);
}

void TMainForm::WMCopyData(uint32_t, const QString& path)
{
    const QString extension = QFileInfo(path).suffix().toLower();
    if (extension != QLatin1String("vaz") && extension != QLatin1String("tfc"))
        return;
    pendingFiles_ << path;
    qInfo().noquote() << "Design handed over by a second start:" << path;
}

void TMainForm::AddCanvasTab(QWidget*, const QString&) {}

void TMainForm::UpdateCanvasTab(QWidget*, const QString&, bool) {}

void TMainForm::SelectCanvasTab(QWidget*) {}

void TMainForm::DeleteCanvasTab(QWidget*) {}

void TMainForm::UpdateMenuItems() {}

#include "viewer/MainForm.h"

#include "foundation/Configuration.h"
#include "foundation/LumoraApplication.h"
#include "foundation/StringTable.h"

#include <QDir>
#include <QFileInfo>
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
    MainForm = this;
    FormCreate();
}

TMainForm::~TMainForm()
{
    if (MainForm == this)
        MainForm = nullptr;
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

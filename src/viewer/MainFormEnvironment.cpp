// File > Environment and the settings the frame takes from it.
#include "viewer/MainForm.h"

#include "foundation/Configuration.h"
#include "foundation/StatusKeys.h"
#include "platform/IniFile.h"
#include "viewer/AutosaveMinutes.h"
#include "viewer/FrameTools.h"
#include "viewer/MainImage.h"
#include "viewer/MainImageHooks.h"

#include <QAction>
#include <QTimer>

// Runs the environment dialog and brings its settings into the frame and the open designs. The
// active tool is closed first; after the dialog returns, status.ini is read again, and only then
// do the designs refresh their undo limits and the active one repaint.
void TMainForm::FEnvironmentItemClick()
{
    if (!FrameTools.EnvironmentForm)
        return;
    Hooks::ToolPalette().CloseActiveTool(true);
    FrameTools.EnvironmentForm(this);
    ReadEnvironmentSettings();
    // The undo depth reaches every open design, not only those opened later.
    for (int i = 0; i < MDIChildCount(); ++i)
        if (auto* window = qobject_cast<TMainImageForm*>(MDIChildren(i)))
            window->ReadUndoDepth();
    if (MainImageForm) {
        MainImageForm->ReadMaxUndo();
        MainImageForm->update();
    }
}

void TMainForm::ReadEnvironmentSettings()
{
    const QString path = UserDezudezFile(QStringLiteral("status.ini"));
    if (MainImageForm)
        MainImageForm->SetUnit(uint8_t(ReadStatusUnitType(path)));
    const platform::TIniFile status(path);
    AutoSave = status.ReadBool(QStringLiteral("AutoSave"), QStringLiteral("Check"), false);
    // Minutes become milliseconds: 5 gives 300000. With autosave off the interval stays as it was,
    // and AutoSave itself keeps the timer's handler from saving.
    if (AutoSave)
        AutosaveTimer->setInterval(AutosaveMinutesOf(status) * 60000);
    AutoSaveJpeg = status.ReadBool(QStringLiteral("AutoSave"), QStringLiteral("JPG"), false);
    const int mode = status.ReadInteger(QStringLiteral("VectorForm"), QStringLiteral("VectorMode"), 0);
    // Anything but 1 counts as 0, so a stored 2 gives 0.
    VectorMode = mode == 1 ? 1 : 0;
}

/*
 * Chooses the face the program's widgets use and stores the user's choice. Reading passes each
 * name found as the default for the next source, so a missing key keeps the earlier name. Applying
 * takes the face from the shared ProgramFont object and reads no settings.
 */
#include "foundation/ProgramFont.h"

#include "foundation/Configuration.h"
#include "platform/IniFile.h"
#include "platform/RegistryIniFile.h"

#include <QFileInfo>
#include <QWidget>

std::unique_ptr<QFont> ProgramFont;

namespace {
const QString Common = QStringLiteral("Common");
const QString DefaultFontName = QStringLiteral("DefaultFontName");
} // namespace

void ReadDefaultFont(const QString& iniFile, QFont& font, const QString& section)
{
    const platform::TIniFile status(iniFile);
    QString name = status.ReadString(section, QStringLiteral("Name"), ProgramFontName);
    if (QFileInfo(ConfigurationFileName()).isFile()) {
        const platform::TIniFile config(ConfigurationFileName());
        name = config.ReadString(Common, DefaultFontName, name);
    } else {
        const platform::TRegistryIniFile registry(RegistryRoot + u'\\');
        name = registry.ReadString(Common, DefaultFontName, name);
    }
    font.setFamily(name);
}

bool WriteDefaultFont(const QString& iniFile, const QFont& font, const QString& section)
{
    platform::TIniFile config(ConfigurationFileName());
    config.WriteString(Common, DefaultFontName, font.family());
    // Once this save succeeds the file exists, so ReadDefaultFont takes its file branch and no
    // longer looks in the registry.
    return config.UpdateFile();
}

void ApplyProgramFont(QFont& font)
{
    // While the object is still null, the font keeps its own face and only the size changes.
    if (ProgramFont)
        font.setFamily(ProgramFont->family());
    font.setPointSize(8);
}

void ApplyProgramFont(QWidget* widget)
{
    if (!widget)
        return;
    QFont font = widget->font();
    ApplyProgramFont(font);
    widget->setFont(font);
}

// The program font: one face for every form, chosen by the user, 8 points.
#pragma once

#include <QFont>
#include <QString>
#include <memory>

class QWidget;

// Made by the frame at start-up; null until then.
extern std::unique_ptr<QFont> ProgramFont;

// Sets font's face: key "Name" of section in iniFile (default
// ProgramFontName), overridden by "DefaultFontName" of Configuration.ini
// section "Common" (or of the registry when that file does not exist).
void ReadDefaultFont(const QString& iniFile, QFont& font, const QString& section);
// Writes font's face as "DefaultFontName" of Configuration.ini section
// "Common"; iniFile and section are not used. False when it cannot be saved.
bool WriteDefaultFont(const QString& iniFile, const QFont& font, const QString& section);
// ProgramFont's face (when it exists) and 8 points.
void ApplyProgramFont(QFont& font);
void ApplyProgramFont(QWidget* widget);

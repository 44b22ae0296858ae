// The three settings files of the vector tool window, in the user's tool
// settings folder: "VectorSpray.ini" (outline, spray and motif panels),
// "VectorText.ini" (text font panel) and "VectorArrowLine.ini" (arrow caps of
// new lines). Keys are the names of the controls. Floats are written with a
// '.' and read with '.' or ','; a missing or unreadable value gives the
// default below. Section names match without regard to case, so the spray
// file's "OutLine" section reads as "Outline".
#pragma once

#include <QString>
#include <QStringList>

struct TSpraySettings {
    double OutlineCount = 0;
    double OutlineMargin = 0;  // in the canvas unit
    int ShapeCombo = 0;
    int PositionCombo = 0;
    bool UseCount = true;
    // Only one of the two is kept in the file: CountEdit while UseCount is
    // on, CmEdit (in the canvas unit) while it is off.
    double CountEdit = 5;
    double CmEdit = 0;
    int MotiveMode = 0;
    double MotiveCount = 5;
    double MotiveGap = 100;  // in the canvas unit
    double MotiveProportion = 100;  // percent
    bool MotiveCurveConti = false;
};

// The values of the file over current: CountEdit or CmEdit, whichever the
// file's UseCount leaves out, keeps its value from current.
TSpraySettings ReadSpraySettings(const QString& fileName, const TSpraySettings& current);
bool WriteSpraySettings(const QString& fileName, const TSpraySettings& settings);

struct TTextSettings {
    QString FontName;  // empty: no item of the font box
    int FontSize = 7;  // item indices; item 0 of the size and gap boxes is "Other"
    int FontStyle = 0;
    int WidthGap = 6;
    int HeightGap = 6;
    bool Antialiasing = false;
};

// What reading the text file needs to know of the panel.
struct TTextPanelState {
    QStringList Fonts;  // the font box's items
    QString ProgramFont;
    QString DefaultGuiFont;
    bool CustomSize = false;
    bool CustomWidthGap = false;
    bool CustomHeightGap = false;
};

// A stored face that is not among the fonts falls back to the default GUI
// font, then to the program font; a size or gap item that is negative, or
// "Other" without a custom value, to its default item.
TTextSettings ReadTextSettings(const QString& fileName, const TTextPanelState& panel);
bool WriteTextSettings(const QString& fileName, const TTextSettings& settings);

struct TArrowSettings {
    bool Fill = true;
    bool Both = false;
    int WidthScale = 3;  // 1 to 30
    int Width = 1;  // 1 to 50
    int Height = 1;  // 1 to 50
};

TArrowSettings ReadArrowSettings(const QString& fileName);
bool WriteArrowSettings(const QString& fileName, const TArrowSettings& settings);

inline const QString VectorSprayIni = QStringLiteral("VectorSpray.ini");
inline const QString VectorTextIni = QStringLiteral("VectorText.ini");
inline const QString VectorArrowLineIni = QStringLiteral("VectorArrowLine.ini");

// Item numbers of the draw tool's texts in the "Draw" and "Common" sections
// of the language file.
#pragma once

enum DrawText {
    TxtDot = 1,
    TxtLastCenter = 2,
    TxtDeletePoint = 5,
    TxtPressure = 6,
    TxtInputMode1 = 8,
    TxtInputMode2 = 9,
    TxtLine = 10,
    TxtShape = 11,
    TxtShapeFirst = 12,
    TxtShapeSecond = 13,
};

enum CommonText {
    CmnLength = 37,
    CmnAngle = 38,
    CmnRectangle = 45,
    CmnEllipse = 46,
    CmnGap = 55,
    CmnCircle = 62,
    CmnSquare = 68,
    CmnContinuous = 69,
    CmnSeparate = 70,
    CmnFill = 71,
    CmnFirstPoint = 72,
};

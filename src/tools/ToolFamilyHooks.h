// What the tool palette reaches of the tool families beyond the tool forms'
// protocol. The tool framework lies below the families and includes none of
// them: each family fills its part, the windows while they exist, the
// selection's commands at start-up.
#pragma once

class QCheckBox;

// The pen window as the tool palette drives it: its kind buttons follow the
// image tools' buttons, the draw tool takes its pressure switch while open,
// the 3-D mapping tool sets it back to the normal pen, the bracket keys
// change its size and a chosen colour reaches it. The pen window sets
// PenWindowControls to itself while it exists.
class IPenWindowControls {
public:
    // The airbrush, crayon, water, scratch and mask buttons as one group,
    // which the image tools' state enables.
    virtual bool KindButtonsEnabled() const = 0;
    virtual void SetKindButtonsEnabled(bool enabled) = 0;
    // The "Pressure" switch; null while it is not built.
    virtual QCheckBox* PressureSwitch() const = 0;
    // The normal pen, folded.
    virtual void ResetToNormalPen() = 0;
    virtual int GetPenSize() const = 0;
    virtual void SetPenSize(int size) = 0;
    virtual void ChoiceColorChanged(int index) = 0;
    virtual void SetPenColor(int index) = 0;
    // The vector tool draws with its own pens: while locked the window is
    // folded and its pen kinds, fold button, size and pressure switch are
    // disabled.
    virtual void LockForVector(bool lock) = 0;

protected:
    ~IPenWindowControls() = default;
};

extern IPenWindowControls* PenWindowControls;

// The palette window marks every chosen colour; it sets PaletteWindowChoice
// to itself while it exists.
class IPaletteWindowChoice {
public:
    virtual void ChoiceColorChanged(int index) = 0;

protected:
    ~IPaletteWindowChoice() = default;
};

extern IPaletteWindowChoice* PaletteWindowChoice;

// The whole-work-area commands that the palette's popup, its Window items and
// the shortcuts run, with or without the selection tool's window: the
// selection's WorkAreaFull, WorkAreaOff and WorkAreaInvert, installed at
// start-up (InstallWorkAreaCommands).
struct TWorkAreaCommands {
    void (*Full)() = nullptr;
    void (*Off)() = nullptr;
    void (*Invert)() = nullptr;
};

extern TWorkAreaCommands WorkAreaCommands;

// The move/copy tool's state record: six bytes that every part of the tool
// reads, changed only through the accessors below.
#pragma once

#include <cstdint>

// The kinds of floating image the tool builds.
enum TMoveCopyType : uint8_t {
    mctNormal = 0,
    mctTBMirror = 1,  // top and bottom exchanged
    mctLRMirror = 2,  // left and right exchanged
    mctTBLRMirror = 3,  // both: shown to the user as "Rotate 180"
    mctRotate = 4,
    mctBend = 5,
    mctRotatingMirror = 6,
};

class MoveCopyState {
public:
    // Phase values: 1 Expansion placement armed, 2 the angle (or bend) follows
    // the pointer, 16 the angle is fixed and the image waits to be placed.
    static constexpr uint8_t PhaseExpansion = 1;
    static constexpr uint8_t PhaseFollow = 2;
    static constexpr uint8_t PhaseFixed = 16;

    uint8_t Type() const { return type_; }
    uint8_t Phase() const { return phase_; }
    uint8_t Stage() const { return stage_; }
    uint8_t Expansion() const { return expansion_; }
    uint8_t Move() const { return move_; }
    uint8_t PlainCopy() const { return plainCopy_; }

    void SetType(uint8_t type) { type_ = type; }
    void SetPhase(uint8_t phase) { phase_ = phase; }
    void SetExpansion(uint8_t on) { expansion_ = on; }
    void SetMove(uint8_t on) { move_ = on; }
    void SetPlainCopy(uint8_t on) { plainCopy_ = on; }

    // 1 or 2 leave a fixed phase for that bit alone, else add it; any other
    // value replaces the phase.
    void SetPhaseBits(uint8_t v)
    {
        if (v == 1 || v == 2)
            phase_ = phase_ == PhaseFixed ? v : uint8_t(phase_ | v);
        else
            phase_ = v;
    }
    // Clears bit 1 or 2 of a phase that is not fixed; nothing left fixes it.
    void ClearPhaseBitsOrFix(uint8_t v)
    {
        if ((v != 1 && v != 2) || phase_ == PhaseFixed)
            return;
        phase_ = uint8_t(phase_ & ~v);
        if (phase_ == 0)
            phase_ = PhaseFixed;
    }
    void ClearPhaseBits(uint8_t v)
    {
        if (v == 1 || v == 2)
            phase_ = uint8_t(phase_ & ~v);
    }
    // A transformed build (2, 3) is no longer the plain copy.
    void SetStage(uint8_t s)
    {
        stage_ = s;
        if (s == 2 || s == 3)
            plainCopy_ = 0;
    }

    static bool IsMirrorKind(uint8_t type) { return type >= 1 && type <= 3; }
    static bool IsRotationKind(uint8_t type) { return type >= 4 && type <= 6; }
    bool IsMirrorKind() const { return IsMirrorKind(type_); }
    bool IsRotationKind() const { return IsRotationKind(type_); }

private:
    uint8_t type_ = mctNormal;
    uint8_t phase_ = 0;
    uint8_t stage_ = 0;
    uint8_t expansion_ = 0;
    uint8_t move_ = 0;
    uint8_t plainCopy_ = 0;
};

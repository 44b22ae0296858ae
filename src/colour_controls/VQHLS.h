// Hue, lightness and saturation picker. In the separation layouts a hue and
// saturation disc sits beside (or above) a lightness triangle for the current
// hue; in the Union layout a hue ring surrounds the lightness-saturation
// triangle. The images are rebuilt from Hue, Lig and Sat at every paint, and
// the geometry is recomputed then too, so a resize needs no extra step.
#pragma once

#include <QImage>
#include <QRect>
#include <QWidget>
#include <cstdint>
#include <functional>

enum class TKindHLS { HSeparation = 0, VSeparation = 1, Union = 2 };

class VQHLS : public QWidget {
    Q_OBJECT
public:
    using TNotifyEvent = std::function<void(QObject* sender)>;

    // Layout values of the current size; see CalculatePosition.
    struct TGeometry {
        QRect HSRect; // hue-saturation image (the whole image in Union)
        QRect LRect; // lightness image (empty in Union)
        int ImageSize = 0;
        int R = 0, Ri = 0, Rh = 0, Rm = 0, Ht = 0, X0 = 0, C0 = 0;
        double K = 0.0;
    };

    explicit VQHLS(QWidget* parent = nullptr);

    uint32_t GetColor() const { return Color; }
    int GetHue() const { return Hue; }
    int GetLig() const { return Lig; }
    int GetSat() const { return Sat; }
    TKindHLS GetKind() const { return Kind; }
    uint32_t GetRGBQuad() const { return RGBQuad; }

    void SetColor(uint32_t colorRef);
    void SetHue(int value);
    void SetLig(int value);
    void SetSat(int value);
    void SetHLSKind(TKindHLS kind);

    void ChangeColor();
    void CRunHLS();

    void CalculatePosition();
    const TGeometry& Geometry() const { return geo_; }

    TNotifyEvent OnHueChange;
    TNotifyEvent OnLigChange;
    TNotifyEvent OnSatChange;
    TNotifyEvent OnColorChange;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    void fire(const TNotifyEvent& event) { if (event) event(this); }

    void PaintHLS();
    void SetPosition(QPainter& painter);
    void CDrawHS();
    void CDrawHSBar();
    void CDrawL();
    void CDrawLBar();
    void Draw_Circle();
    void Draw_TriAngle();
    void Draw_RingPoint();
    void Draw_TPoint();

    void separationMouse(const QPoint& pos);
    void unionMouse(const QPoint& pos, bool buttonDown);
    void CMoveHS(int x, int y);
    void CMoveL(int y);
    void Change_HS(int x, int y);
    void Change_LS(int x, int y);

    uint32_t Color = 0; // COLORREF
    int Hue = 0;
    int Lig = 0;
    int Sat = 0;
    TKindHLS Kind = TKindHLS::HSeparation;
    uint32_t RGBQuad = 0; // 0x00RRGGBB
    bool ringDrag_ = false;
    bool triangleDrag_ = false;
    TGeometry geo_;
    QImage hsImage_;
    QImage lImage_;
};

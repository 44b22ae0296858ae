// The Text tool window (tool 18): sets text into the current layer as pixels
// of the chosen colour, rendered from a scalable font as 1-bit glyphs. The
// shapes: a straight base line (snapped horizontal or vertical, or oblique),
// a circle, and a path of points (curve). The canvas gives the base line by a
// drag from its start to its end, the circle by a press at the centre and a
// release at the start, the path by clicks (with "Continuous" a drag adds a
// point every 4 pixels).
//
// Invariant: the tool keeps one history step open while it is open; live
// text is written into it. O.K keeps what the step holds and opens the next
// one; closing the tool takes back and drops that step only, found by the
// serial it had when the tool opened it.
#pragma once

#include "foundation/MessageCode.h"
#include "foundation/StringTable.h"
#include "text/GlyphSource.h"
#include "text/TextLayout.h"
#include "text/TunnelText.h"

#include <QPoint>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QFontComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPainter;
class QPushButton;
class QSpinBox;
class QTimer;
class QToolButton;
class TMainImageForm;

class TTextForm : public QWidget {
    Q_OBJECT
public:
    enum TShape : int { shStraight = 0, shOblique = 1, shCircle = 2, shTunnel = 3, shCurve = 4 };
    enum TSizeType : int { stNormal = 0, stFixSize = 1, stFree = 2 };
    enum TUnit : int { unDot = 0, unInch = 1, unCm = 2 };

    // source renders the glyphs; none uses FreeType over fontconfig.
    explicit TTextForm(QWidget* owner = nullptr, std::unique_ptr<IGlyphSource> source = nullptr);
    ~TTextForm() override;

    // ---- tool protocol ----
    bool InitForm();
    void CloseTool();
    void MainImageKeyDown(int key, Qt::KeyboardModifiers shift);
    void BlinkCursor();

    // ---- handlers ----
    void FormCreate();
    void EditChange();
    void Timer200msTimer();
    void ButtonOKClick();
    void seHeightChange();
    void seIntervalChange();
    void UnitLabelClick();
    void ComboBoxShapeCloseUp(int index);
    void rzcbSizeTypeCloseUp(int index);
    void rzcbFontStyleCloseUp(int index);
    void FontNameBoxCloseUp();
    void seTCntChange();
    void spRunClick();
    void spReArrangeClick();

    // ---- helpers ----
    double UnitToPixels(double value) const;
    void PixelsToHeight(int32_t pixels);
    void ConvertUnitValues();
    void UpdateControls();
    void UpdateEditState();
    void ClearGlyphList();
    void ViewOblique();
    void ViewCircle();
    double MakeTunnelFrame();
    void PlaceTunnelPoints(double a);
    void Tunnel_TextOut();
    void PaintTunnelGuides();
    void paintGuides(QPainter& painter);
    int Dpi() const;

    // ---- the canvas ----
    void CanvasMouseDown(Qt::MouseButton button, int32_t x, int32_t y);
    void CanvasMouseMove(int32_t x, int32_t y);
    void CanvasMouseUp(Qt::MouseButton button, int32_t x, int32_t y);

    static QString SettingsFile();

    // Asks the palette to close the tool.
    std::function<void()> OnCloseRequest;

    // ---- state ----
    int Shape = shStraight;
    int SizeType = stNormal;
    int Unit = unCm;
    int32_t PixelHeight = 0;
    int32_t TunnelCount = 7;
    int32_t TunnelState = 0;
    bool TextActive = false;
    QString FontName;
    std::vector<QPoint> CurvePoints;
    TTextLayout Layout;
    TTunnel Tunnel;
    IGlyphSource* Source = nullptr;

    // ---- controls (objectName = field name) ----
    QLabel* Label1 = nullptr;
    QFontComboBox* FontNameBox = nullptr;
    QLabel* Label3 = nullptr;
    QComboBox* ComboBoxShape = nullptr;
    QLabel* Label5 = nullptr;
    QComboBox* rzcbSizeType = nullptr;
    QComboBox* rzcbFontStyle = nullptr;
    QDoubleSpinBox* seHeight = nullptr;
    QLabel* rxHeight = nullptr;
    QDoubleSpinBox* seInterval = nullptr;
    QLabel* rxInterval = nullptr;
    QFrame* pnTunnelOption = nullptr;
    QLabel* Label6 = nullptr;
    QSpinBox* seTCnt = nullptr;
    QToolButton* spRun = nullptr;
    QToolButton* spReArrange = nullptr;
    QFrame* pnCurveOption = nullptr;
    QCheckBox* RzCheckBox1 = nullptr;
    QCheckBox* RzCheckBox2 = nullptr;
    QFrame* pnOk = nullptr;
    QLineEdit* Edit = nullptr;
    QPushButton* ButtonOK = nullptr;
    QTimer* Timer200ms = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildControls();
    void setTexts();
    void keepOneSize();
    void loadSettings();
    void saveSettings();
    TMainImageForm* canvas() const;
    void installCanvasInput();
    void removeCanvasInput();
    bool openStep(const char* method, int line);
    void bindCanvas();
    void applyFont();
    void takeMetrics();
    void restartAfterModeChange();
    void showLayoutFailure(TMessageCode code, const char* method, int line);
    void showMessageItem(int item);
    void placeText(QPoint p1, QPoint p2);
    void addPathPoint(QPoint at);
    void eraseLiveText();
    void redrawLiveText();
    void giveEditTheKeys();
    void drawBaseLineTracker(QPoint from, QPoint to);
    void setUnitCaptions();
    void setIncrements();

    std::unique_ptr<IGlyphSource> ownSource_;
    TFreeTypeGlyphSource* freeType_ = nullptr;
    TStringTable Strings;  // section "Text"
    TMainImageForm* inputCanvas_ = nullptr;
    uint64_t stepSerial_ = 0;  // the history step this tool opened, 0 for none
    bool dragging_ = false;
    QPoint pressAt_;
    QPoint lastPathPoint_;
    int previousShape_ = shStraight;
    int previousSizeType_ = stNormal;
    bool blinkOn_ = true;
    int dragGuide_ = -1;  // the control point being dragged: row x 19 + index
    bool initialised_ = false;
};

extern TTextForm* TextForm;

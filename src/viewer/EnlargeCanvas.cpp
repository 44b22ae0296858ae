#include "viewer/EnlargeCanvas.h"
#include "viewer/CanvasDialogParts.h"

#include "foundation/Configuration.h"
#include "foundation/ProgramFont.h"
#include "foundation/Tnumedit.h"
#include "viewer/ResizeCanvas.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScopedValueRollback>
#include <QVBoxLayout>

namespace {

constexpr int EnlargeCommonWidth = 42;
constexpr int EnlargeCommonHeight = 41;
constexpr int EnlargeCommonUnit = 58;
constexpr int EnlargeCommonCm = 59;
constexpr int EnlargeCommonDot = 60;
constexpr int EnlargeCommonInch = 61;
constexpr int EnlargeCommonOK = 7;
constexpr int EnlargeCommonCancel = 8;

template <class T> T* enlargeNamed(T* widget, const char* name)
{
    widget->setObjectName(QLatin1String(name));
    return widget;
}

QString commonOr(int item, const char* fallback)
{
    const QString text = CommonStrings.GetString(item);
    return text.isEmpty() ? QLatin1String(fallback) : text;
}

} // namespace

TEnlargeCanvasForm::TEnlargeCanvasForm(const CanvasSizeInfo& input, QWidget* parent)
    : QDialog(parent)
    , InputSize(input)
{
    setObjectName(QStringLiteral("EnlargeCanvasForm"));
    StringTable.LoadStrings(BinFolder, LanguageName, QStringLiteral("EnlargeCanvas"));
    BuildControls();
    SetTexts();
    ApplyProgramFont(this);
    NewWidth = InputSize.Width;
    NewHeight = InputSize.Height;
    Unit = unitCm;
    ShowValues();
}

void TEnlargeCanvasForm::BuildControls()
{
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    GroupBox1 = enlargeNamed(new QGroupBox(this), "GroupBox1");
    auto* current = new QVBoxLayout(GroupBox1);
    lbCSWidth = enlargeNamed(new QLabel(GroupBox1), "lbCSWidth");
    lbCSHeight = enlargeNamed(new QLabel(GroupBox1), "lbCSHeight");
    current->addWidget(lbCSWidth);
    current->addWidget(lbCSHeight);
    layout->addWidget(GroupBox1);

    gbNewSize = enlargeNamed(new QGroupBox(this), "gbNewSize");
    auto* grid = new QGridLayout(gbNewSize);
    Label1 = enlargeNamed(new QLabel(gbNewSize), "Label1");
    Label2 = enlargeNamed(new QLabel(gbNewSize), "Label2");
    edNSWidth = enlargeNamed(new TNumEdit(gbNewSize), "edNSWidth");
    edNSHeight = enlargeNamed(new TNumEdit(gbNewSize), "edNSHeight");
    lbNSWidthUnit = enlargeNamed(new QLabel(gbNewSize), "lbNSWidthUnit");
    lbNSHeightUnit = enlargeNamed(new QLabel(gbNewSize), "lbNSHeightUnit");
    for (TNumEdit* edit : { edNSWidth, edNSHeight }) {
        edit->SetDecimals(2);
        edit->SetAllowBlank(true);
        edit->SetAlignment(TNumEdit::taRightJustify);
        edit->installEventFilter(this);
    }
    grid->addWidget(Label1, 0, 0);
    grid->addWidget(edNSWidth, 0, 1);
    grid->addWidget(lbNSWidthUnit, 0, 2);
    grid->addWidget(Label2, 1, 0);
    grid->addWidget(edNSHeight, 1, 1);
    grid->addWidget(lbNSHeightUnit, 1, 2);
    layout->addWidget(gbNewSize);

    rgUnit = enlargeNamed(new QGroupBox(this), "rgUnit");
    rgUnitItems = BuildUnitButtons(rgUnit);
    layout->addWidget(rgUnit);

    layout->addLayout(BuildOkCancelRow(this, OKBtn, CancelBtn));

    connect(edNSWidth, &TNumEdit::OnChange, this, &TEnlargeCanvasForm::edNSWidthChange);
    connect(edNSHeight, &TNumEdit::OnChange, this, &TEnlargeCanvasForm::edNSHeightChange);
    connect(rgUnitItems, &QButtonGroup::idClicked, this, &TEnlargeCanvasForm::rgUnitClick);
    connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
}

void TEnlargeCanvasForm::SetTexts()
{
    const QString caption = StringTable.GetString(2);
    setWindowTitle(caption.isEmpty() ? QStringLiteral("Enlarge Canvas") : caption);
    GroupBox1->setTitle(StringTable.GetString(0));
    gbNewSize->setTitle(StringTable.GetString(1));
    rgUnit->setTitle(commonOr(EnlargeCommonUnit, " Unit "));
    Label1->setText(CommonStrings.GetString(EnlargeCommonWidth));
    Label2->setText(CommonStrings.GetString(EnlargeCommonHeight));
    lbNSWidthUnit->setText(commonOr(EnlargeCommonCm, "Cm"));
    lbNSHeightUnit->setText(commonOr(EnlargeCommonCm, "Cm"));
    OKBtn->setText(commonOr(EnlargeCommonOK, "OK"));
    CancelBtn->setText(commonOr(EnlargeCommonCancel, "Cancel"));
    rgUnitItems->button(0)->setText(commonOr(EnlargeCommonCm, "Cm"));
    rgUnitItems->button(1)->setText(commonOr(EnlargeCommonInch, "Inch"));
    rgUnitItems->button(2)->setText(commonOr(EnlargeCommonDot, "Dot"));
}

void TEnlargeCanvasForm::ShowValues()
{
    const QString width = CommonStrings.GetString(EnlargeCommonWidth);
    const QString height = CommonStrings.GetString(EnlargeCommonHeight);
    const double dpi = InputSize.DPI > 0 ? InputSize.DPI : 1;
    // The values shown are rounded: showing them must not move the size.
    const QScopedValueRollback<bool> showing(showing_, true);
    // Dots are whole; centimetres and inches take decimals.
    edNSWidth->SetIntegerOnly(Unit == unitDot);
    edNSHeight->SetIntegerOnly(Unit == unitDot);
    switch (Unit) {
    case unitDot:
        lbCSWidth->setText(width + QStringLiteral(" %1 Dots").arg(InputSize.Width));
        lbCSHeight->setText(height + QStringLiteral(" %1 Dots").arg(InputSize.Height));
        edNSWidth->SetValue(NewWidth);
        edNSHeight->SetValue(NewHeight);
        break;
    case unitInch:
        lbCSWidth->setText(width + QString::asprintf(" %.2f Inch", InputSize.Width / dpi));
        lbCSHeight->setText(height + QString::asprintf(" %.2f Inch", InputSize.Height / dpi));
        edNSWidth->SetValue(NewWidth / dpi);
        edNSHeight->SetValue(NewHeight / dpi);
        break;
    default:
        lbCSWidth->setText(width + QString::asprintf(" %.2f Cm", InputSize.Width * 2.54 / dpi));
        lbCSHeight->setText(height + QString::asprintf(" %.2f Cm", InputSize.Height * 2.54 / dpi));
        edNSWidth->SetValue(NewWidth * 2.54 / dpi);
        edNSHeight->SetValue(NewHeight * 2.54 / dpi);
        break;
    }
}

void TEnlargeCanvasForm::edNSWidthChange()
{
    if (edNSWidth->GetValue() > 0 && !showing_)
        NewWidth = Unit == unitDot ? edNSWidth->GetIntValue()
                                   : TypedSizeToDots(edNSWidth->GetValue(), Unit, InputSize.DPI);
}

void TEnlargeCanvasForm::edNSHeightChange()
{
    if (edNSHeight->GetValue() > 0 && !showing_)
        NewHeight = Unit == unitDot ? edNSHeight->GetIntValue()
                                    : TypedSizeToDots(edNSHeight->GetValue(), Unit, InputSize.DPI);
}

void TEnlargeCanvasForm::rgUnitClick()
{
    const int item = rgUnitItems->checkedId();
    Unit = item == 0 ? unitCm : item == 1 ? unitInch : unitDot;
    const QString shown = item == 0 ? commonOr(EnlargeCommonCm, "Cm")
        : item == 1                 ? QStringLiteral("Inch")
                                    : QStringLiteral("Dots");
    lbNSWidthUnit->setText(shown);
    lbNSHeightUnit->setText(shown);
    ShowValues();
}

bool TEnlargeCanvasForm::eventFilter(QObject* watched, QEvent* event)
{
    if (auto* edit = qobject_cast<TNumEdit*>(watched)) {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                focusNextChild();
                return true;
            }
        } else if (event->type() == QEvent::MouseButtonDblClick) {
            edit->setFocus(Qt::MouseFocusReason);
            edit->selectAll();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

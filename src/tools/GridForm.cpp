/*
 * Wraps the shared grid controls in a dialog with Default, OK and Cancel. A caller sets the grid
 * in, runs the dialog and reads the grid back through the getters, which take their values
 * straight from the controls. The preset list is loaded from status.ini on construction and
 * written back on destruction. OK is enabled or disabled as the gap texts change.
 */
#include "tools/GridForm.h"

#include "foundation/CanvasSize.h"
#include "foundation/Configuration.h"
#include "foundation/ProgramFont.h"
#include "platform/IniFile.h"
#include "tools/GridControls.h"
#include "tools/GridSettings.h"

#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <algorithm>

namespace {

const QString GridFormSection = QStringLiteral("Grid");

// Text that is no number fails just as zero and negative numbers do: "0.5" passes, while "0", "-1"
// and "abc" do not.
bool positiveGap(const QString& text)
{
    const std::optional<double> value = GridGapValue(text);
    return value && *value > 0;
}

} // namespace

TGridForm::TGridForm(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("GridForm"));
    setWindowFlags(Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setWindowTitle(QStringLiteral("Grid"));
    Strings.LoadStrings(BinFolder, LanguageName, QStringLiteral("Grid"));
    // The lambda reads Dpi at each conversion, so a caller may set Dpi after construction and the
    // next unit change uses it.
    Grid = new TGridControls(this, [this] { return int(Dpi); });
    auto button = [this](const char* name, int x) {
        auto* b = new QPushButton(this);
        b->setObjectName(QLatin1String(name));
        b->setGeometry(x, 232, 86, 26);
        return b;
    };
    btnDefault = button("btnDefault", 8);
    OKBtn = button("OKBtn", 206);
    CancelBtn = button("CancelBtn", 298);
    btnDefault->setText(QStringLiteral("Default"));
    OKBtn->setText(QStringLiteral("OK"));
    CancelBtn->setText(QStringLiteral("Cancel"));
    OKBtn->setDefault(true);
    connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnDefault, &QPushButton::clicked, this, [this] { btnDefaultClick(); });
    // These come on top of the connections the controls made for themselves: one edit both redraws
    // the preview and rechecks OK.
    connect(Grid->rceGapX, &QLineEdit::textChanged, this, [this] { updateOk(); });
    connect(Grid->rceGapY, &QLineEdit::textChanged, this, [this] { updateOk(); });
    setTexts();
    ApplyProgramFont(this);
    setFixedSize(392, 266);
    // Has to follow setFixedSize(), since rect() must already have the final size for the dialog
    // to be centred.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());

    // FormCreate
    const platform::TIniFile status(statusPath());
    // The destructor writes back whatever this list holds, so it must be filled here or the stored
    // presets would be lost.
    Grid->lbGrid->addItems(ReadGridCatalog(status));
    Grid->GapUnit = 0;
    // The controls do not draw their preview while being built; this is the first drawing.
    Grid->View();
}

TGridForm::~TGridForm()
{
    // The presets are kept however the dialog closed.
    platform::TIniFile status(statusPath());
    QStringList entries;
    for (int i = 0; i < Grid->lbGrid->count(); ++i)
        entries << Grid->lbGrid->item(i)->text();
    WriteGridCatalog(status, entries);
    status.UpdateFile();
}

QString TGridForm::statusPath() const { return UserDezudezFile(QStringLiteral("status.ini")); }

void TGridForm::setTexts()
{
    // An entry that comes back empty leaves the built-in English text in place, so a language file
    // may be incomplete.
    auto set = [](auto* control, const QString& text) {
        if (!text.isEmpty())
            control->setText(text);
    };
    if (const QString caption = Strings.GetString(0); !caption.isEmpty())
        setWindowTitle(caption);
    set(Grid->LabelGridColor, Strings.GetString(2));
    set(Grid->LabelCatalog, Strings.GetString(3));
    set(btnDefault, Strings.GetString(5));
    set(Grid->LabelSection, Strings.GetString(6));
    set(Grid->LabelSectionColor, Strings.GetString(7));
    // A group box has a title and no setText(), so the helper above cannot serve it.
    if (const QString unit = CommonStrings.GetString(58); !unit.isEmpty())
        Grid->rgUnit->setTitle(unit);
    set(Grid->LabelGapX, CommonStrings.GetString(4));
    set(Grid->LabelGapY, CommonStrings.GetString(5));
    set(OKBtn, CommonStrings.GetString(7));
    set(CancelBtn, CommonStrings.GetString(8));
}

// A grid of no or negative gap cannot be drawn: OK waits for two positive numbers.
void TGridForm::updateOk()
{
    OKBtn->setEnabled(positiveGap(Grid->rceGapX->text()) && positiveGap(Grid->rceGapY->text()));
}

TGridSpacing TGridForm::GetGridSpacing() const
{
    TGridSpacing spacing;
    spacing.Unit = uint8_t(Grid->SelectedUnit());
    // A gap that cannot be read counts as 1.0. After OK by the button that case does not arise, as
    // OK needs two positive numbers; it matters when a caller reads at another time.
    spacing.GapX = GridGapValue(Grid->rceGapX->text()).value_or(1.0);
    spacing.GapY = GridGapValue(Grid->rceGapY->text()).value_or(1.0);
    return spacing;
}

uint32_t TGridForm::GetGridColor() const { return Grid->GridColor(); }
int TGridForm::GetLinesPerSection() const { return Grid->seSectionNumber->value(); }
uint32_t TGridForm::GetSectionColor() const { return Grid->SectionColor(); }

void TGridForm::SetGridSpacing(uint8_t unit, double gapX, double gapY)
{
    // Unit before gaps: the other way round, SelectUnit() would convert the numbers just set. With
    // 1 inch at 160 dpi set over dots, the edit would end at 0.00625 instead of 1.
    Grid->SelectUnit(unit);
    Grid->SetGaps(gapX, gapY);
}

void TGridForm::SetGridColor(uint32_t colour)
{
    // An unchanged colour is skipped to save redrawing the swatch and the preview.
    if (colour != Grid->GridColor())
        Grid->SetGridColor(colour);
}

void TGridForm::SetLinesPerSection(int lines)
{
    // The spin box holds 0 to 1000 and pulls other numbers to the nearer end, so the getter can
    // return something else than was set.
    if (lines != Grid->seSectionNumber->value())
        Grid->seSectionNumber->setValue(lines);
}

void TGridForm::SetSectionColor(uint32_t colour)
{
    if (colour != Grid->SectionColor())
        Grid->SetSectionColor(colour);
}

void TGridForm::SetGridUnit(int unit)
{
    // The comparison is with the unit the texts are written in, so asking for that one changes
    // nothing.
    if (unit == Grid->GapUnit || unit < 0 || unit > 2)
        return;
    Grid->SelectUnit(unit);
}

void TGridForm::View() { Grid->View(); }

void TGridForm::btnDefaultClick()
{
    // The settings are first cleared and then filled from section [Grid] of status.ini, where a
    // missing key gives the fallback passed with it.
    Grid->SetGridColor(0);
    Grid->seSectionNumber->setValue(0);
    Grid->SetSectionColor(0);
    const platform::TIniFile status(statusPath());
    {
        Grid->SelectUnit(std::clamp(status.ReadInteger(GridFormSection, QStringLiteral("Unit"), 0), 0, 2));
        Grid->SetGaps(status.ReadFloat(GridFormSection, QStringLiteral("GapX"), 1.0),
            status.ReadFloat(GridFormSection, QStringLiteral("GapY"), 1.0));
        Grid->lbGrid->addItem(SizeText(0, 1.0, 1.0));
        Grid->SetGridColor(uint32_t(status.ReadInteger(GridFormSection, QStringLiteral("Color"), 0)));
        // The stored number is brought into the spin box's range: -5 becomes 0 and 5000 becomes
        // 1000.
        Grid->seSectionNumber->setValue(
            std::clamp(status.ReadInteger(GridFormSection, QStringLiteral("LinesPerSection"), 0), 0, 1000));
        Grid->SetSectionColor(uint32_t(status.ReadInteger(GridFormSection, QStringLiteral("SectionColor"), 0)));
        // Again the unit goes before the gaps, so that the 1.0 values are taken as dots and not
        // converted.
        Grid->SelectUnit(0);
        Grid->SetGaps(1.0, 1.0);
    }
    Grid->View();
}

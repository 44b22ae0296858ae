// The vector tool window's settings files: the spray panel's values, read
// each time the spray tool is chosen and written when another tool is picked
// and when the vector tool ends; the arrow caps of new lines, read when the
// window is made and written when the vector tool ends.
#include "vectortool/VectorForm.h"
#include "vectortool/VectorMotivePage.h"
#include "vectortool/VectorSprayPage.h"

#include "foundation/Configuration.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QSpinBox>

namespace {

QString settingText(double value)
{
    return QString::number(value, 'g', 12);
}

// A float typedSetting with either decimal separator; fallback when it is none.
double typedSetting(const QLineEdit* edit, double fallback)
{
    bool ok = false;
    const double value = QString(edit->text()).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
    return ok ? value : fallback;
}

} // namespace

void TVectorForm::LoadSpraySettings()
{
    SpraySettingsLoaded = true;
    const QString path = UserDezudezFile(VectorSprayIni);
    // Without a settings folder the panel keeps what it shows; without a
    // file each control takes its default.
    if (path.isEmpty())
        return;
    SpraySettings = QFileInfo::exists(path) ? ReadSpraySettings(path, SpraySettings) : TSpraySettings {};
    edCount->setText(settingText(SpraySettings.OutlineCount));
    edMargin->setText(settingText(SpraySettings.OutlineMargin));
    if (pnMotive)
        pnMotive->LoadSettings(SpraySettings);
    if (!pnSpray)
        return;
    const TSpraySettings& s = SpraySettings;
    // Set as a pick of the user sets it: the shape's own controls follow.
    if (s.ShapeCombo >= 0 && s.ShapeCombo < pnSpray->ShapeComboBox->count()) {
        pnSpray->ShapeComboBox->setCurrentIndex(s.ShapeCombo);
        pnSpray->ShapeComboBoxChange(s.ShapeCombo);
    }
    if (s.PositionCombo >= 0 && s.PositionCombo < pnSpray->PositionComboBox->count())
        pnSpray->PositionComboBox->setCurrentIndex(s.PositionCombo);
    pnSpray->rzcbUseCount->setChecked(s.UseCount);
    pnSpray->rzcbUseCountClick(s.UseCount);
    // The file holds one of the two, chosen by the check box; the other
    // edit keeps what it shows.
    if (s.UseCount) {
        pnSpray->CountEdit->setText(settingText(s.CountEdit));
        pnSpray->CountEditChange();
    } else
        pnSpray->CmEdit->setText(settingText(s.CmEdit));
}

void TVectorForm::SaveSpraySettings()
{
    SpraySettings.OutlineCount = typedSetting(edCount, SpraySettings.OutlineCount);
    SpraySettings.OutlineMargin = typedSetting(edMargin, SpraySettings.OutlineMargin);
    if (pnSpray) {
        SpraySettings.ShapeCombo = pnSpray->ShapeComboBox->currentIndex();
        SpraySettings.PositionCombo = pnSpray->PositionComboBox->currentIndex();
        SpraySettings.UseCount = pnSpray->rzcbUseCount->isChecked();
        SpraySettings.CountEdit = typedSetting(pnSpray->CountEdit, SpraySettings.CountEdit);
        SpraySettings.CmEdit = typedSetting(pnSpray->CmEdit, SpraySettings.CmEdit);
    }
    if (pnMotive)
        pnMotive->SaveSettings(SpraySettings);
    const QString path = UserDezudezFile(VectorSprayIni);
    if (!path.isEmpty())
        WriteSpraySettings(path, SpraySettings);
}

void TVectorForm::LoadArrowSettings()
{
    const TArrowSettings s = ReadArrowSettings(UserDezudezFile(VectorArrowLineIni));
    cbArrowFill->setChecked(s.Fill);
    cbArrowBoth->setChecked(s.Both);
    rzspCapWidthScale->setValue(s.WidthScale);
    rzspCapWidth->setValue(s.Width);
    rzspCapHeight->setValue(s.Height);
    DrawArrowCap = drawArrow_.Cap();
}

void TVectorForm::SaveArrowSettings()
{
    const QString path = UserDezudezFile(VectorArrowLineIni);
    if (path.isEmpty())
        return;
    TArrowSettings s;
    s.Fill = cbArrowFill->isChecked();
    s.Both = cbArrowBoth->isChecked();
    s.WidthScale = rzspCapWidthScale->value();
    s.Width = rzspCapWidth->value();
    s.Height = rzspCapHeight->value();
    WriteArrowSettings(path, s);
}

// A tool's file button as a user works its file manager: the button
// clicked, the dialog shown and acted on, and the folder typed into its path
// box.
#pragma once

#include "filemanager/FileManagerDriver.h"

#include "viewer/MainForm.h"
#include "viewer/NewCanvas.h"

#include <QComboBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <gtest/gtest.h>

namespace lumora::test {

// Clicks button and runs act on the file manager it shows; the frame's
// dialogs are run by `after` again once it is done.
inline void runToolFileManager(const std::function<void(TFileManagerForm&)>& act, QToolButton* button,
    const std::function<void()>& after)
{
    MainForm->ExecModal = [act](QDialog& dialog) { return fmtest::runShown(dialog, act); };
    QTest::mouseClick(button, Qt::LeftButton);
    after();
    QApplication::processEvents();
}

inline void typeFileManagerFolder(TFileManagerForm& form, const QString& folder)
{
    QLineEdit* path = form.PathComboBox->lineEdit();
    path->selectAll();
    QTest::keyClicks(path, folder);
    QTest::keyClick(path, Qt::Key_Return);
    QApplication::processEvents();
}

// Entries of the frame's file manager type box.
constexpr int VstTypeEntry = 6;
constexpr int DxfTypeEntry = 17;
constexpr int SvgTypeEntry = 18;

// The frame's dialogs while its file manager opens name: the folder typed,
// the type box's entry `typeEntry` chosen with the arrow keys, the file
// double-clicked; a new-canvas dialog on the way is confirmed.
inline std::function<int(QDialog&)> openingByFileManager(const QString& folder, const QString& name, int typeEntry)
{
    return [folder, name, typeEntry](QDialog& dialog) {
        if (auto* canvas = qobject_cast<TNewCanvasForm*>(&dialog)) {
            canvas->BtnOK->click();
            return dialog.result();
        }
        return fmtest::runShown(dialog, [&](TFileManagerForm& form) {
            fmtest::typeFolder(form, folder);
            QComboBox* types = form.FilterComboBox;
            types->setFocus();
            QTest::keyClick(types, Qt::Key_Home);
            for (int i = 0; i < typeEntry; ++i)
                QTest::keyClick(types, Qt::Key_Down);
            QApplication::processEvents();
            ASSERT_GE(fmtest::rowOf(form, name), 0) << name.toStdString();
            fmtest::doubleClick(form, name);
            if (form.isVisible())
                QTest::keyClick(&form, Qt::Key_Escape);
        });
    };
}

// File > Open: the frame's file manager at folder, the file type of name's
// extension chosen, name double-clicked.
inline void openFromFrameFileManager(const QString& folder, const QString& name)
{
    MainForm->ExecModal = [folder, name](QDialog& dialog) {
        return fmtest::runShown(dialog, [&](TFileManagerForm& form) {
            const QString mask = QStringLiteral("*.") + QFileInfo(name).suffix();
            fmtest::choose(form, folder, form.FilterComboBox->findText(mask, Qt::MatchContains));
            fmtest::doubleClick(form, name);
        });
    };
    MainForm->FManagerItem->trigger();
    MainForm->ExecModal = [](QDialog&) { return int(QDialog::Rejected); };
    QApplication::processEvents();
}

} // namespace lumora::test

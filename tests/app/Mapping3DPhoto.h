// The start of the 3D mapping end-to-end tests: the frame opened on a
// photograph of one colour and the 3D mapping tool opened by its button.
#pragma once

#include "app/Program.h"
#include "mapping3d/Menu3D_F.h"
#include "tools/MainMenu.h"
#include "tools/ToolButtonStates.h"
#include "viewer/MainForm.h"
#include "viewer/MainImage.h"

#include <QApplication>
#include <QColor>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

namespace lumora::test {

// A 200 x 150 photograph of one colour saved in `dir`, the frame started on
// it at zoom 1 and the tool opened; the tool's window, or null.
inline TMenu3DForm* OpenMapping3DOnPhoto(QTemporaryDir& dir)
{
    QImage photo(200, 150, QImage::Format_RGB888);
    photo.fill(QColor(0x40, 0xA0, 0x60));
    const QString path = dir.filePath(QStringLiteral("photo.png"));
    EXPECT_TRUE(photo.save(path));
    TMainForm* frame = StartFrame(path);
    if (!frame || !QTest::qWaitForWindowExposed(frame))
        return nullptr;
    QApplication::processEvents();
    MainImageForm->SetZoom(1, 1);
    QTest::mouseClick(MainMenuForm->Button(TToolTag::sb3D), Qt::LeftButton);
    QApplication::processEvents();
    return Menu3DForm;
}

} // namespace lumora::test

// A double click with the left button in a control runs a handler before
// the control sees it (an editable combo box: in its edit field).
#pragma once

#include <functional>

class QWidget;

void OnDoubleClick(QWidget* control, std::function<void()> run);

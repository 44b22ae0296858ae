// The fill pattern list: asked before it opens, by mouse or keyboard alike,
// so the list can be made again; it stays closed when the ask says so.
#pragma once

#include <QComboBox>

#include <functional>

class TPatternListBox : public QComboBox {
public:
    using QComboBox::QComboBox;

    // Called before the list opens; false keeps it closed.
    std::function<bool()> OnDropDown;

    void showPopup() override
    {
        if (OnDropDown && !OnDropDown())
            return;
        QComboBox::showPopup();
    }
};

/*
 * Checks that the form's addition button can be switched off again and that deleting the form
 * resets the global pointer to null.
 */
#include "views/WindowForm.h"

#include <gtest/gtest.h>

TEST(WindowFormTest, AdditionChoiceGoesOnAndOffAndTheGlobalFollowsTheWindow)
{
    auto* form = new TWindowForm;
    WindowForm = form;
    ASSERT_EQ(form->findChild<QRadioButton*>("rbAddition"), form->rbAddition);
    form->rbAddition->setChecked(true);
    form->rbAddition->setChecked(false);
    EXPECT_FALSE(form->rbAddition->isChecked());
    delete form;
    EXPECT_EQ(WindowForm, nullptr);
}

/*
 * Checks the placements with worked positions, reusing one form so that each call must overwrite
 * the position before it.
 */
#include "shared/common/formplace.h"

#include <gtest/gtest.h>

TEST(FormPlacement, CentringAndBeside)
{
    FormRect form{0, 0, 4000, 3000};
    clsctForm::ScreenCenter(15360, 11520, form);
    EXPECT_EQ(form.top, 4260);
    EXPECT_EQ(form.left, 5680);
    FormRect base{100, 200, 6000, 5000};
    clsctForm::FormCenterForm(base, form);
    // 100 + (5000 - 3000) / 2; the base's own offset counts here, but not for the control below.
    EXPECT_EQ(form.top, 1100);
    EXPECT_EQ(form.left, 1200);
    clsctForm::Show_LEFT(base, form);
    EXPECT_EQ(form.top, 100);
    EXPECT_EQ(form.left, 6200);
    FormRect control{0, 0, 1000, 400};
    clsctForm::FormCenter(base, control);
    EXPECT_EQ(control.left, 2500);
    EXPECT_EQ(control.top, 2300);
}

/*
 * Computes window and control positions by halving the difference in size. Only top and left of
 * the last argument are written, so its width and height must be set before the call.
 */
#include "shared/common/formplace.h"

namespace clsctForm {

void ScreenCenter(std::int32_t screenWidth, std::int32_t screenHeight, FormRect& form)
{
    // A form larger than the screen gets a negative position: (3000 - 4000) / 2 = -500.
    form.top = (screenHeight - form.height) / 2;
    form.left = (screenWidth - form.width) / 2;
}

void FormCenterForm(const FormRect& base, FormRect& form)
{
    form.top = base.top + (base.height - form.height) / 2;
    form.left = base.left + (base.width - form.width) / 2;
}

// Control positions are relative to the form, so its own left is not added.
void FormCenterH(const FormRect& form, FormRect& control) { control.left = (form.width - control.width) / 2; }
void FormCenterV(const FormRect& form, FormRect& control) { control.top = (form.height - control.height) / 2; }

void FormCenter(const FormRect& form, FormRect& control)
{
    FormCenterH(form, control);
    FormCenterV(form, control);
}

void Show_LEFT(const FormRect& base, FormRect& form)
{
    form.top = base.top;
    form.left = base.left + base.width;
}

} // namespace clsctForm

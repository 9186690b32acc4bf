#pragma once
// Placement of forms and controls in twips, without widgets: the three programs centre their
// windows through it.
#include <cstdint>

// Placement of forms and controls (twips).
struct FormRect {
    std::int32_t top = 0, left = 0, width = 0, height = 0;
};
namespace clsctForm {
void ScreenCenter(std::int32_t screenWidth, std::int32_t screenHeight, FormRect& form);
void FormCenterForm(const FormRect& base, FormRect& form);
void FormCenterH(const FormRect& form, FormRect& control);
void FormCenterV(const FormRect& form, FormRect& control);
void FormCenter(const FormRect& form, FormRect& control);
// Beside the base form, on its right.
void Show_LEFT(const FormRect& base, FormRect& form);
} // namespace clsctForm

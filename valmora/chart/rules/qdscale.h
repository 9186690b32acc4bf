#pragma once
// The rules of the axis scale dialog: the six limit texts, their checks and their store.
#include "valmora/chart/rules/qdchart.h"

#include <string>

struct QdScaleTexts {
    std::string xMax, xMin, yMin, yMax, y2Max, y2Min;
    bool XEnabled = true, YEnabled = true, Y2Enabled = true;
};

// The limits as texts (15 significant digits); an axis's boxes are enabled while it shows.
QdScaleTexts DispScale(const colQdAxes& axes);
// 0 when both texts are numbers and the minimum is below the maximum; -1 after a warning.
[[nodiscard]] int Valid_Axis(const std::string& minText, const std::string& maxText, const std::string& axisName);
// Checks X, Y and Y2 in that order, stopping at the first failure; 0 or -1.
[[nodiscard]] int Valid_Scale(const QdScaleTexts& texts);
// Fixes all six limits (hidden axes too) at the texts' values.
void SaveScale(colQdAxes& axes, const QdScaleTexts& texts);

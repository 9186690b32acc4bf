#pragma once
// Twips of one screen pixel (the usual 96 dots to the inch): forms are placed and sized in
// twips, and a thin pen of a picture is one pixel wide.
constexpr int TwipsPerPixel = 15;

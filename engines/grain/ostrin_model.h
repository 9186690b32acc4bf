#pragma once
// State of one Ostrin run: grain classes, bed-material samples and their class fractions.
#include "engines/common/fixed.h"

#include <array>
#include <string>
#include <vector>

namespace ostrin {

constexpr int kMaxClasses = 20;
constexpr int kMaxSamples = 1500;
constexpr int kCurvePoints = 10;

// The stop texts and reports of the engine.
inline const char* const kStopText = " SUB:INPUT ";
inline const char* const kClassCountText = "粒径区分数が20を越えています。";
inline const char* const kPorosityModeText = "空隙率コード ERROR, IKUGEKI=";
inline const char* const kExchangeModeText = "交換層厚コード ERROR, IKOKAN=";
inline const char* const kSampleLimitText = "試料数の制限は 1500 です。";
inline const char* const kNoPorosityText = "試料の空隙率がありません。";
inline const char* const kNoExchangeLayerText = "試料の交換層厚がありません。";
inline const char* const kNoFractionText = "試料の粒度が粒径区分に入りません。";
// Values no bed material has, named by the file's line and columns.
inline const char* const kNegativeBoundaryText = "粒径区分の境界粒径が負です";
inline const char* const kBoundaryNotRisingText = "粒径区分の境界粒径が前の境界粒径以下です";
inline const char* const kNegativeSizeText = "粒度分布の粒径が負です";
inline const char* const kFallingSizeText = "粒度分布の粒径が前の点の粒径より小さくなっています";
// A bed looser than nine tenths void would move ten times the volume of the sediment the
// riverbed run gives it or takes from it, and its levels run away.
inline constexpr float kLoosestPorosity = 0.9f;
inline const char* const kPorosityRangeText = "空隙率は 0 以上 0.9 以下でなければなりません";
inline const char* const kExchangeLayerRangeText = "交換層厚は 0 より大きくなければなりません";

struct OstrinModel {
    // Kasyojou01.Dat
    int PorosityMode = 0;
    float UniformPorosity = 0.0f;
    int ExchangeLayerMode = 0;
    float UniformExchangeLayer = 0.0f;
    int GrainClassCount = 0;
    std::vector<float> ClassBoundary; // GrainClassCount + 1, ascending

    // data714.dat, one entry per sample
    int SampleCount = 0;
    std::vector<int> SampleCode;
    std::vector<std::string> SampleRiver; // 19 bytes
    std::vector<float> SampleKm;
    std::vector<std::array<float, kCurvePoints>> GradingCurve; // d10 .. d100
    std::vector<float> Porosity;
    std::vector<float> ExchangeLayerThickness;

    // Fractions
    std::array<float, kCurvePoints> PassingFraction{};
    std::vector<std::vector<float>> ClassFraction; // [sample][class]
    std::vector<float> ClassDiameter;
};

} // namespace ostrin

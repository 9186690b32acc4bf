#pragma once
// State of one Wendar run: the case's database sections as the section reader holds them.
#include "engines/sections/files/section_model.h"

#include <string>
#include <vector>

namespace wendar {

constexpr int kMaxSections = 1500;
constexpr int kMaxPoints = 300;

struct WendarModel {
    std::string CaseLine;      // 101 characters
    char SectionKind = 'K';    // 'K' planned, 'G' current
    std::string SectionPath;   // data712.dat or data713.dat by the kind
    std::string OudanPath, FlowPath, ListPath;

    sect::SectionData data;
    std::vector<float> FlowArea; // 川積 per section
};

} // namespace wendar

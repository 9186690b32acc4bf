/*
 * The conversions test for Planned, or for code 0, and treat the rest as Present; `IsCaseCode`
 * alone tells a code of neither kind apart, so ask it first where that matters.
 */
#include "shared/store/sectionkind.h"

namespace sectionkind {

SectionKind Other(SectionKind kind) { return kind == SectionKind::Planned ? SectionKind::Present : SectionKind::Planned; }

int ToFlag(SectionKind kind) { return kind == SectionKind::Planned ? 2 : 3; }

int ToCaseCode(SectionKind kind) { return kind == SectionKind::Planned ? 0 : 1; }

SectionKind FromCaseCode(int code) { return code == 0 ? SectionKind::Planned : SectionKind::Present; }

bool IsCaseCode(int code) { return code == 0 || code == 1; }


const char* ToText(SectionKind kind) { return kind == SectionKind::Planned ? "計画" : "現況"; }

} // namespace sectionkind

#pragma once
// The kind of cross-section a reach, a case or an editor works on. Inside the programs a
// kind is this type; the conversions below are the only place its stored codes appear.
enum class SectionKind { Planned, Present };

namespace sectionkind {

SectionKind Other(SectionKind kind);

// 情報管理フラグ of 河川マスターテーブル: 2 planned, 3 present.
int ToFlag(SectionKind kind);

// 断面種類 of the case register and the reach's ranges, and the kind the engines' control
// files and the flow-capacity result sets carry: 0 planned, 1 present. As the engines and
// the case lists read it, any code but 0 is present.
int ToCaseCode(SectionKind kind);
SectionKind FromCaseCode(int code);
bool IsCaseCode(int code);

// The kind as captions and labels show it: "計画", "現況".
const char* ToText(SectionKind kind);

// The most points a section holds, of either kind: what its file's record, the case save and
// the engines' tables take.
inline constexpr int kMaxPoints = 500;

} // namespace sectionkind

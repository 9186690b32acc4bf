#pragma once
// One definition per quantity and role that a box, a grid cell, an import or an editor of
// either program stores (a point's roughness may be 0, meaning none, a zone's may not): the
// range every one of them takes, grounded in what the engines accept, what the engine-file
// field it goes to holds (the case save's ten columns with three decimals end below 1000000)
// and what a river can have; the words of that range; that field.
// A value is checked against a range only through its quantity: every box, editor and import
// of both programs refuses what the quantity refuses.
#include "engines/common/workfields.h"
#include "shared/common/basString2.h"
#include "shared/common/storedvalue.h"

#include <array>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace quantities {

// Whether a field's text reads back as the stored single: as that single, or as its six
// significant digits, which every single holds as typed (0.45000002, a single computed as
// 0.3 × 1.5, is 0.450; 1.2000008, computed as 11.8 - 10.6, is 1.200).
bool ReadsBack(std::string_view text, double stored);

// The engine-file field a value goes to: the text it is written as, in `width` columns with
// `decimals` places (-1: as many as the value's size leaves in the width).
struct EngineField {
    const char* file = nullptr; // none: no engine reads the value
    int width = 0;
    int decimals = 0;
    std::string (*text)(double) = nullptr;

    // The same layout, as the field `where` of a file.
    constexpr EngineField in(const char* where) const { return {where, width, decimals, text}; }
};

// The layouts of the engine files' numeric fields. A quantity's field is one of them, and the
// writers of that field write in it, so that a box takes a value as its file will hold it.
namespace layout {
std::string Fixed3Text(double v); // "#####0.000"
std::string WholeText(double v);  // "#########0"
std::string SingleText(double v); // the single's own text
// Three decimals wherever they read back as the stored single ("0.035", 81.033); else the
// fewest more that do (0.0345, 1/2500 as 0.0004), up to what ten columns hold.
std::string TypedText(double v);
// The same up to five decimals, as far as pavlek.wrk carries a roughness or a coefficient.
std::string Typed5Text(double v);

inline constexpr EngineField Fixed3{nullptr, 10, 3, Fixed3Text};
inline constexpr EngineField Whole{nullptr, 10, 0, WholeText};
// Three decimals, fewer where the value's size leaves no room for them.
inline constexpr EngineField Col3{nullptr, 10, -1, basString2::Format10Col3};
inline constexpr EngineField Single{nullptr, 10, -1, SingleText};
inline constexpr EngineField Typed{nullptr, 10, -1, TypedText};
inline constexpr EngineField Typed5{nullptr, 10, -1, Typed5Text};
} // namespace layout

// Whether a field of `width` columns holds the text of a value: the text fits, and a value
// that is not 0 is not written as 0 (the engine would read another value). Every writer and
// every quantity's check asks it.
bool FieldHolds(double value, std::string_view text, int width);

// The fields of the engines' later files a value reaches.
using Reaches = std::array<const eng::WorkField*, 12>;

struct Quantity {
    const char* name;
    storedvalue::Range declared; // what a river can have; range() is what its fields hold of it
    const char* unit = nullptr; // shown after the range
    EngineField field = {};
    storedvalue::Column column = storedvalue::Column::Single; // the type of its columns
    // The fields of the engines' later files the value reaches as it is stored (a point's
    // height in pavlek.wrk and oudan.wrk): the range ends within what each holds with its
    // fewest decimals, and the check refuses a value one of them does not carry as typed.
    Reaches reaches{};
    // Why a range that ends above 0 ends there: what cannot be computed below it.
    const char* lowEnd = nullptr;

    // The declared range narrowed to what every field it reaches holds, so that a box refuses
    // at once what a run would stop on or write otherwise.
    constexpr storedvalue::Range range() const
    {
        storedvalue::Range held = declared;
        for (const eng::WorkField* field : reaches) {
            if (!field)
                continue;
            if (field->highest() < held.high)
                held = {held.low, field->highest(), held.aboveLow, false};
            if (field->lowest() > held.low)
                held = {field->lowest(), held.high, false, held.belowHigh};
        }
        return held;
    }
};

// The range as a box shows it: "0 < (粗度係数) ≦ 0.2", "0 ≦ (距離標) ≦ 1000 (km)"; a symbol
// stands bare ("60 ≦ dt ≦ 16777216").
std::string RangeText(const Quantity& quantity);

// Manning's n of a section point or a levee section. 0 marks a part of the section without
// roughness; the section data and their imports take up to 0.2.
extern const Quantity Roughness;
// Manning's n given to a whole zone of sections at once: a zone has a roughness, and the flow
// engine stops on a section whose zone has none; 0.2 itself is refused.
extern const Quantity ZoneRoughness;
// Manning's n of the top of submerged trees: the flow engine stops on 0, and on a value its
// three decimals write as 0.
extern const Quantity TreeTopRoughness;
// The flow engine's mixing and tree-boundary coefficients: from 0 up to what pavlek.wrk's eight
// columns with three decimals hold (9999.999).
extern const Quantity MixingCoefficient;
// The flow engine's reduction rates in %: from -100 to 0 (it stops on a positive one).
extern const Quantity ReductionRate;
// The porosity λ of the bed, constant or by range: a share above 0, up to the loosest bed
// the grain and riverbed engines take (0.9; near 1 the bed change divides by almost 0).
extern const Quantity Porosity;
// The exchange-layer thickness a in m, constant or by range: above 0.
extern const Quantity ExchangeLayer;
// A grain size of a bed-material sample in mm: from 0 up to a boulder of 10 m (a size below 0
// is none a sample has; the riverbed run would take it as a class of its own). Its field
// carries the decimals a clay's fine sizes need (a d10 of 0.0004 mm).
extern const Quantity GrainSize;
// A boundary of the riverbed run's grain classes in mm: a grain size, so its range. Its
// engine file writes the text of its single in 10 columns, which its box also requires.
extern const Quantity GrainClass;
// The density of a bed-material sample: read by no engine (the riverbed engine takes 2.65),
// so 0, as imports of samples without one store it, stays correctable; below 0 no material is.
extern const Quantity Density;
// A discharge of the flow run's distribution: the flow engine stops below 0.1 m3/s.
extern const Quantity Discharge;
// A discharge of the riverbed run's hydrograph: from 0, a river that runs dry, as far as its
// file's ten columns with three decimals write it.
extern const Quantity HydrographDischarge;
// The interval of observed levels, in minutes: above 0 (half a minute is one); no engine
// computes with it.
extern const Quantity Interval;
// The interval of a hydrograph in whole minutes, as its column and its file hold it.
extern const Quantity HydrographInterval;

// A distance mark in km: wide enough for every river, narrow enough that no value a single
// holds by accident passes. A box of a river's records takes the river's own range within it.
extern const Quantity Distance;
// A level or height in m, from below the deepest channel to above the highest source, as far as
// the seven columns with two decimals of pavlek.wrk's header and oudan.wrk's points hold
// (-999.99 to 9999.99).
extern const Quantity Level;
// An observed level or a value of an observed hydrograph, as far as a level goes: it reaches
// Data718.dat alone, whose ten columns keep three decimals at every size (1234.567).
extern const Quantity ObservedLevel;
// A size in m of a vegetation patch: above 0.
extern const Quantity Size;
// The height in m of a vegetation patch's trees: above 0 (the flow engine finds no top to
// interpolate below 0), up to 100 m, taller than any river's trees (a top above 9999.999 m
// overflows the flow engine's tables).
extern const Quantity TreeHeight;
// The distance in m of a vegetation patch from its bank's pile, stored with the bank as its
// sign: from 0, a patch at the pile, stored as 0 and so on the left bank.
extern const Quantity PatchPosition;
// A size in m that may be 0 (a structure's, a berm width, a channel width at a junction): as
// far as pavlek.wrk's header holds a channel width (9999.99).
extern const Quantity Offset;
// The distance in m from a section to the one below it (区間距離): from 0 (the section engine
// fills one in) up to 100 km, as data713.dat and pavlek.wrk write it.
extern const Quantity SectionInterval;
// The distance in m of a bed sample from its bank's pile, stored with the bank as its sign:
// from 0 up to 100 km, as data714.dat writes it; no engine computes with it.
extern const Quantity SamplePosition;
// The width in m of a weir or of a drop structure: above 0, as one of 0 passes no water and
// the flow engine stops on it; as far as the structure file's ten columns with three decimals
// write it.
extern const Quantity StructureWidth;
// The height in m of a drop structure's step or of a submerged bridge's girder: 0 or more, and
// no higher than a structure stands over its section's lowest point (`eng::kStructureRise`).
extern const Quantity StructureHeight;
// The angle in degrees at which a tributary joins its main river, of either channel: from 0 to
// a square junction.
extern const Quantity JunctionAngle;
// A structure's drag coefficient or a weir's face gradient: from 0, as far as the structure
// file's ten columns with three decimals write it.
extern const Quantity StructureCoefficient;
// A section's flow area in m2, as the section panel takes it: from 0 (not given), as far as
// the section file's ten columns with three decimals write it.
extern const Quantity SectionArea;
// A section's flow capacity in m3/s: from 0 (not given), as far as its section-file field writes it.
extern const Quantity FlowCapacity;
// A section's mean velocity in m/s: from 0 (not given), up to 100, faster than any river.
extern const Quantity Velocity;
// A section's bed slope, falling downstream (a reversed bed's is below 0, a flat one's 0): up
// to one in one either way, steeper than any river's bed. No engine reads it; the section
// files write it with three decimals where they hold it, else with as many as it takes, up to
// what ten columns hold, so that 1/2500 stays itself.
extern const Quantity BedSlope;
// A pile's plane coordinate in m: within a thousand km of its zone's origin, wider than any zone
// (its work-file fields keep a decimal there).
extern const Quantity PileCoordinate;
// A point's distance across its section in m, from the left bank's pile (a point before the
// pile is below 0): either way as far as oudan.wrk's seven columns with two decimals hold
// (-999.99 to 9999.99).
extern const Quantity CrossPosition;
// The riverbed run's fixed time step dt in seconds: from a minute, up to the largest whole
// number below which the riverbed engine, that reads it as a single, reads every one as itself.
extern const Quantity TimeStep;
// The radius in m of a bend in the flow result list: from 0, a straight reach, as the flow
// engine writes one where it finds no bend, as far as the list's ten columns with three
// decimals write it.
extern const Quantity BendRadius;
// The sandbar's rise of the level in m in the flow result list: from 0, as far as levels go.
extern const Quantity SandbarRise;
// The α of the capacity list in m, by which a bank's level is lowered: either way by at most
// the span of the levels a river has.
extern const Quantity BankLowering;
// A discharge bounding the flow capacity plot's axis: from none up to the largest a flow run
// takes, in the print area's ten columns with three decimals.
extern const Quantity AxisDischarge;
// The years (hydrograph cycles) of a riverbed run: from 1, as far as its 16-bit item holds.
extern const Quantity RunYears;
// The years between the riverbed run's results: from 1, as its years go.
extern const Quantity OutputStep;
// A survey or plan year: from 1900, up to what the 16 bits of its columns hold.
extern const Quantity Year;
// A number of things, a pier's piers or a levee face's berms: a whole number from 0, as far
// as its 16-bit column holds.
extern const Quantity Count;
// A freeboard in m, of a section or of a plan levee's bank: from 0, as the evaluation level it
// lowers from the crown lies at or below the crown, as far as pavlek.wrk's header holds it.
extern const Quantity Freeboard;
// The gradient of a levee face's slope (1 : n, as n): 0 (a face that stands upright, a
// concrete wall) or above, as far as the plan levee file's ten columns with three decimals
// write it. Only the data program reads berms.
extern const Quantity BermSlope;
// The gradient of a levee face that may not stand upright: above 0, as far as BermSlope goes.
extern const Quantity LeaningBermSlope;
// The number of a saved case: the case folders and the index hold cases 1 to 30.
extern const Quantity CaseNumber;
// A section point's 座標コード: 0 none, 1 and 4 the bank piles, 2 and 3 the low-water
// channel's ends; the engines read any other as no mark at all.
extern const Quantity PointCode;
// A structure's 構造物フラグ: 0 unclassified, then the kinds 1 to 5 of the structure items'
// table (shared/common/structureitems.h).
extern const Quantity StructureKind;
// An item of a structure that its kind does not name (an unclassified structure's, a weir's
// 項目６): no engine reads it and no case writes it; the structure file carries it, in ten
// columns that hold a million either way.
extern const Quantity StructureItem;

// The fault of a value (as a box holds it) the quantity does not allow, in a column of the
// given type; None when it may be stored. A value whose text in its engine field does not fit
// or reads as one the range excludes (a porosity of 0.9996 written "1.000") is out of range,
// one it reads as 0 is WrittenAsZero; a fraction of a quantity of whole numbers is NotWhole; a
// value one of its fields, its own or a later one, writes as another (0.0345 as 0.035) is
// NotAsTyped: every field carries the value as typed, or the box refuses it.
storedvalue::Fault Check(const Quantity& quantity, double value, storedvalue::Column column = storedvalue::Column::Single);
// The same, the value also within `within`, a part of the quantity's range a box's record
// narrows it to (a distance mark to its river's sections): OutOfRange outside it.
storedvalue::Fault Check(const Quantity& quantity, double value, storedvalue::Column column,
                         const storedvalue::Range& within);
bool Accepts(const Quantity& quantity, double value, storedvalue::Column column = storedvalue::Column::Single);
// The decimals every field of the quantity carries as typed at the size of `value` (3 for a
// discharge of 12.5, 2 for one of 12345.5, which eight columns hold as 12345.50).
int Decimals(const Quantity& quantity, double value);
// The refusal of a box holding `value`, in the program's words: a value with more decimals
// than its fields carry names the decimals they do.
std::string Message(storedvalue::Style style, const std::string& field, storedvalue::Fault fault,
                    const Quantity& quantity, double value);

// A box a form stores, named as its refusal names it, with the quantity it is checked as, in
// the quantity's column.
struct Box {
    std::string name;
    double value;
    const Quantity& quantity;
};
// The message for the first box whose quantity refuses its value, in the program's words; ""
// when every box may be stored. `refused`, when given, takes that box's name.
std::string FirstFault(storedvalue::Style style, std::initializer_list<Box> boxes, std::string* refused = nullptr);
// Every quantity above, for the tests that go through them all.
const std::vector<const Quantity*>& All();

} // namespace quantities

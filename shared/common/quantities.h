#pragma once
// One definition per quantity that a box, a grid cell, an import or an editor of either
// program stores: the range every one of them takes, grounded in what the engines accept,
// what the engine-file fields it goes to hold (the case save's ten columns with three
// decimals end below 1000000) and what a river can have; the words of that range.
// An import that keeps older data stores a value below the low end with a warning in its
// log where the quantity says so; every box and editor refuses it.
#include "shared/common/storedvalue.h"

#include <string>

namespace quantities {

struct Quantity {
    const char* name;
    storedvalue::Range range;
    bool importWarnsBelow = false; // an import stores a value below the low end, with a warning
    const char* rangeText = "";    // the range as a box shows it
};

// Manning's n of a section point, a zone, the top of submerged trees or a levee section. 0
// marks a part of the section without roughness; the section data and their imports take
// up to 0.2.
extern const Quantity Roughness;
// The flow engine's mixing and tree-boundary coefficients: from 0 up.
extern const Quantity MixingCoefficient;
// The flow engine's reduction rates in %: from -100 to 0 (it stops on a positive one).
extern const Quantity ReductionRate;
// The porosity λ of the bed, constant or by range: a share above 0 and below 1.
extern const Quantity Porosity;
// The exchange-layer thickness a in m, constant or by range: above 0.
extern const Quantity ExchangeLayer;
// A grain size of a bed-material sample in mm: from 0 up to a boulder of 10 m.
extern const Quantity GrainSize;
// A boundary of the riverbed run's grain classes in mm: a grain size, so its range. Its
// engine file writes the text of its single in 10 columns, which its box also requires.
extern const Quantity GrainClass;
// The density of a bed-material sample: read by no engine (the riverbed engine takes 2.65),
// so 0, as imports of samples without one store it, stays correctable.
extern const Quantity Density;
// A discharge of the flow run's distribution: the flow engine stops below 0.1 m3/s.
extern const Quantity Discharge;
// The interval of a hydrograph or of observed levels, in minutes: the riverbed engine stops
// on an interval below its step of a minute.
extern const Quantity Interval;

// A distance mark in km: wide enough for every river, narrow enough that no value a single
// holds by accident passes. A box of a river's records takes the river's own range within it.
extern const Quantity Distance;
// A level or height in m, from below the deepest channel to above the highest source.
extern const Quantity Level;
// The riverbed run's fixed time step dt in seconds: from a minute, as far as its whole-number
// item holds (the engine file gives it 10 columns).
extern const Quantity TimeStep;
// The years (hydrograph cycles) of a riverbed run: from 1, as far as its 16-bit item holds.
extern const Quantity RunYears;
// A survey or plan year: from 1900, up to what the 16 bits of its columns hold.
extern const Quantity Year;

// The fault of a value (as a box holds it) the quantity does not allow, in a column of the
// given type; None when it may be stored.
storedvalue::Fault Check(const Quantity& quantity, double value, storedvalue::Column column = storedvalue::Column::Single);
bool Accepts(const Quantity& quantity, double value, storedvalue::Column column = storedvalue::Column::Single);
// The range a box of the quantity takes, given the text it was opened with: an edited box
// the quantity's; an untouched one any, so a stored odd value or a Null never blocks a save
// of another box.
storedvalue::Range RangeIfEdited(const Quantity& quantity, const std::string& typed, const std::string& shown);

} // namespace quantities

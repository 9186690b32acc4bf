/*
 * Runs one import from a kind number and a path, with no dialog object. The number picks a kind
 * object, the frame reads the river name from the file, and that same name is handed back as the
 * river to replace. The kind supplies the checks and the storing, while the frame drives the
 * passes and keeps the outcome.
 */
#include "pellock/rules/registration/importfile.h"

#include "pellock/rules/registration/bedmaterial.h"
#include "pellock/rules/registration/flowdistribution.h"
#include "pellock/rules/registration/importer.h"
#include "pellock/rules/registration/observedlevel.h"
#include "pellock/rules/registration/planlevee.h"
#include "pellock/rules/sections/sectionimport.h"
#include "pellock/rules/registration/structure.h"
#include "pellock/rules/registration/tracelevel.h"
#include "pellock/rules/registration/vegetation.h"

#include <memory>
#include <optional>
#include <stdexcept>

namespace pellock {

namespace {

// Without a display there is no NendoForm: a 9999 year stays as the file has it.
std::optional<std::int16_t> keepYear() { return std::nullopt; }

std::unique_ptr<ImportKind> makeKind(int kind)
{
    switch (kind) {
    case 1:
        return std::make_unique<FlowDistributionImport>();
    case 2:
    case 3: {
        // Plan and present sections share one class: 2 gives Planned, 3 gives Present.
        auto sections = std::make_unique<sections::SectionImport>(
            kind == 2 ? sections::SectionKind::Planned : sections::SectionKind::Present, keepYear);
        // The frame's own replace flag already starts true; the section kind carries a separate
        // one, set here to agree.
        sections->replace = true;
        return sections;
    }
    case 4:
        return std::make_unique<PlanLeveeImport>();
    case 5:
        return std::make_unique<BedMaterialImport>();
    case 6:
        return std::make_unique<VegetationImport>(keepYear);
    case 7:
        return std::make_unique<StructureImport>();
    case 8:
        return std::make_unique<TraceLevelImport>();
    case 9:
        return std::make_unique<ObservedLevelImport>();
    default:
        // An unknown number reaches the caller as an exception, before the file is opened, not as
        // a box and false.
        throw std::invalid_argument("no import of kind " + std::to_string(kind));
    }
}

} // namespace

bool ImportRiverFile(PellockState& state, int kind, const std::string& path,
                     const std::function<void(const std::string&)>& openLog)
{
    // Declared before the frame, which holds only a reference to it, so it is destroyed after the
    // frame.
    auto import = makeKind(kind);
    ImportDialogRules frame(state, *import, openLog);
    const std::string river = frame.GetShisenName(path);
    // An empty name means the failure box has already been shown.
    if (river.empty())
        return false;
    // RunImport returns nothing, so the result is read from the frame: one fault gives false,
    // warnings alone give true.
    frame.RunImport(path, river);
    return frame.stored();
}

} // namespace pellock

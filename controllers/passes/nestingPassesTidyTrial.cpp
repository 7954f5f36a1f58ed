// The sheet tidy-up trial: one sheet's source outlines packed afresh in one of four engine
// variants, with the test of whether every copy came back exactly once.
#include "nestingPasses.h"
#include "nestingPlacement.h"

#include <QHash>
#include <QSet>

#include <algorithm>

namespace {

constexpr int kInterlockTrial = 3;

bool raised(const std::atomic<bool> *flag)
{
    return flag && flag->load(std::memory_order_acquire);
}

} // namespace

TidyTrialResult runTidyTrial(const TidyTrialInput &input, SheetEngine &engine)
{
    if (raised(input.cancel))
        return {};
    EngineRequest request;
    request.entry = EngineEntry::RunGA;
    request.container = input.container;
    request.pool = {input.polygons, input.names, input.ids};
    request.spacing = input.spacing;
    request.settings = AttemptSettings{};
    request.settings.optimise = false;
    request.settings.placementMode = 1;
    if (input.trialIndex < kInterlockTrial) {
        request.settings.placementBias = input.trialIndex;
        request.settings.interlock = false;
    } else {
        request.settings.interlock = true;
        request.settings.prePairing = true;
    }
    request.externalCancel = input.cancel;
    EngineCall call = engine.run(request);
    if (call.stopped || raised(input.cancel))
        return {};

    // Exactly one group per input id: a repeated, negative or foreign id would put a copy on
    // the sheet twice or invent one.
    const QSet<int> wanted(input.ids.cbegin(), input.ids.cend());
    QSet<int> placed;
    TidyTrialResult result;
    for (const PolygonNesting::PolygonGroup &g : std::as_const(call.groups)) {
        if (g.id < 0 || !wanted.contains(g.id) || placed.contains(g.id))
            return {};
        placed.insert(g.id);
        result.groups.append({g.contour, g.holes, g.name, g.id});
        result.extent = std::max(result.extent, g.contour.boundingRect().right());
    }
    if (placed != wanted)
        return {};
    result.ok = true;
    result.solution = std::move(call.solution);
    result.solutionNames = std::move(call.solutionNames);
    return result;
}

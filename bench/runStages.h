// Stage selections of the nest run that the pass benchmarks start from.
#pragma once

#include "nestingRun.h"

#include <algorithm>
#include <cstring>
#include <span>

// The run's stages up to, not including, the consolidation: a layout as the placement leaves it.
inline std::span<const NestStage> stagesBeforeConsolidation()
{
    const std::span<const NestStage> all = nestRunStages();
    const auto it = std::find_if(all.begin(), all.end(), [](const NestStage &stage) {
        return std::strcmp(stage.name, "consolidation") == 0;
    });
    return all.first(size_t(it - all.begin()));
}

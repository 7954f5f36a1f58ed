// Stage selections of the nest run that the pass benchmarks start from.
#pragma once

#include "nestingRun.h"

#include <algorithm>
#include <cstring>
#include <span>

// The run's stages up to, not including, the stage `name` (all of them when there is none).
inline std::span<const NestStage> stagesBefore(const char *name)
{
    const std::span<const NestStage> all = nestRunStages();
    const auto it = std::find_if(all.begin(), all.end(), [name](const NestStage &stage) {
        return std::strcmp(stage.name, name) == 0;
    });
    return all.first(size_t(it - all.begin()));
}

// The run's stages up to, not including, the consolidation: a layout as the placement leaves it.
inline std::span<const NestStage> stagesBeforeConsolidation()
{
    return stagesBefore("consolidation");
}

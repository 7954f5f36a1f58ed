// The kernel's clearance answers checked against an independent Clipper offset-and-intersect
// reference on random parts.
#include "nestingRefinement.h"
#include "nestingRefinementFixtures.h"
#include "exactGeometry.h"

#include <gtest/gtest.h>

#include <random>

using namespace NestingRefinement;
using namespace RefinementFixtures;

namespace {

const QSizeF kBigSheet(1000, 1000);

// The reference's own error is the offset's arc tolerance and its sliver threshold; answers
// within this band of the spacing are left undecided.
constexpr double kReferenceBand = 0.01;

struct PairCounts {
    int clear = 0;
    int notClear = 0;
    int undecided = 0;
};

TEST(ClearanceProperty, agreesWithOffsetAndIntersectReference)
{
    std::mt19937 rng(20261215);
    std::uniform_real_distribution<double> hostSize(15, 40);
    std::uniform_real_distribution<double> guestSize(2, 10);
    std::uniform_real_distribution<double> offset(-60, 60);
    std::uniform_real_distribution<double> nearCentre(-6, 6);
    std::uniform_real_distribution<double> spacingDraw(0, 5);
    std::uniform_int_distribution<int> placement(0, 2);
    std::uniform_real_distribution<double> angle(0, 2 * M_PI);
    std::uniform_real_distribution<double> nearContact(0.02, 0.3);
    std::bernoulli_distribution side(0.5);
    PairCounts counts;
    for (int i = 0; i < 500; ++i) {
        const Group a = randomPart(rng, 500, 500, hostSize(rng));
        const double spacing = spacingDraw(rng);
        Group b;
        switch (placement(rng)) {
        case 0: {
            // Near the host's centre, where a hole may take the guest.
            const double dx = nearCentre(rng);
            const double dy = nearCentre(rng);
            b = randomPart(rng, 500 + dx, 500 + dy, 0.4 * guestSize(rng));
            break;
        }
        case 1:
            b = randomPart(rng, 500 + offset(rng), 500 + offset(rng), guestSize(rng));
            break;
        default: {
            // Just inside or outside the spacing: the reference finds the contact distance
            // along a random direction, and the guest is set a little off it.
            const Group start = randomPart(rng, 500, 500, guestSize(rng));
            const double theta = angle(rng);
            const auto at = [&](double t) { return moved(start, t * std::cos(theta), t * std::sin(theta)); };
            double lo = 0;
            double hi = 150;
            for (int step = 0; step < 30; ++step) {
                const double mid = 0.5 * (lo + hi);
                (ExactCheck::keepClearance(a, at(mid), spacing) ? hi : lo) = mid;
            }
            b = at(hi + (side(rng) ? 1 : -1) * nearContact(rng));
            break;
        }
        }

        const bool kernel = validateSheetPlacements(b, {a}, kBigSheet, spacing, {});
        EXPECT_EQ(validateSheetPlacements(a, {b}, kBigSheet, spacing, {}), kernel) << "pair " << i;
        if (ExactCheck::keepClearance(a, b, spacing + kReferenceBand)) {
            EXPECT_TRUE(kernel) << "pair " << i << " spacing " << spacing;
            ++counts.clear;
        } else if (!ExactCheck::keepClearance(a, b, std::max(0.0, spacing - kReferenceBand))) {
            EXPECT_FALSE(kernel) << "pair " << i << " spacing " << spacing;
            ++counts.notClear;
        } else {
            ++counts.undecided;
        }
    }
    // The draw must exercise both answers, and few pairs may fall in the reference's band.
    EXPECT_GT(counts.clear, 100);
    EXPECT_GT(counts.notClear, 100);
    EXPECT_LT(counts.undecided, 25);
}

} // namespace

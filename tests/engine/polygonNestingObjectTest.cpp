// The engine object: defaults, meta-object, stop test and the utility slots.
#include "polygonNesting.h"

#include <QMetaMethod>
#include <QMetaObject>

#include <gtest/gtest.h>

namespace {

QPolygonF rect(double x, double y, double w, double h)
{
    return QPolygonF({QPointF(x, y), QPointF(x + w, y), QPointF(x + w, y + h), QPointF(x, y + h)});
}

// The default order gives a positive signed area in Clipper, and passing false for ccw reverses
// the points and makes it negative. isWithinBounds() depends on that sign.
ClipperLib::Path square(ClipperLib::cInt x, ClipperLib::cInt y, ClipperLib::cInt size, bool ccw = true)
{
    ClipperLib::Path p{{x, y}, {x + size, y}, {x + size, y + size}, {x, y + size}};
    if (!ccw)
        std::reverse(p.begin(), p.end());
    return p;
}

} // namespace

// Calling code that leaves an option alone relies on these values, so a changed default shows up
// here before it alters a layout. The constructor arguments are checked too, since several
// neighbours share a type and could be swapped unnoticed by the compiler.
TEST(PolygonNestingObject, freshEngineHasDocumentedDefaults)
{
    const QList<QPolygonF> loops{rect(0, 0, 10, 10)};
    PolygonNesting engine(rect(0, 0, 100, 50), loops, {QStringLiteral("A")}, {3}, 30, 60, 0.15, 4.5);

    EXPECT_FALSE(engine.progressCallback);
    EXPECT_FALSE(engine.cancelFlag.load());
    // A null pointer means that no outside stop flag is attached, and then just the engine's own
    // cancelFlag counts.
    EXPECT_EQ(engine.externalCancel, nullptr);
    EXPECT_FALSE(engine.optimise);
    EXPECT_EQ(engine.placementMode, -1);
    EXPECT_EQ(engine.orderMode, 0);
    EXPECT_EQ(engine.orientationPreference, 0);
    EXPECT_FALSE(engine.interlock);
    EXPECT_TRUE(engine.prePairing);
    EXPECT_FALSE(engine.skipInterlock);
    EXPECT_FALSE(engine.minimiseUsedLength);
    EXPECT_EQ(engine.nfpTimeBudgetMs, 0);
    EXPECT_EQ(engine.nfpCandidateLimit, 400);
    EXPECT_EQ(engine.rasterResolution, 0.0);
    EXPECT_TRUE(engine.rectangleIds.isEmpty());
    EXPECT_TRUE(engine.preferredFillerIds.isEmpty());
    EXPECT_EQ(engine.groupCount, 0);
    EXPECT_TRUE(engine.placedIds.isEmpty());
    EXPECT_TRUE(engine.placedGroups.isEmpty());
    EXPECT_EQ(engine.parent(), nullptr);

    EXPECT_EQ(engine.container, rect(0, 0, 100, 50));
    EXPECT_EQ(engine.polygons, loops);
    EXPECT_EQ(engine.names, QList<QString>{QStringLiteral("A")});
    EXPECT_EQ(engine.ids, QList<int>{3});
    EXPECT_EQ(engine.tuningInt1, 30);
    EXPECT_EQ(engine.tuningInt2, 60);
    EXPECT_DOUBLE_EQ(engine.tuningRatio, 0.15);
    EXPECT_DOUBLE_EQ(engine.spacing, 4.5);
}

TEST(PolygonNestingObject, metaObjectDeclaresThreeSlotsAndNothingElse)
{
    PolygonNesting engine({}, {}, {}, {}, 30, 60, 0.15, 0);
    const QMetaObject *meta = engine.metaObject();
    EXPECT_STREQ(meta->className(), "PolygonNesting");
    EXPECT_EQ(qobject_cast<PolygonNesting *>(static_cast<QObject *>(&engine)), &engine);

    // Indices below the offset belong to the methods inherited from QObject, so the count and the
    // loop cover what the class itself declares.
    const int first = meta->methodOffset();
    ASSERT_EQ(meta->methodCount() - first, 3);
    // Slots are compared by index, so reordering their declarations fails this test as much as
    // renaming one does.
    const char *expected[] = {"runGA", "rotatePolygon", "isWithinBounds"};
    for (int i = 0; i < 3; ++i) {
        const QMetaMethod method = meta->method(first + i);
        EXPECT_EQ(method.name(), QByteArray(expected[i]));
        EXPECT_EQ(method.methodType(), QMetaMethod::Slot);
        EXPECT_EQ(method.access(), QMetaMethod::Public);
    }
    EXPECT_EQ(meta->propertyCount() - meta->propertyOffset(), 0);
    EXPECT_EQ(meta->enumeratorCount() - meta->enumeratorOffset(), 0);
}

TEST(PolygonNestingObject, slotsInvokedThroughMetaObjectCallTheSameFunction)
{
    PolygonNesting engine({}, {}, {}, {}, 30, 60, 0.15, 0);
    QPolygonF turned;
    const QPolygonF input({QPointF(1, 0), QPointF(2, 0)});
    // A direct call runs the slot in this thread before invokeMethod() returns, which is what
    // makes the return value available. The name and argument types are looked up at run time, so
    // a mismatch shows as false here and not as a compile error.
    ASSERT_TRUE(QMetaObject::invokeMethod(&engine, "rotatePolygon", Qt::DirectConnection,
                                          Q_RETURN_ARG(QPolygonF, turned),
                                          Q_ARG(QPolygonF, input), Q_ARG(double, 90.0)));
    EXPECT_EQ(turned, engine.rotatePolygon(input, 90.0));
    ASSERT_EQ(turned.size(), 2);
    // A quarter turn takes (1, 0) to (0, 1). The cosine of 90 degrees is not exactly zero in
    // floating point, hence the small tolerance.
    EXPECT_NEAR(turned[0].x(), 0.0, 1e-12);
    EXPECT_NEAR(turned[0].y(), 1.0, 1e-12);
}

TEST(PolygonNestingObject, isCancelledFollowsBothFlags)
{
    struct Case {
        const char *name;
        bool own;
        bool useExternal;
        bool external;
        bool expected;
    };
    const Case cases[] = {
        {"both clear, no external", false, false, false, false},
        {"own set, no external", true, false, false, true},
        {"external clear", false, true, false, false},
        {"external set", false, true, true, true},
        {"both set", true, true, true, true},
    };
    for (const Case &c : cases) {
        // A new engine per case keeps a flag set in one row from leaking into the next.
        PolygonNesting engine({}, {}, {}, {}, 30, 60, 0.15, 0);
        std::atomic<bool> outside{c.external};
        engine.cancelFlag.store(c.own);
        // When the row uses no outside flag the pointer stays null, so isCancelled() must check it
        // before reading through it.
        if (c.useExternal)
            engine.externalCancel = &outside;
        EXPECT_EQ(engine.isCancelled(), c.expected) << c.name;
    }
}

TEST(PolygonNestingObject, isWithinBoundsCases)
{
    PolygonNesting engine({}, {}, {}, {}, 30, 60, 0.15, 0);
    const ClipperLib::Path sheet = square(0, 0, 10000);
    struct Case {
        const char *name;
        ClipperLib::Path part;
        bool expected;
    };
    // Being inside means that nothing is cut off. The straddling square reaches from 9000 to
    // 11000, so just 1000 x 1000 of its 2000 x 2000 units lie on the sheet. Touching edges are
    // allowed, as the sheet fits in itself. The clockwise square covers the same place as the
    // first but has area -4,000,000 and is refused, so callers must pass parts with positive
    // orientation.
    const Case cases[] = {
        {"inside, positive area", square(1000, 1000, 2000), true},
        {"itself", sheet, true},
        {"outside: empty intersection", square(20000, 20000, 1000), false},
        {"straddling the edge", square(9000, 9000, 2000), false},
        {"inside but clockwise (negative area)", square(1000, 1000, 2000, false), false},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(engine.isWithinBounds(c.part, sheet), c.expected) << c.name;
        // The per-thread area memo must not change a repeated answer.
        EXPECT_EQ(engine.isWithinBounds(c.part, sheet), c.expected) << c.name << " (repeated)";
    }
}

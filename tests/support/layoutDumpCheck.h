// An independent check of the layout a run dumps to the file QUILLON_DUMP_LAYOUT names: every
// copy once over all sheets, each inside its sheet and clear of the others by the spacing.
#pragma once

#include "exactGeometry.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>

inline QPolygonF dumpedRing(const QJsonArray &points)
{
    QPolygonF ring;
    for (const QJsonValue &point : points)
        ring << QPointF(point.toArray()[0].toDouble(), point.toArray()[1].toDouble());
    return ring;
}

// `copies` ids 0 .. copies - 1 are expected, on `sheetCount` sheets.
inline void expectDumpPlacesEveryCopyOnceAndClear(const QString &path, qsizetype sheetCount,
                                                  int copies, double spacing)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    const QJsonArray dumped = QJsonDocument::fromJson(file.readAll()).object()["sheets"].toArray();
    ASSERT_EQ(dumped.size(), sheetCount);
    QList<int> seen;
    for (const QJsonValue &sheetValue : dumped) {
        const QJsonObject sheet = sheetValue.toObject();
        QList<ExactCheck::Group> groups;
        for (const QJsonValue &groupValue : sheet["groups"].toArray()) {
            const QJsonObject g = groupValue.toObject();
            ExactCheck::Group group;
            group.contour = dumpedRing(g["contour"].toArray());
            for (const QJsonValue &hole : g["holes"].toArray())
                group.holes << dumpedRing(hole.toArray());
            group.id = g["id"].toInt();
            seen << group.id;
            groups << group;
        }
        EXPECT_EQ(ExactCheck::layoutProblems(groups, sheet["width"].toDouble(),
                                             sheet["height"].toDouble(), spacing),
                  QStringList());
    }
    std::sort(seen.begin(), seen.end());
    QList<int> all(copies);
    std::iota(all.begin(), all.end(), 0);
    EXPECT_EQ(seen, all);
}

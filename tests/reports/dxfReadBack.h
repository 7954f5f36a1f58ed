// Exported DXF drawings read back by ezdxf (tests/support/dxfReadBack.py), an independent
// reader, and compared with the outlines they must hold.
#pragma once

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPolygonF>
#include <QProcess>

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>

// What ezdxf found in the drawing at `path`: {"errors", "version", "header", "entities"}, or
// {"readError"} when ezdxf could not load it. A failure to run the script fails the test.
inline QJsonObject readBackDxf(const QString &path)
{
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral(ORBELANT_SOURCE_DIR "/tests/support/dxfReadBack.py"), path});
    if (!python.waitForFinished(60000) || python.exitCode() != 0) {
        ADD_FAILURE() << "read-back script failed: " << python.readAllStandardError().toStdString();
        return {};
    }
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(python.readAllStandardOutput(), &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << error.errorString().toStdString();
    return document.object();
}

inline QPointF readPoint(const QJsonValue &value)
{
    const QJsonArray xy = value.toArray();
    return {xy.at(0).toDouble(), xy.at(1).toDouble()};
}

// Checks the drawing ezdxf read against `expected`, the polylines in drawing coordinates in
// the order they must come: no auditor error, an R12 drawing in millimetres, every polyline
// closed on layer "0" with exactly the expected vertices (within 1e-6), and the header extents
// equal to the extreme vertices of the outlines that span something (an outline whose points
// all coincide leaves them alone unless nothing else is drawn).
inline void expectDrawing(const QJsonObject &drawing, const QList<QPolygonF> &expected)
{
    ASSERT_FALSE(drawing.contains("readError")) << drawing.value("readError").toString().toStdString();
    EXPECT_EQ(drawing.value("errors").toArray(), QJsonArray());
    EXPECT_EQ(drawing.value("version").toString(), "AC1009");
    const QJsonObject header = drawing.value("header").toObject();
    EXPECT_EQ(header.value("$INSUNITS").toInt(), 4);

    const QJsonArray entities = drawing.value("entities").toArray();
    ASSERT_EQ(entities.size(), expected.size());
    for (qsizetype i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "polyline " << i);
        const QJsonObject entity = entities.at(i).toObject();
        EXPECT_EQ(entity.value("type").toString(), "POLYLINE");
        EXPECT_EQ(entity.value("layer").toString(), "0");
        EXPECT_TRUE(entity.value("closed").toBool());
        const QJsonArray vertices = entity.value("vertices").toArray();
        ASSERT_EQ(vertices.size(), expected[i].size());
        for (qsizetype v = 0; v < vertices.size(); ++v) {
            const QPointF got = readPoint(vertices.at(v));
            EXPECT_NEAR(got.x(), expected[i][v].x(), 1e-6) << "vertex " << v;
            EXPECT_NEAR(got.y(), expected[i][v].y(), 1e-6) << "vertex " << v;
        }
    }

    double minX = std::numeric_limits<double>::max(), minY = minX;
    double maxX = std::numeric_limits<double>::lowest(), maxY = maxX;
    auto spans = [](const QPolygonF &outline) {
        return std::any_of(outline.begin(), outline.end(),
                           [&](const QPointF &p) { return p != outline.first(); });
    };
    const bool anySpans = std::any_of(expected.begin(), expected.end(), spans);
    for (const QPolygonF &outline : expected) {
        if (anySpans && !spans(outline))
            continue;
        for (const QPointF &p : outline) {
            minX = std::min(minX, p.x());
            minY = std::min(minY, p.y());
            maxX = std::max(maxX, p.x());
            maxY = std::max(maxY, p.y());
        }
    }
    const QPointF extMin = readPoint(header.value("$EXTMIN"));
    const QPointF extMax = readPoint(header.value("$EXTMAX"));
    EXPECT_NEAR(extMin.x(), minX, 1e-6);
    EXPECT_NEAR(extMin.y(), minY, 1e-6);
    EXPECT_NEAR(extMax.x(), maxX, 1e-6);
    EXPECT_NEAR(extMax.y(), maxY, 1e-6);
}

// Test frame for opening saved jobs, previews and job documents: parts files written by hand,
// comparisons of result views within a tolerance, and waits for the save state.
#pragma once

#include "jobStoreRecordsFixture.h"

#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QFileInfo>

#include <cmath>

// A flat outline [x0, y0, x1, y1, ...] of an axis-parallel rectangle.
inline QJsonArray flatRectangle(double x, double y, double w, double h)
{
    return QJsonArray{x, y, x + w, y, x + w, y + h, x, y + h};
}

// A regular polygon of `count` points in {"x", "y"} form, so both stored forms are covered.
inline QJsonArray pointRing(int count, double cx, double cy, double r)
{
    QJsonArray points;
    for (int i = 0; i < count; ++i) {
        const double a = 2.0 * M_PI * i / count;
        points.append(QJsonObject{{"x", cx + r * std::cos(a)}, {"y", cy + r * std::sin(a)}});
    }
    return points;
}

// An array of outlines. (A braced QJsonArray holding one QJsonArray would copy it instead.)
inline QJsonArray outlines(std::initializer_list<QJsonArray> rings)
{
    QJsonArray array;
    for (const QJsonArray &ring : rings)
        array.append(ring);
    return array;
}

// A stored part with its bounding size taken from its first outline.
inline QJsonObject storedPart(const QString &name, const QJsonArray &polygons,
                              const QJsonObject &extra = {})
{
    const QRectF bounds = polygons.isEmpty()
                              ? QRectF()
                              : NestingController::readOutline(polygons.first().toArray())
                                    .boundingRect();
    const QString partId =
        QString::fromLatin1(QCryptographicHash::hash(name.toUtf8(), QCryptographicHash::Md5).toHex());
    QJsonObject part{{"partId", partId},
                     {"name", name},
                     {"qty", 2},
                     {"material", "S235"},
                     {"thickness", 3},
                     {"checked", true},
                     {"polygons", polygons},
                     {"bboxW", bounds.width()},
                     {"bboxH", bounds.height()}};
    for (auto it = extra.begin(); it != extra.end(); ++it)
        part.insert(it.key(), it.value());
    return part;
}

inline QJsonObject storedSheet(const QString &name, double w, double h, bool isDefault = false)
{
    return QJsonObject{{"name", name},        {"width", w},           {"height", h},
                       {"thickness", 3},      {"material", "S235"},   {"quantity", 2},
                       {"autoQuantity", false}, {"enabled", true},    {"isDefault", isDefault}};
}

// Compares two view trees: maps and lists by structure, numbers within `tolerance` or a
// relative 1e-4 (for areas and lengths summed from rounded coordinates), anything else exactly.
inline void expectViewsNear(const QVariant &a, const QVariant &b, double tolerance,
                            const QString &where = QStringLiteral("root"))
{
    const int type = a.typeId();
    if (type == QMetaType::QVariantMap) {
        const QVariantMap ma = a.toMap();
        const QVariantMap mb = b.toMap();
        ASSERT_EQ(ma.keys(), mb.keys()) << where.toStdString();
        for (auto it = ma.cbegin(); it != ma.cend(); ++it)
            expectViewsNear(it.value(), mb.value(it.key()), tolerance, where + "." + it.key());
    } else if (type == QMetaType::QVariantList) {
        const QVariantList la = a.toList();
        const QVariantList lb = b.toList();
        ASSERT_EQ(la.size(), lb.size()) << where.toStdString();
        for (qsizetype i = 0; i < la.size(); ++i)
            expectViewsNear(la.at(i), lb.at(i), tolerance, where + "[" + QString::number(i) + "]");
    } else if (type == QMetaType::Double) {
        const double x = a.toDouble();
        const double y = b.toDouble();
        EXPECT_LE(std::abs(x - y), std::max(tolerance, 1e-4 * std::abs(x)))
            << where.toStdString() << ": " << x << " vs " << y;
    } else {
        EXPECT_TRUE(a == b) << where.toStdString() << ": " << a.toString().toStdString() << " vs "
                            << b.toString().toStdString();
    }
}

class OpenJobTest : public RunRecordsTest
{
protected:
    // Writes the catalogue with one entry per (id, name) and the given parts files, then starts.
    void startWithJobs(const QList<std::pair<QString, QString>> &jobs,
                       const QHash<QString, QJsonObject> &files)
    {
        QJsonArray entries;
        for (const auto &[id, name] : jobs) {
            entries.append(savedEntry(id, name, "draft"));
            if (files.contains(id))
                writeJson(partsFile(id), QJsonDocument(files.value(id)));
            else
                writePartsFile(id);
        }
        writeCatalogue(entries);
        startWithStandInWorker();
    }

    // An edit is written now and its outcome has come back.
    bool saveAndSettle()
    {
        controller->saveNow();
        return waitForState("saved");
    }

    QJsonObject storedJob(const QString &id) const
    {
        return QJsonDocument::fromJson(readBytes(partsFile(id))).object();
    }
};

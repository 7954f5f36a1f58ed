// Imported parts against the figures an independent reader gives for the same drawing: one JSON
// object per part ("netArea", "holes" and whatever else the reader measured), paired with the
// parts by net area, largest first.
#pragma once

#include "importedPart.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QList>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

// `got` within 1e-3 of `want`, relative once `want` is above 1.
inline void expectWithin(double got, double want, const std::string &what)
{
    EXPECT_NEAR(got, want, 1e-3 * std::max(want, 1.0)) << what;
}

// The parts and the reader's figures, each sorted largest net area first, so that entry i of
// one is entry i of the other.
struct PairedParts {
    QList<ImportedPart> parts;
    QList<QJsonObject> wanted;
};

inline PairedParts pairedByNetArea(QList<ImportedPart> parts, const QJsonArray &want)
{
    std::sort(parts.begin(), parts.end(),
              [](const ImportedPart &a, const ImportedPart &b) { return a.netArea > b.netArea; });
    QList<QJsonObject> wanted;
    for (const QJsonValue &v : want)
        wanted.append(v.toObject());
    std::sort(wanted.begin(), wanted.end(), [](const QJsonObject &a, const QJsonObject &b) {
        return a.value("netArea").toDouble() > b.value("netArea").toDouble();
    });
    return {std::move(parts), std::move(wanted)};
}

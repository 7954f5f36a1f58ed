// Small stored-part maps for the parts library tests.
#pragma once

#include <QString>
#include <QVariantList>
#include <QVariantMap>

namespace PartImportFixtures {

// A square outline as flat numbers x0, y0, x1, y1, …, explicitly closed.
inline QVariantList flatSquare(double x, double y, double size)
{
    return {x, y, x + size, y, x + size, y + size, x, y + size, x, y};
}

// A stored part in the saved job's form: one square contour, loaded and checked.
inline QVariantMap storedSquare(const QString &name, int qty = 1, double size = 10)
{
    return {{QStringLiteral("name"), name},
            {QStringLiteral("qty"), qty},
            {QStringLiteral("polygons"), QVariantList{flatSquare(0, 0, size)}}};
}

// A stored part without geometry: it comes back as a failed row.
inline QVariantMap storedFailed(const QString &name, int qty = 1)
{
    return {{QStringLiteral("name"), name}, {QStringLiteral("qty"), qty}};
}

} // namespace PartImportFixtures

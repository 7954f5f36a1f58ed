// The parts library's SVG reader.
#pragma once

#include "importedPart.h"

#include <QList>
#include <QPainterPath>
#include <QString>
#include <QTransform>
#include <QXmlStreamAttributes>

class PartImportController;

// Reads the rect, circle, ellipse, polygon, polyline and path elements of one SVG file into
// parts (geometry, size and measures filled; ids, names and quantities left to the caller).
// Coordinates are millimetres as written, after the `transform` attributes of the element and
// its ancestors; units, viewBox and styles are not read. An empty list means failure, and the
// reason is then written through `reason` when it is given. `controller` is not used. Reads
// only the given file; any thread.
QList<ImportedPart> importSvgFile(PartImportController *controller, const QString &path,
                                  QString *reason);

// The outline that an SVG path's "d" text draws, in its own coordinates. Unusable data
// loses only what it spoils. Thread-safe.
QPainterPath svgPathData(const QString &d);

// The transforms of the elements open while an SVG document is read: call `enter` for every
// start element and `leave` for every end element. Each element maps its own coordinates to
// the drawing's through its `transform` attribute and those of its ancestors; a list that is
// not valid leaves the element with its parent's transform. Thread-safe per instance.
class SvgTransformStack
{
public:
    // The transform from the entered element's coordinates to the drawing's.
    QTransform enter(const QXmlStreamAttributes &attributes);
    void leave();

private:
    QList<QTransform> m_transforms{QTransform()};
};

// A DXF receiver for tests that writes every record it gets as one line of text, so that two reads
// can be compared whole and single records looked at.
#pragma once

#include "dxfEntities.h"

#include <QFile>
#include <QMap>
#include <QPointF>
#include <QString>
#include <QStringList>
#include <QTextStream>

// Turns the reader's callbacks into data that tests can compare. Blocks and entities each append a
// line to lines in the order they arrive, so two reads match when their lists do, while layer and
// style names go to a list of their own. Several kinds of entity are also copied whole, because
// their lines are shortened or rounded. Results add up over repeated reads into one recorder,
// except header, which holds the last one. ezdxfWorldPoints() supplies independent reference
// points for the coordinate tests.
class DxfRecorder : public DRW_Interface {
public:
    QStringList lines;          // blocks and entities, in delivery order
    DRW_Header header;
    // Counted because header alone would not show that it was delivered twice or not at all.
    int headers = 0;
    QStringList tableEntries;
    std::vector<DRW_Polyline> polylines;
    std::vector<DRW_LWPolyline> lwpolylines;
    std::vector<DRW_Spline> splines;
    std::vector<DRW_Hatch> hatches;
    std::vector<DRW_MText> mtexts;
    std::vector<DRW_Text> texts;
    std::vector<DRW_Arc> arcs;
    std::vector<DRW_Circle> circles;
    std::vector<DRW_Insert> inserts;
    std::vector<DRW_Ellipse> ellipses;

    // Twelve significant digits hide the last-bit differences between text and binary numbers: 0.1
    // + 0.2 prints as "0.3". Checks that need more precision use the kept entities.
    static QString n(double v) { return QString::number(v, 'g', 12); }
    static QString c(const DRW_Coord &p) { return n(p.x) + "," + n(p.y) + "," + n(p.z); }

    void addHeader(const DRW_Header &h) override { header = h; ++headers; }
    void addLayer(const DRW_Layer &e) override { tableEntries << "LAYER " + QString::fromStdString(e.name); }
    void addTextStyle(const DRW_Textstyle &e) override { tableEntries << "STYLE " + QString::fromStdString(e.name); }
    void addBlock(const DRW_Block &b) override
    {
        lines << "BLOCK " + QString::fromStdString(b.name) + " " + c(b.basePoint);
    }
    void endBlock() override { lines << "ENDBLK"; }
    void addPoint(const DRW_Point &e) override { lines << "POINT " + c(e.basePoint); }
    void addLine(const DRW_Line &e) override { lines << "LINE " + c(e.basePoint) + " " + c(e.secPoint); }
    void addArc(const DRW_Arc &e) override
    {
        arcs.push_back(e);
        // Angles are written as delivered, in radians.
        lines << "ARC " + c(e.basePoint) + " " + n(e.radious) + " " + n(e.staangle) + " " + n(e.endangle)
                     + " ext " + c(e.extPoint);
    }
    void addCircle(const DRW_Circle &e) override
    {
        circles.push_back(e);
        lines << "CIRCLE " + c(e.basePoint) + " " + n(e.radious) + " ext " + c(e.extPoint);
    }
    void addEllipse(const DRW_Ellipse &e) override
    {
        ellipses.push_back(e);
        lines << "ELLIPSE " + c(e.basePoint) + " " + c(e.secPoint) + " " + n(e.ratio) + " " + n(e.staparam) + " "
                     + n(e.endparam);
    }
    void addLWPolyline(const DRW_LWPolyline &e) override
    {
        lwpolylines.push_back(e);
        // All flag bits are written here, whereas addPolyline() writes only the closed bit, so
        // there a difference in other bits does not show in the line.
        QString s = "LWPOLYLINE " + QString::number(e.flags);
        for (const DRW_Vertex2D &v : e.vertlist)
            s += " " + n(v.x) + "," + n(v.y) + "b" + n(v.bulge);
        lines << s;
    }
    void addPolyline(const DRW_Polyline &e) override
    {
        polylines.push_back(e);
        QString s = "POLYLINE " + QString::number(e.flags & 1);
        for (const DRW_Vertex &v : e.vertlist)
            s += " " + c(v.basePoint) + "b" + n(v.bulge);
        lines << s;
    }
    void addSpline(const DRW_Spline *e) override
    {
        // Copied by value, so the recorder does not depend on how long the reader keeps the object
        // behind the pointer.
        splines.push_back(*e);
        // Only degree and counts: two splines of different shape can give the same line, so
        // compare splines as well.
        lines << QString("SPLINE deg %1 knots %2 ctrl %3 weights %4")
                     .arg(e->degree)
                     .arg(e->knotslist.size())
                     .arg(e->controllist.size())
                     .arg(e->weightlist.size());
    }
    void addInsert(const DRW_Insert &e) override
    {
        inserts.push_back(e);
        lines << "INSERT " + QString::fromStdString(e.name) + " " + c(e.basePoint) + " " + n(e.xscale) + " "
                     + n(e.yscale) + " " + n(e.angle);
    }
    void addTrace(const DRW_Trace &e) override { lines << "TRACE " + corners(e); }
    void add3dFace(const DRW_3Dface &e) override { lines << "3DFACE " + corners(e); }
    void addSolid(const DRW_Solid &e) override { lines << "SOLID " + corners(e); }
    void addText(const DRW_Text &e) override
    {
        texts.push_back(e);
        lines << "TEXT " + QString::fromStdString(e.text) + " " + c(e.basePoint) + " " + n(e.height) + " "
                     + n(e.angle);
    }
    void addMText(const DRW_MText &e) override
    {
        mtexts.push_back(e);
        lines << "MTEXT " + QString::fromStdString(e.text);
    }
    void addHatch(const DRW_Hatch *e) override
    {
        hatches.push_back(*e);
        // Only the number of loops; their contents can be compared through hatches.
        lines << QString("HATCH loops %1").arg(e->looplist.size());
    }

private:
    // Takes the common base DRW_Trace, so that traces, faces and solids share one layout. The
    // corners keep their delivered order.
    static QString corners(const DRW_Trace &e)
    {
        return c(e.basePoint) + " " + c(e.secPoint) + " " + c(e.thirdPoint) + " " + c(e.fourPoint);
    }
};

// World points of the drawing ocs.dxf as ezdxf's own object-coordinate conversion gives them,
// by entity kind (written by makeFixtures.py beside the drawing).
inline QMap<QString, QList<QPointF>> ezdxfWorldPoints()
{
    QMap<QString, QList<QPointF>> out;
    QFile file(QStringLiteral(ORBELANT_TEST_DATA_DIR "/dxf/ocs_expected.txt"));
    // An unreadable file gives an empty map, which callers must check before indexing into it.
    if (!file.open(QIODevice::ReadOnly))
        return out;
    QTextStream in(&file);
    while (!in.atEnd()) {
        const QStringList f = in.readLine().split(' ', Qt::SkipEmptyParts);
        if (f.isEmpty() || f[0].startsWith('#'))
            continue;
        // The first field is the kind and the rest are x y pairs: "arc 1 2 3 4" appends (1,2) and
        // (3,4). A number left without a partner is ignored, and a kind that appears on several
        // lines collects all its points in file order.
        for (int i = 1; i + 1 < f.size(); i += 2)
            out[f[0]].append(QPointF(f[i].toDouble(), f[i + 1].toDouble()));
    }
    return out;
}

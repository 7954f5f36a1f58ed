// Builds the reader's entity and table records from the groups of one record, and maps entities
// stored in an object coordinate system to world coordinates when asked to.
#include "dxfReaderGroups.h"

#include "polygonNestingGeometry.h"

#include <QtGlobal>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace DxfRead {

namespace {

constexpr double kDegToRad = std::numbers::pi / 180.0;
constexpr double kTwoPi = 2.0 * std::numbers::pi;

// Limits the value instead of letting the cast wrap: 5000000000 becomes 2000000000, which fits a
// 32-bit int. Flags and counts of the entities pass through here.
int toInt(const Group &g)
{
    if (g.integer > 2'000'000'000)
        return 2'000'000'000;
    if (g.integer < -2'000'000'000)
        return -2'000'000'000;
    return static_cast<int>(g.integer);
}

// The groups every entity shares; returns true when the group was one of them.
bool readCommon(DRW_Entity *e, const Group &g, const TextDecoder &decoder)
{
    switch (g.code) {
    case 5: e->handle = g.text; return true;
    case 8: e->layer = decoder.decode(g.text); return true;
    case 67: e->paperSpace = g.integer != 0; return true;
    case 210: e->extPoint.x = g.real; return true;
    case 220: e->extPoint.y = g.real; return true;
    case 230: e->extPoint.z = g.real; return true;
    default: return false;
    }
}

// The entities whose points become outlines.
bool drawsOutline(const std::string &type)
{
    static constexpr const char *outlineTypes[] = {
        "LINE", "ARC", "CIRCLE", "ELLIPSE", "LWPOLYLINE", "POLYLINE", "VERTEX", "SPLINE", "POINT",
        "INSERT", "TRACE", "SOLID", "3DFACE", "TEXT", "MTEXT", "LEADER", "HATCH", "DIMENSION",
    };
    return std::any_of(std::begin(outlineTypes), std::end(outlineTypes),
                       [&](const char *outline) { return type == outline; });
}

// Whether the receiver takes the entity of record r, asked by its layer and paper-space flag
// before anything else of it is built; entities that draw no outline are not asked about.
bool accepted(const Record &r, EntityContext &c)
{
    if (!drawsOutline(r.type))
        return true;
    // A record without group 8 is asked about as layer "0". As in readCommon, the last of several
    // groups wins, so the answer fits the entity that is built later.
    std::string layer = "0";
    bool paperSpace = false;
    for (const Group &g : r.groups) {
        if (g.code == 8)
            layer = c.decoder->decode(g.text);
        else if (g.code == 67)
            paperSpace = g.integer != 0;
    }
    return c.receiver->acceptEntity(layer, paperSpace);
}

// Sets the x, y or z of one of the points whose x is group code base (10, 11, ...).
bool readPoint(DRW_Coord *p, int base, const Group &g)
{
    if (g.code == base) p->x = g.real;
    else if (g.code == base + 10) p->y = g.real;
    else if (g.code == base + 20) p->z = g.real;
    else return false;
    return true;
}

// Object coordinate system of one entity, for the apply-extrusion option.
struct Ocs {
    DRW_Coord normal;
    bool active = false;
    bool mirrored = false; // seen from +z the entity's orientation is reversed

    // The normal is copied, so finishOcs may reset the entity's extrusion while this object is
    // still in use. The z axis of the OCS maps to the normal; for (0, 0, -1) its world z is
    // negative, so the system is both active and mirrored.
    Ocs(const DRW_Entity &e, bool applyExt) : normal(e.extPoint)
    {
        active = applyExt && !isWorldExtrusion(normal);
        mirrored = active && ocsToWorld(normal, {0, 0, 1}).z < 0.0;
    }
    DRW_Coord point(const DRW_Coord &p) const { return active ? ocsToWorld(normal, p) : p; }
    // The world direction angle of an OCS angle.
    double angle(double a) const
    {
        if (!active)
            return a;
        const DRW_Coord d = ocsToWorld(normal, {std::cos(a), std::sin(a), 0.0});
        return std::atan2(d.y, d.x);
    }
    // The sign of a bulge tells on which side of the segment the arc lies, and a mirrored view
    // swaps the sides.
    double bulge(double b) const { return mirrored ? -b : b; }
    // A counter-clockwise arc from a0 to a1 in the OCS, as a counter-clockwise arc in the world.
    void arc(double *a0, double *a1) const
    {
        if (!active)
            return;
        // Both angles are computed before either is stored. With the normal (0, 0, -1) an arc from
        // 30 to 60 degrees maps to 150 and 120; swapping them gives 120 to 150, still
        // counter-clockwise and still the short arc.
        const double s = angle(*a0);
        const double e = angle(*a1);
        *a0 = mirrored ? e : s;
        *a1 = mirrored ? s : e;
    }
};

// Call this after the points are mapped. World points delivered with the old extrusion would
// describe an entity that still has to be mapped, and would be turned a second time by whoever
// applies it.
void finishOcs(DRW_Entity *e, const Ocs &ocs)
{
    if (ocs.active)
        e->extPoint = DRW_Coord(0, 0, 1);
}

// Ellipse parameters run counter-clockwise about the extrusion; seen from +z a reversed extrusion
// turns them around.
void mirrorEllipseParams(double *t0, double *t1)
{
    // Each new end comes from the other old one, so both are computed before storing. The quarter
    // from 0 to pi/2 becomes 3pi/2 to 2pi, and a full turn from 0 to 2pi stays as it is.
    const double s = kTwoPi - *t1;
    const double e = kTwoPi - *t0;
    *t0 = s;
    *t1 = e;
}

// Starts from the defaults of T and walks the groups in file order. Common groups never reach
// extra, so a callback cannot see codes 5, 8, 67 or 210 to 230.
template <typename T, typename Extra>
T build(const Record &r, const TextDecoder &decoder, Extra extra)
{
    T e;
    for (const Group &g : r.groups)
        if (!readCommon(&e, g, decoder))
            extra(&e, g);
    return e;
}

DRW_Trace buildCorners(const Record &r, const TextDecoder &decoder)
{
    bool hasFourth = false;
    DRW_Trace e = build<DRW_Trace>(r, decoder, [&](DRW_Trace *t, const Group &g) {
        readPoint(&t->basePoint, 10, g) || readPoint(&t->secPoint, 11, g) || readPoint(&t->thirdPoint, 12, g)
            || (readPoint(&t->fourPoint, 13, g) && (hasFourth = true));
    });
    // A triangle is stored with three corners. Repeating the third closes it there, where the
    // default fourth point would add a corner that is not in the file.
    if (!hasFourth)
        e.fourPoint = e.thirdPoint;
    return e;
}

// An x group opens a new point and the y and z groups fill in the last one, so the result depends
// on file order; a y or z before the first x is dropped. Only the x group of a tangent marks it as
// present. Hatch spline edges use this for their control and fit points.
void readSplineGroup(DRW_Spline *s, const Group &g)
{
    switch (g.code) {
    case 70: s->flags = toInt(g); break;
    case 71: s->degree = toInt(g); break;
    case 40: s->knotslist.push_back(g.real); break;
    case 41: s->weightlist.push_back(g.real); break;
    case 10: s->controllist.emplace_back(g.real, 0.0); break;
    case 20: if (!s->controllist.empty()) s->controllist.back().y = g.real; break;
    case 30: if (!s->controllist.empty()) s->controllist.back().z = g.real; break;
    case 11: s->fitlist.emplace_back(g.real, 0.0); break;
    case 21: if (!s->fitlist.empty()) s->fitlist.back().y = g.real; break;
    case 31: if (!s->fitlist.empty()) s->fitlist.back().z = g.real; break;
    case 12: s->startTangent.x = g.real; s->hasStartTangent = true; break;
    case 22: s->startTangent.y = g.real; break;
    case 32: s->startTangent.z = g.real; break;
    case 13: s->endTangent.x = g.real; s->hasEndTangent = true; break;
    case 23: s->endTangent.y = g.real; break;
    case 33: s->endTangent.z = g.real; break;
    default: break;
    }
}

DRW_LWPolyline buildLWPolyline(const Record &r, const TextDecoder &decoder)
{
    return build<DRW_LWPolyline>(r, decoder, [&r](DRW_LWPolyline *p, const Group &g) {
        switch (g.code) {
        case 90: // the vertex count, as far as the record's groups can hold that many vertices
            // Only a hint for memory: the vertices themselves come from the code 10 groups. A
            // record of 12 groups that claims a billion vertices reserves 6, and a negative count
            // reserves none.
            p->vertlist.reserve(size_t(std::clamp<std::int64_t>(g.integer, 0, std::int64_t(r.groups.size() / 2))));
            break;
        case 70: p->flags = toInt(g); break;
        case 38: p->elevation = g.real; break;
        case 10: p->vertlist.emplace_back(); p->vertlist.back().x = g.real; break;
        // Widths and bulge follow the x of their vertex in the file, so they go to the last
        // vertex; before the first one they are dropped.
        case 20: if (!p->vertlist.empty()) p->vertlist.back().y = g.real; break;
        case 40: if (!p->vertlist.empty()) p->vertlist.back().stawidth = g.real; break;
        case 41: if (!p->vertlist.empty()) p->vertlist.back().endwidth = g.real; break;
        case 42: if (!p->vertlist.empty()) p->vertlist.back().bulge = g.real; break;
        default: break;
        }
    });
}

// The elevation goes in as the z of every vertex, because under a tilted normal it also shifts the
// world x and y. The mapped z is not kept.
void mapVertices2D(std::vector<DRW_Vertex2D> *vertices, double elevation, const Ocs &ocs)
{
    if (!ocs.active)
        return;
    for (DRW_Vertex2D &v : *vertices) {
        const DRW_Coord w = ocs.point({v.x, v.y, elevation});
        v.x = w.x;
        v.y = w.y;
        v.bulge = ocs.bulge(v.bulge);
    }
}

// Hatch boundaries are a nested structure inside one flat record, read group by group.
class HatchParser {
public:
    HatchParser(const Record &r, const TextDecoder &decoder) : m_g(r.groups), m_decoder(decoder) {}

    DRW_Hatch parse()
    {
        DRW_Hatch h;
        while (m_i < m_g.size()) {
            const Group &g = m_g[m_i++];
            if (readCommon(&h, g, m_decoder))
                continue;
            if (g.code == 2) {
                h.name = m_decoder.decode(g.text);
            } else if (g.code == 70) {
                h.solid = g.integer != 0;
            } else if (!m_loopsRead && readPoint(&h.basePoint, 10, g)) {
            } else if (g.code == 91 && !m_loopsRead) {
                // From here on code 10 no longer means the elevation point: groups after the
                // loops, such as seed points, would overwrite it. The number in group 91 is not
                // used; the loops go on as long as a 92 follows.
                m_loopsRead = true;
                while (at(92))
                    h.looplist.push_back(parseLoop());
            }
        }
        return h;
    }

private:
    // False at the end of the record, so the loops built on it stop there without a test of their
    // own.
    bool at(int code) const { return m_i < m_g.size() && m_g[m_i].code == code; }

    DRW_HatchLoop parseLoop()
    {
        DRW_HatchLoop loop;
        // Expects the cursor on a 92, which parse has checked. Bit 2 of the type selects the
        // polyline form, so type 7 is read as a polyline and type 1 as edges.
        loop.type = toInt(m_g[m_i++]);
        if (loop.type & 2)
            parsePolylineLoop(&loop.polyline);
        else
            parseEdges(&loop);
        // Source boundary objects: a count and their handles.
        if (at(97)) {
            // The handles are skipped by their code and not by the count, so a wrong count does
            // not shift the reading of the next loop.
            ++m_i;
            while (at(330))
                ++m_i;
        }
        return loop;
    }

    // Codes 72 and 93 are passed over because bulges and vertices are taken as they come. A y or
    // bulge before the first vertex ends the loop like an unknown code.
    void parsePolylineLoop(DRW_LWPolyline *p)
    {
        while (m_i < m_g.size()) {
            const Group &g = m_g[m_i];
            if (g.code == 73) p->flags = g.integer != 0 ? 1 : 0;
            else if (g.code == 72 || g.code == 93) {}
            else if (g.code == 10) { p->vertlist.emplace_back(); p->vertlist.back().x = g.real; }
            else if (g.code == 20 && !p->vertlist.empty()) p->vertlist.back().y = g.real;
            else if (g.code == 42 && !p->vertlist.empty()) p->vertlist.back().bulge = g.real;
            else break;
            ++m_i;
        }
    }

    void parseEdges(DRW_HatchLoop *loop)
    {
        if (at(93))
            ++m_i;
        // Group 72 is the edge type here, and consuming it guarantees progress even when the edge
        // has no other known group.
        while (at(72)) {
            DRW_HatchEdge edge;
            edge.type = toInt(m_g[m_i++]);
            if (edge.type == DRW_HatchEdge::Spline)
                parseSplineEdge(&edge);
            else
                parseCurveEdge(&edge);
            loop->objlist.push_back(edge);
        }
    }

    // One reader serves lines, arcs and ellipses, so group 40 lands in radious whatever it means
    // for the edge type. The next 72, 92 or 97 is not known here and ends the edge. Angles are
    // turned from degrees into radians.
    void parseCurveEdge(DRW_HatchEdge *e)
    {
        while (m_i < m_g.size()) {
            const Group &g = m_g[m_i];
            if (readPoint(&e->basePoint, 10, g) || readPoint(&e->secPoint, 11, g)) {
            } else if (g.code == 40) e->radious = g.real;
            else if (g.code == 50) e->staangle = g.real * kDegToRad;
            else if (g.code == 51) e->endangle = g.real * kDegToRad;
            else if (g.code == 73) e->isccw = g.integer != 0;
            else break;
            ++m_i;
        }
    }

    // Spline edges of recent files carry fit data after the control points, starting with its own
    // count (97), which is told from the boundary's source-object count (also 97) by what follows.
    void parseSplineEdge(DRW_HatchEdge *e)
    {
        bool fitCountSeen = false;
        while (m_i < m_g.size()) {
            const Group &g = m_g[m_i];
            switch (g.code) {
            case 94: e->spline.degree = toInt(g); break;
            // The rational and periodic marks come as separate groups in a hatch; they become the
            // bits 4 and 2 that a SPLINE entity carries in its group 70.
            case 73: if (g.integer) e->spline.flags |= 4; break;
            case 74: if (g.integer) e->spline.flags |= 2; break;
            case 95: case 96: break;
            case 40: e->spline.knotslist.push_back(g.real); break;
            // Weights are in group 42 here but in 41 for a SPLINE entity, so this group cannot go
            // through readSplineGroup.
            case 42: e->spline.weightlist.push_back(g.real); break;
            case 10: case 20: case 11: case 21: readSplineGroup(&e->spline, g); break;
            // Tangents are not kept, but they have to be consumed, since an unknown code would end
            // the edge before its remaining groups.
            case 12: case 22: case 13: case 23: break;
            case 97: {
                // In the sequence 97, 97, 330 the first 97 is followed by another and counts the
                // fit points. At the second fitCountSeen is set, so the method returns with that
                // group unread and parseLoop skips it with its handles. At the end of the record
                // the next code is -1, which matches nothing.
                const int nextCode = m_i + 1 < m_g.size() ? m_g[m_i + 1].code : -1;
                if (fitCountSeen || !(nextCode == 11 || nextCode == 12 || nextCode == 13 || nextCode == 97))
                    return;
                fitCountSeen = true;
                break;
            }
            default: return;
            }
            ++m_i;
        }
    }

    const std::vector<Group> &m_g;
    const TextDecoder &m_decoder;
    size_t m_i = 0;
    bool m_loopsRead = false;
};

void mapHatch(DRW_Hatch *h, const Ocs &ocs)
{
    if (!ocs.active)
        return;
    // The elevation of the whole hatch is the z of its base point. The boundary groups carry only
    // x and y, so at() puts this z into each point before mapping.
    const double z = h->basePoint.z;
    auto at = [&](const DRW_Coord &p) { return ocs.point({p.x, p.y, z}); };
    for (DRW_HatchLoop &loop : h->looplist) {
        mapVertices2D(&loop.polyline.vertlist, z, ocs);
        for (DRW_HatchEdge &e : loop.objlist) {
            switch (e.type) {
            case DRW_HatchEdge::Line:
                e.basePoint = at(e.basePoint);
                e.secPoint = at(e.secPoint);
                break;
            case DRW_HatchEdge::Arc:
                e.basePoint = at(e.basePoint);
                ocs.arc(&e.staangle, &e.endangle);
                break;
            case DRW_HatchEdge::Ellipse:
                e.basePoint = at(e.basePoint);
                // The axis end is a vector from the centre and not a position, so it is mapped
                // without the elevation; adding that would change its length and direction under a
                // tilted normal.
                e.secPoint = ocs.point(e.secPoint);
                if (ocs.mirrored)
                    mirrorEllipseParams(&e.staangle, &e.endangle);
                break;
            case DRW_HatchEdge::Spline:
                for (DRW_Coord &c : e.spline.controllist)
                    c = at(c);
                for (DRW_Coord &c : e.spline.fitlist)
                    c = at(c);
                break;
            default:
                break;
            }
        }
    }
    // Mapped with its own z like the boundary, so the hatch and its base point stay in the same
    // system.
    h->basePoint = ocs.point(h->basePoint);
}

void deliverDimension(const Record &r, EntityContext &c)
{
    DRW_Dimension d = build<DRW_Dimension>(r, *c.decoder, [&](DRW_Dimension *e, const Group &g) {
        if (readPoint(&e->defPoint, 10, g) || readPoint(&e->textPoint, 11, g) || readPoint(&e->def1, 13, g)
            || readPoint(&e->def2, 14, g) || readPoint(&e->circlePoint, 15, g) || readPoint(&e->arcPoint, 16, g))
            return;
        switch (g.code) {
        case 70: e->type = toInt(g); break;
        case 2: e->name = c.decoder->decode(g.text); break;
        case 1: e->text = c.decoder->decode(g.text); break;
        case 50: e->angle = g.real * kDegToRad; break;
        case 52: e->oblique = g.real * kDegToRad; break;
        default: break;
        }
    });
    // The definition points are world coordinates; the text point and the arc point are not.
    const Ocs ocs(d, c.applyExt);
    // Only these two points are mapped, and finishOcs then marks the whole dimension as world.
    d.textPoint = ocs.point(d.textPoint);
    d.arcPoint = ocs.point(d.arcPoint);
    finishOcs(&d, ocs);
    // The low three bits hold the kind and the higher ones are flags: type 33 is 32 + 1 and goes
    // to addDimAlign. Kind 7 is delivered nowhere.
    switch (d.type & 7) {
    case 0: c.receiver->addDimLinear(&d); break;
    case 1: c.receiver->addDimAlign(&d); break;
    case 2: c.receiver->addDimAngular(&d); break;
    case 3: c.receiver->addDimDiametric(&d); break;
    case 4: c.receiver->addDimRadial(&d); break;
    case 5: c.receiver->addDimAngular3P(&d); break;
    case 6: c.receiver->addDimOrdinate(&d); break;
    default: break;
    }
}

// Angles arrive in degrees and leave in radians. Both points and the rotation are mapped, since
// either point may anchor the text depending on its alignment.
void deliverText(const Record &r, EntityContext &c)
{
    DRW_Text t = build<DRW_Text>(r, *c.decoder, [&](DRW_Text *e, const Group &g) {
        if (readPoint(&e->basePoint, 10, g) || readPoint(&e->secPoint, 11, g))
            return;
        switch (g.code) {
        case 1: e->text = c.decoder->decode(g.text); break;
        case 7: e->style = c.decoder->decode(g.text); break;
        case 40: e->height = g.real; break;
        case 41: e->widthscale = g.real; break;
        case 50: e->angle = g.real * kDegToRad; break;
        case 51: e->oblique = g.real * kDegToRad; break;
        case 72: e->alignH = toInt(g); break;
        case 73: e->alignV = toInt(g); break;
        default: break;
        }
    });
    const Ocs ocs(t, c.applyExt);
    t.basePoint = ocs.point(t.basePoint);
    t.secPoint = ocs.point(t.secPoint);
    // Mapped as a direction, which keeps the baseline but does not express a mirrored normal: only
    // the angle changes here.
    t.angle = ocs.angle(t.angle);
    finishOcs(&t, ocs);
    c.receiver->addText(t);
}

// The points are passed on as read and applyExt is not consulted. Long text is split into code 3
// chunks followed by a code 1 remainder.
void deliverMText(const Record &r, EntityContext &c)
{
    std::string chunks;
    std::string last;
    DRW_MText t = build<DRW_MText>(r, *c.decoder, [&](DRW_MText *e, const Group &g) {
        if (readPoint(&e->basePoint, 10, g) || readPoint(&e->secPoint, 11, g))
            return;
        switch (g.code) {
        case 3: chunks += g.text; break;
        // Kept apart from the chunks, so the remainder ends up last wherever its group stands in
        // the record.
        case 1: last = g.text; break;
        case 7: e->style = c.decoder->decode(g.text); break;
        case 40: e->height = g.real; break;
        case 41: e->refWidth = g.real; break;
        case 44: e->interlin = g.real; break;
        case 50: e->angle = g.real * kDegToRad; break;
        case 71: e->attachment = toInt(g); break;
        default: break;
        }
    });
    // Decoded as a whole: a multi-byte character or an escape may straddle two chunks.
    t.text = c.decoder->decode(chunks + last);
    c.receiver->addMText(t);
}

// Position, rotation and, for a mirrored system, the y direction are mapped; after that the insert
// can be drawn without its extrusion.
void deliverInsert(const Record &r, EntityContext &c)
{
    DRW_Insert e = build<DRW_Insert>(r, *c.decoder, [&](DRW_Insert *i, const Group &g) {
        if (readPoint(&i->basePoint, 10, g))
            return;
        switch (g.code) {
        case 2: i->name = c.decoder->decode(g.text); break;
        case 41: i->xscale = g.real; break;
        case 42: i->yscale = g.real; break;
        case 43: i->zscale = g.real; break;
        case 50: i->angle = g.real * kDegToRad; break;
        case 70: i->colcount = toInt(g); break;
        case 71: i->rowcount = toInt(g); break;
        case 44: i->colspace = g.real; break;
        case 45: i->rowspace = g.real; break;
        default: break;
        }
    });
    const Ocs ocs(e, c.applyExt);
    e.basePoint = ocs.point(e.basePoint);
    e.angle = ocs.angle(e.angle);
    // A reflecting OCS turns the block's y axis around once the x axis is put on its world direction.
    if (ocs.mirrored) {
        // With the normal (0, 0, -1) and 30 degrees, the block point (0, 1) belongs at world (0.5,
        // 0.87). The angle becomes 150, and only with y scaled by -1 does the point land there.
        // Rows run along the same axis, so their spacing changes sign too.
        e.yscale = -e.yscale;
        e.rowspace = -e.rowspace;
    }
    finishOcs(&e, ocs);
    c.receiver->addInsert(e);
}

void deliverCurves(const Record &r, EntityContext &c)
{
    const TextDecoder &d = *c.decoder;
    if (r.type == "CIRCLE" || r.type == "ARC") {
        // Circles are read as arcs, since they share the centre and radius groups. The radius
        // needs no mapping because turning the coordinate system keeps lengths.
        DRW_Arc a = build<DRW_Arc>(r, d, [](DRW_Arc *e, const Group &g) {
            if (readPoint(&e->basePoint, 10, g)) return;
            if (g.code == 40) e->radious = g.real;
            else if (g.code == 50) e->staangle = g.real * kDegToRad;
            else if (g.code == 51) e->endangle = g.real * kDegToRad;
        });
        const Ocs ocs(a, c.applyExt);
        a.basePoint = ocs.point(a.basePoint);
        ocs.arc(&a.staangle, &a.endangle);
        finishOcs(&a, ocs);
        if (r.type == "ARC")
            c.receiver->addArc(a);
        else
            c.receiver->addCircle(static_cast<const DRW_Circle &>(a));
    } else if (r.type == "ELLIPSE") {
        DRW_Ellipse e = build<DRW_Ellipse>(r, d, [](DRW_Ellipse *el, const Group &g) {
            if (readPoint(&el->basePoint, 10, g) || readPoint(&el->secPoint, 11, g)) return;
            if (g.code == 40) el->ratio = g.real;
            else if (g.code == 41) el->staparam = g.real;
            else if (g.code == 42) el->endparam = g.real;
        });
        const Ocs ocs(e, c.applyExt);
        // Centre and major axis of an ELLIPSE entity are world coordinates already, so only the
        // direction of its parameters has to follow the extrusion. In a hatch edge the same points
        // are OCS values, which is why mapHatch maps them.
        if (ocs.mirrored)
            mirrorEllipseParams(&e.staparam, &e.endparam);
        finishOcs(&e, ocs);
        c.receiver->addEllipse(e);
    } else if (r.type == "SPLINE") {
        // The points of a spline are world coordinates, so no Ocs is applied.
        DRW_Spline s = build<DRW_Spline>(r, d, [](DRW_Spline *sp, const Group &g) { readSplineGroup(sp, g); });
        c.receiver->addSpline(&s);
    } else if (r.type == "LWPOLYLINE") {
        DRW_LWPolyline p = buildLWPolyline(r, d);
        const Ocs ocs(p, c.applyExt);
        // The elevation from group 38 serves as the z of all vertices; mapping happens before
        // finishOcs resets the extrusion.
        mapVertices2D(&p.vertlist, p.elevation, ocs);
        finishOcs(&p, ocs);
        c.receiver->addLWPolyline(p);
    } else if (r.type == "HATCH") {
        DRW_Hatch h = HatchParser(r, d).parse();
        mapHatch(&h, Ocs(h, c.applyExt));
        // mapHatch leaves the extrusion alone, so this second Ocs equals the first one.
        finishOcs(&h, Ocs(h, c.applyExt));
        c.receiver->addHatch(&h);
    }
}

}

namespace {

// The first group of an ELLIPSE, TEXT or MTEXT whose number the entity cannot be drawn with.
bool valueProblem(const Record &r, DxfReadProblem *problem)
{
    using namespace DxfValueLimits;
    const bool ellipse = r.type == "ELLIPSE";
    const bool text = r.type == "TEXT" || r.type == "MTEXT";
    if (!ellipse && !text)
        return false;
    // The first bad group in file order is reported. A missing group is no problem here, since the
    // entity then keeps its default.
    for (const Group &g : r.groups) {
        const double v = g.real;
        const char *what = nullptr;
        const char *expected = nullptr;
        // The tests are written as "not inside the range" so that a NaN fails them too. A ratio of
        // 0 passes, whereas a text height of 0 does not.
        if (ellipse && g.code == 40 && !(v >= 0.0 && v <= kMaxEllipseRatio)) {
            // QT_TRANSLATE_NOOP only marks the literal for translation under the given context and
            // leaves it untranslated, so the same context has to be used when it is shown.
            what = QT_TRANSLATE_NOOP("PartImportController", "ratio");
            expected = QT_TRANSLATE_NOOP("PartImportController", "from 0 to 1");
        } else if (ellipse && (g.code == 41 || g.code == 42) && !(std::abs(v) <= kMaxEllipseParameter)) {
            what = QT_TRANSLATE_NOOP("PartImportController", "parameter");
            expected = QT_TRANSLATE_NOOP("PartImportController", "at most 1000000 either way");
        } else if (text && g.code == 40 && !(v > 0.0 && v <= kMaxTextHeight)) {
            what = QT_TRANSLATE_NOOP("PartImportController", "height");
            expected = QT_TRANSLATE_NOOP("PartImportController", "above 0 and at most 100000");
        } else {
            continue;
        }
        problem->kind = DxfReadProblem::BadValue;
        problem->code = g.code;
        problem->magnitude = v;
        problem->text = what;
        problem->expected = expected;
        return true;
    }
    return false;
}

}

DxfReadProblem entityProblem(const Record &r)
{
    // Entities that draw no outline (viewports, images) may hold any value.
    DxfReadProblem problem;
    if (!drawsOutline(r.type))
        return problem;
    // Value problems come before coordinates out of range, and a missing radius is looked for
    // last; only the first problem found is returned. Without one the problem keeps its default
    // state.
    if (valueProblem(r, &problem))
        return problem;
    const bool curve = r.type == "CIRCLE" || r.type == "ARC";
    bool hasRadius = false;
    for (const Group &g : r.groups) {
        // x and y of points (z is dropped), and a circle's radius.
        const bool planar = (g.code >= 10 && g.code <= 18) || (g.code >= 20 && g.code <= 28);
        // Group 40 is a length only for circles and arcs. Elsewhere it can be a spline knot or a
        // text height, to which the coordinate limit does not apply.
        const bool radius = curve && g.code == 40;
        hasRadius = hasRadius || radius;
        // A coordinate exactly at the limit still passes. The sign is dropped from the reported
        // magnitude.
        if ((planar || radius) && std::abs(g.real) > NestGeometry::kMaxCoordinateMm) {
            problem.kind = DxfReadProblem::OutOfRange;
            problem.code = g.code;
            problem.magnitude = std::abs(g.real);
            return problem;
        }
    }
    if (curve && !hasRadius) {
        problem.kind = DxfReadProblem::Missing;
        problem.code = 40;
    }
    return problem;
}

// Types without a branch below are dropped silently. POLYLINE has none because its vertices are
// separate records, which deliverPolyline takes together with it.
void deliverEntity(const Record &r, EntityContext &c)
{
    if (!accepted(r, c))
        return;
    const TextDecoder &d = *c.decoder;
    const std::string &t = r.type;
    if (t == "LINE" || t == "RAY" || t == "XLINE") {
        // Lines, rays and xlines share the same two points in the file. Their points are world
        // coordinates, so no extrusion is applied.
        DRW_Line l = build<DRW_Line>(r, d, [](DRW_Line *e, const Group &g) {
            readPoint(&e->basePoint, 10, g) || readPoint(&e->secPoint, 11, g);
        });
        if (t == "LINE")
            c.receiver->addLine(l);
        else if (t == "RAY")
            c.receiver->addRay(static_cast<const DRW_Ray &>(l));
        else
            c.receiver->addXline(static_cast<const DRW_Xline &>(l));
    } else if (t == "POINT") {
        DRW_Point p = build<DRW_Point>(r, d, [](DRW_Point *e, const Group &g) { readPoint(&e->basePoint, 10, g); });
        c.receiver->addPoint(p);
    } else if (t == "CIRCLE" || t == "ARC" || t == "ELLIPSE" || t == "SPLINE" || t == "LWPOLYLINE" || t == "HATCH") {
        deliverCurves(r, c);
    } else if (t == "TRACE" || t == "SOLID") {
        DRW_Trace q = buildCorners(r, d);
        const Ocs ocs(q, c.applyExt);
        // All four corners are mapped, including a fourth that buildCorners copied from the third,
        // so a triangle stays a triangle.
        for (DRW_Coord *p : {&q.basePoint, &q.secPoint, &q.thirdPoint, &q.fourPoint})
            *p = ocs.point(*p);
        finishOcs(&q, ocs);
        if (t == "TRACE")
            c.receiver->addTrace(q);
        else
            c.receiver->addSolid(static_cast<const DRW_Solid &>(q));
    } else if (t == "3DFACE") {
        // Has the same corner groups as SOLID, but in world coordinates, so there is no mapping.
        DRW_Trace q = buildCorners(r, d);
        c.receiver->add3dFace(static_cast<const DRW_3Dface &>(q));
    } else if (t == "TEXT") {
        deliverText(r, c);
    } else if (t == "MTEXT") {
        deliverMText(r, c);
    } else if (t == "INSERT") {
        deliverInsert(r, c);
    } else if (t == "DIMENSION") {
        deliverDimension(r, c);
    } else if (t == "LEADER") {
        DRW_Leader l = build<DRW_Leader>(r, d, [](DRW_Leader *e, const Group &g) {
            if (g.code == 10) e->vertexlist.emplace_back(g.real, 0.0);
            else if (g.code == 20 && !e->vertexlist.empty()) e->vertexlist.back().y = g.real;
            else if (g.code == 30 && !e->vertexlist.empty()) e->vertexlist.back().z = g.real;
        });
        c.receiver->addLeader(&l);
    } else if (t == "VIEWPORT") {
        DRW_Viewport v = build<DRW_Viewport>(r, d, [](DRW_Viewport *e, const Group &g) {
            if (readPoint(&e->basePoint, 10, g)) return;
            if (g.code == 40) e->pswidth = g.real;
            else if (g.code == 41) e->psheight = g.real;
        });
        c.receiver->addViewport(v);
    } else if (t == "IMAGE") {
        DRW_Image i = build<DRW_Image>(r, d, [](DRW_Image *e, const Group &g) {
            if (readPoint(&e->basePoint, 10, g) || readPoint(&e->secPoint, 11, g) || readPoint(&e->vVector, 12, g))
                return;
            // For an image, codes 13 and 23 are its size and not a point, so they are not read
            // with readPoint. Group 340 is a handle and is kept undecoded.
            if (g.code == 13) e->sizeu = g.real;
            else if (g.code == 23) e->sizev = g.real;
            else if (g.code == 340) e->ref = g.text;
        });
        c.receiver->addImage(&i);
    }
}

void deliverPolyline(const Record &polyline, const std::vector<Record> &vertices, EntityContext &c)
{
    // Only the layer and paper-space flag of the POLYLINE record are asked about; those of its
    // vertices have no say.
    if (!accepted(polyline, c))
        return;
    const TextDecoder &d = *c.decoder;
    DRW_Polyline p = build<DRW_Polyline>(polyline, d, [](DRW_Polyline *e, const Group &g) {
        if (readPoint(&e->basePoint, 10, g)) return;
        if (g.code == 70) e->flags = toInt(g);
    });
    for (const Record &vr : vertices) {
        DRW_Vertex v = build<DRW_Vertex>(vr, d, [](DRW_Vertex *e, const Group &g) {
            if (readPoint(&e->basePoint, 10, g)) return;
            if (g.code == 42) e->bulge = g.real;
            else if (g.code == 70) e->flags = toInt(g);
        });
        // Face records of a polyface mesh index other vertices and are no points themselves.
        if ((v.flags & 128) && !(v.flags & 64))
            continue;
        p.vertlist.push_back(v);
    }
    // Only 2D polylines live in an object coordinate system; 3D polylines and meshes are world.
    const bool is2D = (p.flags & (8 | 16 | 64)) == 0;
    const Ocs ocs(p, c.applyExt && is2D);
    for (DRW_Vertex &v : p.vertlist) {
        v.basePoint = ocs.point({v.basePoint.x, v.basePoint.y, p.basePoint.z});
        v.bulge = ocs.bulge(v.bulge);
        // Every vertex is an entity with an extrusion of its own, which has to be reset along with
        // that of the polyline.
        finishOcs(&v, ocs);
    }
    if (ocs.active)
        p.basePoint = ocs.point(p.basePoint);
    finishOcs(&p, ocs);
    c.receiver->addPolyline(p);
}

// The name is decoded with the same kind of call as the name in deliverInsert, so that an insert
// can find its block by comparing names. No layer is asked about here.
DRW_Block makeBlock(const Record &r, const TextDecoder &decoder)
{
    return build<DRW_Block>(r, decoder, [&](DRW_Block *b, const Group &g) {
        if (readPoint(&b->basePoint, 10, g)) return;
        if (g.code == 2) b->name = decoder.decode(g.text);
        else if (g.code == 70) b->flags = toInt(g);
    });
}

// The caller passes the table's type apart from the record, and an unknown type is dropped. Groups
// 2 and 70 mean name and flags in each of these tables, so fill handles them once.
void deliverTableEntry(const std::string &type, const Record &r, EntityContext &c)
{
    auto fill = [&](DRW_TableEntry *e, const Group &g) {
        if (g.code == 2) e->name = c.decoder->decode(g.text);
        else if (g.code == 70) e->flags = toInt(g);
    };
    if (type == "STYLE") {
        DRW_Textstyle s;
        for (const Group &g : r.groups) {
            fill(&s, g);
            if (g.code == 3) s.font = c.decoder->decode(g.text);
            else if (g.code == 40) s.height = g.real;
        }
        c.receiver->addTextStyle(s);
        return;
    }
    // The argument serves as an empty record whose type selects what is built; it is filled and
    // returned by value.
    auto entry = [&](auto record) {
        for (const Group &g : r.groups)
            fill(&record, g);
        return record;
    };
    if (type == "LTYPE") c.receiver->addLType(entry(DRW_LType{}));
    else if (type == "LAYER") {
        DRW_Layer layer = entry(DRW_Layer{});
        // A second pass, because entry reads only the name and flags. The sign of the colour
        // number is kept: a negative one marks a layer that is switched off.
        for (const Group &g : r.groups) {
            if (g.code == 62)
                layer.color = toInt(g);
        }
        c.receiver->addLayer(layer);
    }
    else if (type == "DIMSTYLE") c.receiver->addDimStyle(entry(DRW_Dimstyle{}));
    else if (type == "VPORT") c.receiver->addVport(entry(DRW_Vport{}));
    else if (type == "APPID") c.receiver->addAppId(entry(DRW_AppId{}));
}

}

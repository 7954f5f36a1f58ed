// The records the DXF reader hands to its receiver, and the receiver interface itself.
//
// Every record holds plain values: coordinates in drawing units, angles in radians, text in UTF-8.
// Lists are never larger than what the file actually contained; counts stated in the file are kept
// only as information and never trusted for sizing.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

struct DRW_Coord {
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
    DRW_Coord() = default;
    DRW_Coord(double ax, double ay, double az = 0.0) : x(ax), y(ay), z(az) {}
    bool operator==(const DRW_Coord &) const = default;
};

// One header variable: the value of its first group (a coordinate for point variables).
struct DRW_Variant {
    enum Type { String, Integer, Double, Coord };
    Type type = String;
    int code = 0;
    std::string text;
    std::int64_t integer = 0;
    double real = 0.0;
    DRW_Coord coord;
    bool operator==(const DRW_Variant &) const = default;
};

struct DRW_Header {
    std::map<std::string, DRW_Variant> vars; // keyed by the variable name with its '$'
    bool operator==(const DRW_Header &) const = default;

    // Each getter returns false (and leaves out untouched) when the variable is missing or of
    // another kind; integers and doubles convert into each other.
    bool getInteger(const std::string &name, std::int64_t *out) const;
    bool getDouble(const std::string &name, double *out) const;
    bool getCoord(const std::string &name, DRW_Coord *out) const;
    bool getString(const std::string &name, std::string *out) const;
};

// Table entries: only what a reader of geometry may want.
struct DRW_TableEntry {
    std::string name;
    int flags = 0;
    bool operator==(const DRW_TableEntry &) const = default;
};
struct DRW_LType : DRW_TableEntry {};
struct DRW_Layer : DRW_TableEntry {
    int color = 7; // group 62; negative while the layer is switched off
    bool operator==(const DRW_Layer &) const = default;
};
struct DRW_Dimstyle : DRW_TableEntry {};
struct DRW_Vport : DRW_TableEntry {};
struct DRW_AppId : DRW_TableEntry {};
struct DRW_Textstyle : DRW_TableEntry {
    std::string font;  // group 3, the primary font file
    double height = 0.0;
    bool operator==(const DRW_Textstyle &) const = default;
};

struct DRW_Entity {
    std::string layer;
    std::string handle;
    bool paperSpace = false;
    DRW_Coord extPoint{0.0, 0.0, 1.0}; // extrusion direction (210/220/230)
    bool operator==(const DRW_Entity &) const = default;
};

struct DRW_Block : DRW_Entity {
    std::string name;
    DRW_Coord basePoint;
    int flags = 0;
    bool operator==(const DRW_Block &) const = default;
};

struct DRW_Point : DRW_Entity {
    DRW_Coord basePoint;
    bool operator==(const DRW_Point &) const = default;
};

// LINE, RAY and XLINE: start point and end point (or direction for RAY and XLINE).
struct DRW_Line : DRW_Entity {
    DRW_Coord basePoint;
    DRW_Coord secPoint;
    bool operator==(const DRW_Line &) const = default;
};
struct DRW_Ray : DRW_Line {};
struct DRW_Xline : DRW_Line {};

struct DRW_Circle : DRW_Entity {
    DRW_Coord basePoint; // centre
    double radious = 0.0;
    bool operator==(const DRW_Circle &) const = default;
};

// An arc runs counter-clockwise (seen from +z after extrusions are applied) from staangle to endangle.
struct DRW_Arc : DRW_Circle {
    double staangle = 0.0;
    double endangle = 0.0;
    bool operator==(const DRW_Arc &) const = default;
};

// Centre and major-axis end point (relative to the centre) are world coordinates in DXF.
struct DRW_Ellipse : DRW_Entity {
    DRW_Coord basePoint;
    DRW_Coord secPoint;
    double ratio = 1.0;
    double staparam = 0.0;
    double endparam = 6.283185307179586;
    bool operator==(const DRW_Ellipse &) const = default;
};

struct DRW_Vertex2D {
    double x = 0.0;
    double y = 0.0;
    double stawidth = 0.0;
    double endwidth = 0.0;
    double bulge = 0.0;
    bool operator==(const DRW_Vertex2D &) const = default;
};

struct DRW_LWPolyline : DRW_Entity {
    int flags = 0; // bit 1: closed
    double elevation = 0.0;
    std::vector<DRW_Vertex2D> vertlist;
    bool operator==(const DRW_LWPolyline &) const = default;
};

struct DRW_Vertex : DRW_Entity {
    DRW_Coord basePoint;
    double bulge = 0.0;
    int flags = 0;
    bool operator==(const DRW_Vertex &) const = default;
};

struct DRW_Polyline : DRW_Entity {
    int flags = 0; // bit 1: closed, 8: 3D polyline, 16: mesh, 64: polyface mesh
    DRW_Coord basePoint; // its z is the elevation of a 2D polyline
    std::vector<DRW_Vertex> vertlist;
    bool operator==(const DRW_Polyline &) const = default;
};

struct DRW_Spline : DRW_Entity {
    int flags = 0;   // 1 closed, 2 periodic, 4 rational
    int degree = 3;
    std::vector<double> knotslist;
    std::vector<double> weightlist; // empty when the file gives no weights
    std::vector<DRW_Coord> controllist;
    std::vector<DRW_Coord> fitlist;
    // Start and end tangents of a spline given by fit points (12/22/32 and 13/23/33), when written.
    DRW_Coord startTangent;
    DRW_Coord endTangent;
    bool hasStartTangent = false;
    bool hasEndTangent = false;
    bool operator==(const DRW_Spline &) const = default;
};

struct DRW_Insert : DRW_Entity {
    std::string name;
    DRW_Coord basePoint;
    double xscale = 1.0;
    double yscale = 1.0;
    double zscale = 1.0;
    double angle = 0.0;
    int colcount = 1;
    int rowcount = 1;
    double colspace = 0.0;
    double rowspace = 0.0;
    bool operator==(const DRW_Insert &) const = default;
};

// TRACE, SOLID and 3DFACE: four corners in the file's order (the fourth may repeat the third).
struct DRW_Trace : DRW_Entity {
    DRW_Coord basePoint;
    DRW_Coord secPoint;
    DRW_Coord thirdPoint;
    DRW_Coord fourPoint;
    bool operator==(const DRW_Trace &) const = default;
};
struct DRW_Solid : DRW_Trace {};
struct DRW_3Dface : DRW_Trace {};

struct DRW_Text : DRW_Entity {
    DRW_Coord basePoint;
    DRW_Coord secPoint;
    double height = 0.0;
    std::string text;
    double angle = 0.0;
    double widthscale = 1.0;
    double oblique = 0.0;
    std::string style = "STANDARD";
    int alignH = 0;
    int alignV = 0;
    bool operator==(const DRW_Text &) const = default;
};

// The text of an MTEXT is the concatenation of its group 3 chunks followed by group 1.
struct DRW_MText : DRW_Text {
    double interlin = 1.0;
    double refWidth = 0.0;
    int attachment = 1;
    bool operator==(const DRW_MText &) const = default;
};

// All dimension kinds share one record; the points are named by their group codes.
struct DRW_Dimension : DRW_Entity {
    int type = 0;        // group 70
    std::string name;    // block holding the dimension's picture
    std::string text;
    DRW_Coord defPoint;  // 10
    DRW_Coord textPoint; // 11
    DRW_Coord def1;      // 13
    DRW_Coord def2;      // 14
    DRW_Coord circlePoint; // 15
    DRW_Coord arcPoint;  // 16
    double angle = 0.0;  // 50, the rotation of a linear dimension
    double oblique = 0.0; // 52
    bool operator==(const DRW_Dimension &) const = default;
};
using DRW_DimAligned = DRW_Dimension;
using DRW_DimLinear = DRW_Dimension;
using DRW_DimRadial = DRW_Dimension;
using DRW_DimDiametric = DRW_Dimension;
using DRW_DimAngular = DRW_Dimension;
using DRW_DimAngular3p = DRW_Dimension;
using DRW_DimOrdinate = DRW_Dimension;

struct DRW_Leader : DRW_Entity {
    std::vector<DRW_Coord> vertexlist;
    bool operator==(const DRW_Leader &) const = default;
};

// One edge of a hatch boundary made of edges. Angles in radians; for an ellipse edge the
// angles are the ellipse's parameters.
struct DRW_HatchEdge {
    enum Type { Line = 1, Arc = 2, Ellipse = 3, Spline = 4 };
    int type = Line;
    DRW_Coord basePoint; // line start, arc or ellipse centre
    DRW_Coord secPoint;  // line end, ellipse major-axis end point relative to the centre
    double radious = 0.0; // arc radius, or the ellipse's minor-to-major ratio
    double staangle = 0.0;
    double endangle = 0.0;
    bool isccw = true;
    DRW_Spline spline; // spline edges only
    bool operator==(const DRW_HatchEdge &) const = default;
};

struct DRW_HatchLoop {
    int type = 0; // bit 2: polyline loop
    std::vector<DRW_HatchEdge> objlist;  // edges of an edge loop
    DRW_LWPolyline polyline;             // vertices, bulges and closed flag of a polyline loop
    bool operator==(const DRW_HatchLoop &) const = default;
};

struct DRW_Hatch : DRW_Entity {
    std::string name;
    bool solid = false;
    DRW_Coord basePoint; // its z is the elevation
    std::vector<DRW_HatchLoop> looplist;
    bool operator==(const DRW_Hatch &) const = default;
};

struct DRW_Viewport : DRW_Entity {
    DRW_Coord basePoint;
    double pswidth = 0.0;
    double psheight = 0.0;
    bool operator==(const DRW_Viewport &) const = default;
};

struct DRW_Image : DRW_Entity {
    DRW_Coord basePoint;
    DRW_Coord secPoint;
    DRW_Coord vVector;
    double sizeu = 0.0;
    double sizev = 0.0;
    std::string ref;
    bool operator==(const DRW_Image &) const = default;
};
struct DRW_ImageDef {
    std::string handle;
    std::string name;
};
struct DRW_PlotSettings {
    std::string name;
};

// The receiver of a read. The reader calls one operation per header, table entry, block boundary
// and entity, in file order, on the thread that called the read. Records are valid only for the
// call. The defaults do nothing so that a receiver overrides what it uses.
class DRW_Interface {
public:
    virtual ~DRW_Interface() = default;

    // Asked before each entity that can draw an outline is built (a POLYLINE once, with its
    // vertices): false skips it. `layer` is its layer name as written (group 8, "0" when the
    // entity names none), `paperSpace` its group 67.
    virtual bool acceptEntity(const std::string & /*layer*/, bool /*paperSpace*/) { return true; }

    virtual void addHeader(const DRW_Header &) {}
    virtual void addLType(const DRW_LType &) {}
    virtual void addLayer(const DRW_Layer &) {}
    virtual void addDimStyle(const DRW_Dimstyle &) {}
    virtual void addVport(const DRW_Vport &) {}
    virtual void addTextStyle(const DRW_Textstyle &) {}
    virtual void addAppId(const DRW_AppId &) {}
    virtual void addBlock(const DRW_Block &) {}
    virtual void setBlock(int /*handle*/) {}
    virtual void endBlock() {}
    virtual void addPoint(const DRW_Point &) {}
    virtual void addLine(const DRW_Line &) {}
    virtual void addRay(const DRW_Ray &) {}
    virtual void addXline(const DRW_Xline &) {}
    virtual void addArc(const DRW_Arc &) {}
    virtual void addCircle(const DRW_Circle &) {}
    virtual void addEllipse(const DRW_Ellipse &) {}
    virtual void addLWPolyline(const DRW_LWPolyline &) {}
    virtual void addPolyline(const DRW_Polyline &) {}
    virtual void addSpline(const DRW_Spline *) {}
    virtual void addKnot(const DRW_Entity &) {}
    virtual void addInsert(const DRW_Insert &) {}
    virtual void addTrace(const DRW_Trace &) {}
    virtual void add3dFace(const DRW_3Dface &) {}
    virtual void addSolid(const DRW_Solid &) {}
    virtual void addMText(const DRW_MText &) {}
    virtual void addText(const DRW_Text &) {}
    virtual void addDimAlign(const DRW_DimAligned *) {}
    virtual void addDimLinear(const DRW_DimLinear *) {}
    virtual void addDimRadial(const DRW_DimRadial *) {}
    virtual void addDimDiametric(const DRW_DimDiametric *) {}
    virtual void addDimAngular(const DRW_DimAngular *) {}
    virtual void addDimAngular3P(const DRW_DimAngular3p *) {}
    virtual void addDimOrdinate(const DRW_DimOrdinate *) {}
    virtual void addLeader(const DRW_Leader *) {}
    virtual void addHatch(const DRW_Hatch *) {}
    virtual void addViewport(const DRW_Viewport &) {}
    virtual void addImage(const DRW_Image *) {}
    virtual void linkImage(const DRW_ImageDef *) {}
    virtual void addComment(const char * /*comment*/) {}
    virtual void addPlotSettings(const DRW_PlotSettings *) {}

    virtual void writeHeader(DRW_Header &) {}
    virtual void writeBlocks() {}
    virtual void writeBlockRecords() {}
    virtual void writeEntities() {}
    virtual void writeLTypes() {}
    virtual void writeLayers() {}
    virtual void writeTextstyles() {}
    virtual void writeVports() {}
    virtual void writeDimstyles() {}
    virtual void writeObjects() {}
    virtual void writeAppId() {}
};

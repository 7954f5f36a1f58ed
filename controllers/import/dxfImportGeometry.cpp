// Curve geometry of the DXF import: arcs, bulges, ellipses and B-splines turned into painter paths.
#include "dxfImportGeometry.h"

#include <QTransform>
#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace DxfGeometry {

namespace {

constexpr double kPi = std::numbers::pi;

int clampedCount(double value, int low, int high)
{
    if (!(value > low)) // NaN included
        return low;
    return value >= high ? high : static_cast<int>(value);
}

bool validDegree(int degree, size_t ctrlCount, size_t knotCount)
{
    return degree >= 1 && static_cast<size_t>(degree) < ctrlCount && knotCount >= ctrlCount + degree + 1;
}

// The span s in [p, n-1] with u[s] <= t < u[s+1]; the last span for t at or past u[n]. Terminates
// and stays in range for any knot values, ordered or not.
int findSpan(double t, int p, int n, const std::vector<double> &u)
{
    if (t >= u[n])
        return n - 1;
    if (t <= u[p])
        return p;
    int lo = p;
    int hi = n - 1;
    while (lo < hi) {
        const int mid = (lo + hi + 1) / 2;
        if (t < u[mid])
            hi = mid - 1;
        else
            lo = mid;
    }
    return lo;
}

// The p + 1 non-zero basis functions at t on span s (triangular recursion). Divisions by a zero
// knot interval count as zero.
void basisFunctions(double t, int s, int p, const std::vector<double> &u, std::vector<double> &N)
{
    thread_local std::vector<double> left, right;
    N.assign(p + 1, 0.0);
    left.assign(p + 1, 0.0);
    right.assign(p + 1, 0.0);
    N[0] = 1.0;
    for (int j = 1; j <= p; ++j) {
        left[j] = t - u[s + 1 - j];
        right[j] = u[s + j] - t;
        double saved = 0.0;
        for (int r = 0; r < j; ++r) {
            const double denom = right[r + 1] + left[j - r];
            const double temp = std::fabs(denom) < 1e-300 ? 0.0 : N[r] / denom;
            N[r] = saved + right[r + 1] * temp;
            saved = left[j - r] * temp;
        }
        N[j] = saved;
    }
}

void lineToAll(QPainterPath &path, const std::vector<QPointF> &points, bool joinFirst)
{
    for (size_t i = 0; i < points.size(); ++i) {
        if (i == 0 && !joinFirst)
            path.moveTo(points[i]);
        else
            path.lineTo(points[i]);
    }
}

// Bézier form: each cubic span is one segment from the curve's ends and end tangents.
void appendCubicSpans(QPainterPath &path, const DRW_Spline &s)
{
    const auto &P = s.controllist;
    const auto &u = s.knotslist;
    const size_t n = P.size();
    for (size_t k = 4; k <= n; ++k) {
        const double ua = u[k - 1];
        const double ub = u[k];
        const double d = ub - ua;
        if (std::fabs(d) < 1e-10)
            continue;
        const QPointF S = bSplinePoint(ua, 3, P, u, {});
        const QPointF D0 = bSplineDerivative(ua, 3, P, u);
        const QPointF E = bSplinePoint(ub, 3, P, u, {});
        // The end tangent is taken just inside the span.
        const QPointF D1 = bSplineDerivative(ub - d * 1e-10, 3, P, u);
        path.cubicTo(S + D0 * (d / 3.0), E - D1 * (d / 3.0), E);
    }
}

void appendSampledSpans(QPainterPath &path, const DRW_Spline &s)
{
    const auto &P = s.controllist;
    const auto &u = s.knotslist;
    const int n = static_cast<int>(P.size());
    const int p = s.degree;
    for (int i = p; i <= n - 1; ++i) {
        const double ua = u[i];
        const double d = u[i + 1] - ua;
        if (std::fabs(d) < 1e-10)
            continue;
        const int lo = std::max(0, i - p);
        const int hi = std::min(i + 1, n - 1);
        double length = 0.0;
        for (int j = lo; j < hi; ++j)
            length += std::hypot(P[j + 1].x - P[j].x, P[j + 1].y - P[j].y);
        const int steps = lo < hi ? clampedCount(std::floor(2.0 * length), 5, 100) : 5;
        for (int j = 0; j <= steps; ++j)
            path.lineTo(bSplinePoint(ua + j * d / steps, p, P, u, s.weightlist));
    }
}

// Solves the tridiagonal system a[i] x[i-1] + b[i] x[i] + c[i] x[i+1] = r[i] (a[0] and c[n-1]
// unused) by elimination; the systems here are diagonally dominant.
template<typename T>
std::vector<T> solveTridiagonal(const std::vector<double> &a, std::vector<double> b, const std::vector<double> &c,
                                std::vector<T> r)
{
    const size_t n = b.size();
    for (size_t i = 1; i < n; ++i) {
        const double m = a[i] / b[i - 1];
        b[i] -= m * c[i - 1];
        r[i] = r[i] - r[i - 1] * m;
    }
    std::vector<T> x(n);
    x[n - 1] = r[n - 1] / b[n - 1];
    for (size_t i = n - 1; i-- > 0;)
        x[i] = (r[i] - x[i + 1] * c[i]) / b[i];
    return x;
}

// The same for a cyclic system, where a[0] couples row 0 to x[n-1] and c[n-1] row n-1 to x[0]
// (n of at least 3), by the Sherman-Morrison correction of one tridiagonal solve.
std::vector<QPointF> solveCyclic(const std::vector<double> &a, const std::vector<double> &b,
                                 const std::vector<double> &c, const std::vector<QPointF> &r)
{
    const size_t n = b.size();
    const double gamma = -b[0];
    std::vector<double> bb = b;
    bb[0] -= gamma;
    bb[n - 1] -= c[n - 1] * a[0] / gamma;
    std::vector<QPointF> x = solveTridiagonal(a, bb, c, r);
    std::vector<double> u(n, 0.0);
    u[0] = gamma;
    u[n - 1] = c[n - 1];
    const std::vector<double> z = solveTridiagonal(a, bb, c, u);
    const QPointF factor = (x[0] + x[n - 1] * (a[0] / gamma)) / (1.0 + z[0] + z[n - 1] * a[0] / gamma);
    for (size_t i = 0; i < n; ++i)
        x[i] -= factor * z[i];
    return x;
}

QPointF unitTangent(const DRW_Coord &t, bool given)
{
    const double length = std::hypot(t.x, t.y);
    if (!given || !(length > 1e-12) || !std::isfinite(length))
        return {};
    return QPointF(t.x / length, t.y / length);
}

// A spline given only by fit points: the C2 cubic through them, parameterised by chord length,
// closed when the spline is closed; open ends follow the file's tangents where given and are
// free (no curvature) otherwise. Each interval becomes one cubic segment.
QPainterPath fitPointOutline(const DRW_Spline &s)
{
    QPainterPath path;
    std::vector<QPointF> q;
    for (const DRW_Coord &c : s.fitlist) {
        const QPointF p(c.x, c.y);
        if (!std::isfinite(p.x()) || !std::isfinite(p.y()))
            continue;
        if (q.empty() || std::hypot(p.x() - q.back().x(), p.y() - q.back().y()) > 1e-9)
            q.push_back(p);
    }
    bool closed = (s.flags & 1) != 0;
    if (closed && q.size() > 1 && std::hypot(q.front().x() - q.back().x(), q.front().y() - q.back().y()) <= 1e-9)
        q.pop_back();
    if (q.size() < 2)
        return path;
    if (q.size() < 3)
        closed = false;
    const size_t n = q.size();
    const size_t intervals = closed ? n : n - 1;
    std::vector<double> h(intervals);
    for (size_t i = 0; i < intervals; ++i) {
        const QPointF d = q[(i + 1) % n] - q[i];
        h[i] = std::hypot(d.x(), d.y());
    }
    // Rows for the derivatives D: h[i] D[i-1] + 2 (h[i-1] + h[i]) D[i] + h[i-1] D[i+1]
    //   = 3 (h[i] (q[i] - q[i-1]) / h[i-1] + h[i-1] (q[i+1] - q[i]) / h[i]).
    std::vector<double> a(n, 0.0), b(n, 1.0), c(n, 0.0);
    std::vector<QPointF> r(n);
    auto interior = [&](size_t i, size_t before, size_t after, double hb, double ha) {
        a[i] = ha;
        b[i] = 2.0 * (hb + ha);
        c[i] = hb;
        r[i] = 3.0 * (ha * (q[i] - q[before]) / hb + hb * (q[after] - q[i]) / ha);
    };
    std::vector<QPointF> D;
    if (closed) {
        for (size_t i = 0; i < n; ++i)
            interior(i, (i + n - 1) % n, (i + 1) % n, h[(i + n - 1) % n], h[i]);
        D = solveCyclic(a, b, c, r);
    } else {
        for (size_t i = 1; i + 1 < n; ++i)
            interior(i, i - 1, i + 1, h[i - 1], h[i]);
        const QPointF t0 = unitTangent(s.startTangent, s.hasStartTangent);
        const QPointF t1 = unitTangent(s.endTangent, s.hasEndTangent);
        if (!t0.isNull()) {
            b[0] = 1.0;
            r[0] = t0;
        } else {
            b[0] = 2.0;
            c[0] = 1.0;
            r[0] = 3.0 * (q[1] - q[0]) / h[0];
        }
        if (!t1.isNull()) {
            b[n - 1] = 1.0;
            r[n - 1] = t1;
        } else {
            a[n - 1] = 1.0;
            b[n - 1] = 2.0;
            r[n - 1] = 3.0 * (q[n - 1] - q[n - 2]) / h[n - 2];
        }
        D = solveTridiagonal(a, b, c, r);
    }
    path.moveTo(q[0]);
    for (size_t i = 0; i < intervals; ++i) {
        const size_t j = (i + 1) % n;
        path.cubicTo(q[i] + D[i] * (h[i] / 3.0), q[j] - D[j] * (h[i] / 3.0), q[j]);
    }
    return path;
}

}

void appendArcAsCubics(QPainterPath &path, double cx, double cy, double r, double a0, double a1)
{
    const double sweep = a1 - a0;
    if (!(std::fabs(sweep) >= 1e-12) || !std::isfinite(sweep))
        return;
    // Sweeps of many turns come only from damaged files; they are not drawn.
    const double quarters = std::ceil(std::fabs(sweep) / (kPi / 2) - 1e-12);
    if (quarters > 4096)
        return;
    const int n = std::max(1, static_cast<int>(quarters));
    const double step = sweep / n;
    const double k = 4.0 / 3.0 * std::tan(step / 4.0) * r;
    for (int i = 0; i < n; ++i) {
        const double th = a0 + i * step;
        const double th1 = th + step;
        const QPointF p0(cx + r * std::cos(th), cy + r * std::sin(th));
        const QPointF p3(cx + r * std::cos(th1), cy + r * std::sin(th1));
        const QPointF c1 = p0 + k * QPointF(-std::sin(th), std::cos(th));
        const QPointF c2 = p3 - k * QPointF(-std::sin(th1), std::cos(th1));
        path.cubicTo(c1, c2, p3);
    }
}

BulgeArc bulgeArc(double x1, double y1, double x2, double y2, double b, double straightBelow, double reach)
{
    BulgeArc arc;
    const double phi = std::atan2(y2 - y1, x2 - x1);
    const double h = std::hypot(x2 - x1, y2 - y1) / 2.0;
    const double s = h * std::fabs(b);
    if (!(s > straightBelow) && std::isfinite(s))
        return arc;
    const double r = (h * h + s * s) / (2.0 * s);
    const double alpha = (kPi - 4.0 * std::atan(std::fabs(b))) / 2.0;
    const double dir = b > 0 ? phi + alpha : phi - alpha;
    arc.cx = x1 + r * std::cos(dir);
    arc.cy = y1 + r * std::sin(dir);
    arc.r = r;
    // Written so that a value that is not a number fails the test too.
    if (!(std::max(std::fabs(arc.cx), std::fabs(arc.cy)) + r <= reach)) {
        arc.kind = BulgeArc::Unbounded;
        return arc;
    }
    arc.kind = BulgeArc::Arc;
    arc.start = std::atan2(y1 - arc.cy, x1 - arc.cx);
    arc.end = std::atan2(y2 - arc.cy, x2 - arc.cx);
    if (b > 0 && arc.start > arc.end)
        arc.end += 2 * kPi;
    if (b < 0 && arc.start < arc.end)
        arc.start += 2 * kPi;
    return arc;
}

void appendBulgeSegment(QPainterPath &path, const BulgeArc &arc, double x2, double y2)
{
    const int before = path.elementCount();
    if (arc.kind == BulgeArc::Arc)
        appendArcAsCubics(path, arc.cx, arc.cy, arc.r, arc.start, arc.end);
    // The arc's end is worked out through its centre, which lies far off for a flat arc: the
    // vertex itself is where the next segment starts.
    if (path.elementCount() == before)
        path.lineTo(x2, y2);
    else
        path.setElementPositionAt(path.elementCount() - 1, x2, y2);
}

void appendBulgeArc(QPainterPath &path, double x1, double y1, double x2, double y2, double b)
{
    appendBulgeSegment(path, bulgeArc(x1, y1, x2, y2, b, 0.0, std::numeric_limits<double>::infinity()), x2, y2);
}

std::vector<QPointF> sampledEllipseArc(QPointF c, QPointF a, double k, double t0, double t1)
{
    const double rho = std::atan2(a.y(), a.x());
    const double R = std::hypot(a.x(), a.y());
    if (t0 > t1)
        t1 += 2 * kPi;
    const double sweep = t1 - t0;
    const int n = clampedCount(std::floor(2.0 * R * sweep), 8, 120);
    std::vector<QPointF> points;
    points.reserve(n);
    const double cr = std::cos(rho), sr = std::sin(rho);
    for (int i = 0; i < n; ++i) {
        const double t = t0 + i * sweep / (n - 1);
        const double ex = R * std::cos(t), ey = k * R * std::sin(t);
        points.emplace_back(c.x() + cr * ex - sr * ey, c.y() + sr * ex + cr * ey);
    }
    return points;
}

QPainterPath ellipseOutline(const DRW_Ellipse &e)
{
    QPainterPath path;
    const QPointF c(e.basePoint.x, e.basePoint.y);
    const QPointF a(e.secPoint.x, e.secPoint.y);
    double t0 = e.staparam, t1 = e.endparam;
    // Parameters far outside one turn name the same points as their remainder, as arc angles do;
    // kept as written, their turns would wind the outline round many times.
    if (std::fabs(t0) > 4 * kPi || std::fabs(t1) > 4 * kPi) {
        t0 = std::fmod(t0, 2 * kPi);
        t1 = std::fmod(t1, 2 * kPi);
    }
    if (std::fabs(t0) < 1e-10 && std::fabs(t1 - 2 * kPi) < 1e-10) {
        const double R = std::hypot(a.x(), a.y());
        QPainterPath full;
        full.addEllipse(QRectF(-R, -e.ratio * R, 2 * R, 2 * e.ratio * R));
        QTransform t;
        t.translate(c.x(), c.y());
        t.rotate(std::atan2(a.y(), a.x()) * 180.0 / kPi);
        return t.map(full);
    }
    lineToAll(path, sampledEllipseArc(c, a, e.ratio, t0, t1), false);
    return path;
}

std::vector<QPointF> sampledCircleArc(QPointF c, double r, double a0, double sweep)
{
    const int n = clampedCount(std::floor(2.0 * std::fabs(r * sweep)), 8, 120);
    std::vector<QPointF> points;
    points.reserve(n);
    for (int i = 0; i < n; ++i) {
        const double t = a0 + i * sweep / (n - 1);
        points.emplace_back(c.x() + r * std::cos(t), c.y() + r * std::sin(t));
    }
    return points;
}

QPainterPath splineOutline(const DRW_Spline &s)
{
    QPainterPath path;
    if (s.controllist.empty() && s.fitlist.size() >= 2)
        return fitPointOutline(s);
    if (s.controllist.empty() || s.knotslist.empty())
        return path;
    const DRW_Coord &first = s.controllist.front();
    const size_t n = s.controllist.size();
    if (s.degree >= 1 && static_cast<size_t>(s.degree) >= n) {
        path.moveTo(first.x, first.y);
        return path; // no span: the first point only
    }
    if (!validDegree(s.degree, n, s.knotslist.size())) {
        // Too few knots (or no usable degree) to evaluate anything: keep the control polygon.
        path.moveTo(first.x, first.y);
        for (size_t i = 1; i < n; ++i)
            path.lineTo(s.controllist[i].x, s.controllist[i].y);
        return path;
    }
    // The curve starts at its first knot span, C(u[p]): the first control point for a clamped
    // knot vector, somewhere else for a periodic or otherwise unclamped one.
    path.moveTo(bSplinePoint(s.knotslist[s.degree], s.degree, s.controllist, s.knotslist, s.weightlist));
    const bool bezierForm = s.degree == 3 && s.weightlist.empty() && n > 3 && s.knotslist.size() > n + 3;
    if (bezierForm)
        appendCubicSpans(path, s);
    else
        appendSampledSpans(path, s);
    return path;
}

QPointF bSplinePoint(double t, int degree, const std::vector<DRW_Coord> &ctrl, const std::vector<double> &knots,
                     const std::vector<double> &weights)
{
    if (ctrl.empty())
        return {};
    const int n = static_cast<int>(ctrl.size());
    if (!validDegree(degree, ctrl.size(), knots.size()))
        return QPointF(ctrl.front().x, ctrl.front().y);
    const int s = findSpan(t, degree, n, knots);
    thread_local std::vector<double> N;
    basisFunctions(t, s, degree, knots, N);
    double x = 0.0, y = 0.0, sum = 0.0;
    for (int j = 0; j <= degree; ++j) {
        const int idx = s - degree + j;
        const double w = static_cast<size_t>(idx) < weights.size() ? weights[idx] : 1.0;
        const double nw = N[j] * w;
        x += nw * ctrl[idx].x;
        y += nw * ctrl[idx].y;
        sum += nw;
    }
    if (!weights.empty() && std::fabs(sum) > 1e-10)
        return QPointF(x / sum, y / sum);
    return QPointF(x, y);
}

QPointF bSplineDerivative(double t, int degree, const std::vector<DRW_Coord> &ctrl, const std::vector<double> &knots)
{
    const int n = static_cast<int>(ctrl.size());
    if (!validDegree(degree, ctrl.size(), knots.size()) || n < 2)
        return {};
    // The derivative is a spline of one degree less over the inner knots, with control points
    // degree * (P[i+1] - P[i]) / (u[i+degree+1] - u[i+1]); only the `degree` of them that act on
    // t's span are formed, so that a call costs the same for any number of control points.
    const int s = findSpan(t, degree, n, knots);
    thread_local std::vector<double> N;
    basisFunctions(t, s, degree - 1, knots, N);
    double x = 0.0, y = 0.0;
    for (int j = 0; j < degree; ++j) {
        const int i = s - degree + j;
        const double d = knots[i + degree + 1] - knots[i + 1];
        if (std::fabs(d) < 1e-12)
            continue;
        x += N[j] * (degree * (ctrl[i + 1].x - ctrl[i].x) / d);
        y += N[j] * (degree * (ctrl[i + 1].y - ctrl[i].y) / d);
    }
    return QPointF(x, y);
}

QPointF cubicBSplinePoint(double t, const std::vector<DRW_Coord> &ctrl, const std::vector<double> &knots,
                          const std::vector<double> &weights, bool rational)
{
    return bSplinePoint(t, 3, ctrl, knots, rational ? weights : std::vector<double>{});
}

QPointF cubicBSplineDerivative(double t, const std::vector<DRW_Coord> &ctrl, const std::vector<double> &knots)
{
    return bSplineDerivative(t, 3, ctrl, knots);
}

}

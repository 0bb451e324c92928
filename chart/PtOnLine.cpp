#include "chart/PtOnLine.h"

#include <cmath>
#include <cstdlib>

#include "rtl/SysUtils.h"

double PointDistance(TPoint A, TPoint B) {
    const double dx = static_cast<double>(A.X) - B.X;
    const double dy = static_cast<double>(A.Y) - B.Y;
    return std::sqrt(dx * dx + dy * dy);
}

double SegmentDistance(TPoint A, TPoint B, TPoint P) {
    const double a = PointDistance(A, B);
    const double b = PointDistance(B, P);
    const double c = PointDistance(P, A);
    // An obtuse angle at B or A: that end is the nearest point of the segment.
    if (std::sqrt(b * b + a * a) < c)
        return b;
    if (std::sqrt(c * c + a * a) < b)
        return c;
    if (std::trunc(c) == std::trunc(std::sqrt(a * a + b * b)))
        return b;
    if (std::trunc(b) == std::trunc(std::sqrt(c * c + a * a)))
        return c;
    if (a < 0.0001)
        return c < b ? c : b;
    // The height of the triangle over AB, from its area (Heron).
    const double s = (a + b + c) / 2;
    return 2 * std::sqrt(std::abs(s * (s - a) * (s - b) * (s - c))) / a;
}

void TkwPolyLine::AddPoints(const TPointDynArray& Points, int aHigh) {
    const int last = std::min(aHigh, static_cast<int>(Points.size()) - 1);
    for (int i = 0; i <= last; ++i)
        FPoints.push_back(Points[static_cast<size_t>(i)]);
}

TPoint TkwPolyLine::GetPoint(int aIndex) const {
    if (aIndex < 0 || aIndex >= Count())
        throw ERangeError("List index out of bounds (" + kwg::IntToStr(aIndex) + ")");
    return FPoints[static_cast<size_t>(aIndex)];
}

double TkwPolyLine::DistanceTo(TPoint aPoint) const {
    if (FPoints.empty())
        return -1;
    if (FPoints.size() == 1)
        return PointDistance(FPoints.front(), aPoint);
    double best = FTolerance + 1;
    for (size_t i = 0; i + 1 < FPoints.size(); ++i) {
        const double d = SegmentDistance(FPoints[i], FPoints[i + 1], aPoint);
        if (d < best)
            best = d;
    }
    return best;
}

bool TkwPolyLine::PointOnLine(TPoint aPoint) const {
    // Heron's formula loses the last bits: a point exactly one pixel off a segment would come
    // out a hair below 1 and count as on it.
    const double d = DistanceTo(aPoint);
    if (d < 0)
        return false;
    const double t = std::trunc(d + 1e-9);
    return t >= 0 && t <= FTolerance;
}

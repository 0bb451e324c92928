#pragma once
// Polylines of drawn links and the point-on-line test that finds a link under the mouse.
#include <vector>

#include "chart/GtTypes.h"

using TPointDynArray = std::vector<TPoint>;

double PointDistance(TPoint A, TPoint B);
// Distance from P to the segment from A to B.
double SegmentDistance(TPoint A, TPoint B, TPoint P);

class TkwPolyLine : public TObject {
public:
    void AddPoint(TPoint aPoint) { FPoints.push_back(aPoint); }
    void AddXY(int X, int Y) { FPoints.push_back({X, Y}); }
    // Appends Points[0] .. Points[aHigh]; aHigh is the last index, not a count.
    void AddPoints(const TPointDynArray& Points, int aHigh);
    int Count() const { return static_cast<int>(FPoints.size()); }
    // ERangeError outside 0 .. Count-1.
    TPoint GetPoint(int aIndex) const;
    void ToArray(TPointDynArray& Points) const { Points = FPoints; }
    const TPointDynArray& Points() const { return FPoints; }
    void Clear() { FPoints.clear(); }

    int Tolerance() const { return FTolerance; }
    void SetTolerance(int Value) { FTolerance = Value; }

    // -1 without points; otherwise the smallest segment distance, capped at Tolerance + 1.
    double DistanceTo(TPoint aPoint) const;
    bool PointOnLine(TPoint aPoint) const;

private:
    TPointDynArray FPoints;
    int FTolerance = 0;
};

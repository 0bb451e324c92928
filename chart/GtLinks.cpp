// The link pass of the painter: every dependency between two visible tasks routed as an
// orthogonal line with an arrowhead, recorded for the hit test, and the selected task's links
// drawn again in the highlight colours.
#include <algorithm>

#include "chart/GtChartView.h"
#include "chart/GtPainter.h"

namespace {

// How far a recorded link may lie outside the window and still be kept for the hit test.
constexpr int LinkMargin = 8;
// How far from a link's line a point still picks it.
constexpr int LinkPickTolerance = 3;

} // namespace

void TGtPainter::RouteLink(const TRect& R1, const TRect& R2, TPointDynArray& Points, TGtTaskDependency aType) {
    constexpr int d = 5;
    Points.clear();
    if (!IsKnownDependency(aType))
        return; // a kind read from a file that has no route
    auto mid = [](const TRect& r) { return (r.Top + r.Bottom) / 2; };
    const bool fromStart = aType == ndSS || aType == ndSF;
    const bool toStart = aType == ndSS || aType == ndFS;
    const TPoint S{fromStart ? R1.Left : R1.Right, mid(R1)};
    const TPoint E{toStart ? R2.Left : R2.Right, mid(R2)};
    const bool down = S.Y < E.Y;
    enum { Right, Left, Vertical } arrow = Right;
    switch (aType) {
    case ndSS: {
        const int x = std::min(S.X, E.X) - d;
        Points = {S, {x, S.Y}, {x, E.Y}, E};
        arrow = Right;
        break;
    }
    case ndFF: {
        const int x = std::max(S.X, E.X) + d;
        Points = {S, {x, S.Y}, {x, E.Y}, E};
        arrow = Left;
        break;
    }
    case ndFS:
        if (S.X < E.X) {
            const int x = std::max(S.X + d, E.X);
            Points = {S, {x, S.Y}, {x, down ? R2.Top : R2.Bottom}};
            arrow = Vertical;
        } else {
            const int yc = down ? R1.Bottom + 4 : R1.Top - 4;
            Points = {S, {S.X + d, S.Y}, {S.X + d, yc}, {E.X - d, yc}, {E.X - d, E.Y}, E};
            arrow = Right;
        }
        break;
    case ndSF:
        if (E.X < S.X) {
            const int x = std::min(S.X - d, E.X);
            Points = {S, {x, S.Y}, {x, down ? R2.Top : R2.Bottom}};
            arrow = Vertical;
        } else {
            const int yc = down ? R1.Bottom + 4 : R1.Top - 4;
            Points = {S, {S.X - d, S.Y}, {S.X - d, yc}, {E.X + d, yc}, {E.X + d, E.Y}, E};
            arrow = Left;
        }
        break;
    }
    const TPoint P = Points.back();
    Points.push_back(P);
    switch (arrow) {
    case Right:
        Points.push_back({P.X - 2, P.Y - 2});
        Points.push_back({P.X - 2, P.Y + 2});
        break;
    case Left:
        Points.push_back({P.X + 2, P.Y - 2});
        Points.push_back({P.X + 2, P.Y + 2});
        break;
    case Vertical: {
        const int y = down ? P.Y - 2 : P.Y + 2;
        Points.push_back({P.X - 2, y});
        Points.push_back({P.X + 2, y});
        break;
    }
    }
    Points.push_back(P);
}

void TGtPainter::DrawLinks() {
    TClipGuard clip(FCanvas, ChartRect());
    TGtCustomModel* model = Model();
    if (!model)
        return;
    SavePen();
    const TColor linkColor = FGantt->Options()->LinkColor();
    FCanvas->Pen().Color = linkColor;
    FCanvas->Pen().Style = psSolid;
    // Links between two critical tasks in red when the critical path is shown.
    auto colourFor = [&](const TGtRelationShip* rel) {
        if (FCriticalPath)
            FCanvas->Pen().Color = IsCritical(rel->Predecessor()) && IsCritical(rel->Successor()) ? clRed : linkColor;
    };
    int first = 0, last = -1;
    RowsInSpan(FPaintClient.Top - LinkMargin, FPaintClient.Bottom + LinkMargin, first, last);
    std::vector<int> near;
    if (LayoutValidFor(model) && FLayout.LinksNear(model, first, last, near)) {
        for (int code : near) {
            const TGtRowLayout::TLinkEntry& e = FLayout.LinkEntry(code);
            colourFor(e.Relationship);
            DrawLinkOfRows(e.Relationship, e.RowP, e.RowS);
        }
    } else {
        // The set changed behind the chart's back: walk it all this time, rebuild next time.
        FLayout.Invalidate();
        TGtRelationships* set = model->Relationships();
        const int count = set->Count();
        for (int i = 0; i < count; ++i) {
            TGtRelationShip* rel = set->Items(i);
            colourFor(rel);
            DrawLinkOfRows(rel, RowOf(rel->Predecessor()), RowOf(rel->Successor()));
        }
    }
    if (TGtTask* selected = FGantt->Selected()) {
        FCanvas->Pen().Color = clLime;
        for (TGtRelationShip* rel : model->GetRelationshipsTo(selected)) {
            TGtTaskInfo* info = TaskInfoOf(rel->Predecessor());
            if (!info)
                continue;
            const auto& rels = info->Relationships;
            const auto it = std::find(rels.begin(), rels.end(), rel);
            if (it != rels.end())
                DrawPolyLine(*info->Links[static_cast<size_t>(it - rels.begin())]);
        }
        FCanvas->Pen().Color = clRed;
        if (TGtTaskInfo* info = TaskInfoOf(selected))
            for (const auto& line : info->Links)
                DrawPolyLine(*line);
    }
    RestorePen();
}

void TGtPainter::DrawLink(TGtRelationShip* aRelationship) {
    if (!aRelationship)
        return;
    TGtLockGuard guard(FLock);
    DrawLinkOfRows(aRelationship, RowOf(aRelationship->Predecessor()),
                   RowOf(aRelationship->Successor()));
}

void TGtPainter::DrawLinkOfRows(TGtRelationShip* aRelationship, int aRowP, int aRowS) {
    // A task has a row exactly when it is visible (every ancestor expanded) in this paint.
    if (aRowP < 0 || aRowS < 0 || aRowP >= RowCount() || aRowS >= RowCount())
        return;
    // Unknown kinds are neither drawn nor recorded, so the hit test never offers them.
    if (!IsKnownDependency(aRelationship->DependType()))
        return;
    // Only links that reach into the window are routed and kept: the cost of a paint follows
    // the window. Their vertical extent is known from the rows alone.
    const int h = RowHeight();
    const int off = RowOffset();
    const int yTop = std::min(aRowP, aRowS) * h + off - 8;
    const int yBottom = (std::max(aRowP, aRowS) + 1) * h + off + 8;
    if (yBottom < FPaintClient.Top - LinkMargin || yTop > FPaintClient.Bottom + LinkMargin)
        return;
    const TRect r1 = BarRectOf(RowRectOf(RowTask(aRowP), aRowP, false));
    const TRect r2 = BarRectOf(RowRectOf(RowTask(aRowS), aRowS, false));
    if (r1.IsEmpty() || r2.IsEmpty())
        return;
    TPointDynArray points;
    RouteLink(r1, r2, points, aRelationship->DependType());
    if (points.size() <= 1)
        return;
    int minX = points.front().X, maxX = minX;
    for (const TPoint& p : points) {
        minX = std::min(minX, p.X);
        maxX = std::max(maxX, p.X);
    }
    if (maxX < FPaintClient.Left - LinkMargin || minX > FPaintClient.Right + LinkMargin)
        return;
    TGtTaskInfo* info = RecordAt(aRowP);
    auto line = std::make_unique<TkwPolyLine>();
    // A one-pixel line is hard to hit with the mouse.
    line->SetTolerance(LinkPickTolerance);
    line->AddPoints(points, static_cast<int>(points.size()) - 1);
    if (info->Links.empty())
        FLinkedRows.push_back(aRowP);
    DrawPolyLine(*line);
    info->Links.push_back(std::move(line));
    info->Relationships.push_back(aRelationship);
}

TGtRelationShip* TGtPainter::RelationshipAt(TPoint aPoint) {
    if (!HasModel())
        return nullptr;
    TGtLockGuard guard(FLock);
    // The hit of the lowest row wins; within a record the first link that passes.
    TGtRelationShip* result = nullptr;
    int bestRow = -1;
    // A dependency removed while the model kept quiet (between BeginUpdate and EndUpdate) is
    // never handed out.
    TGtRelationships* set = Model()->Relationships();
    for (int r : FLinkedRows) {
        if (r <= bestRow)
            continue;
        TGtTaskInfo* info = RecordAt(r);
        if (!info)
            continue;
        for (int i = 0; i < info->LinkCount(); ++i)
            if (info->Link(i)->PointOnLine(aPoint) && set->Contains(info->Relationship(i))) {
                result = info->Relationship(i);
                bestRow = r;
                break;
            }
    }
    return result;
}

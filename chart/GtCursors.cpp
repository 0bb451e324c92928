#include "chart/GtCursors.h"

#include <QGuiApplication>
#include <QPixmap>
#include <QString>

#include <map>

namespace {

std::map<TCursor, QCursor>& CursorTable() {
    static std::map<TCursor, QCursor> table;
    return table;
}

struct TGtCursorResource {
    TCursor Id;
    const char* Name;
    int HotX;
    int HotY;
};

// Registration order and hot spots of the chart's cursors.
constexpr TGtCursorResource GtCursorResources[] = {
    {crGtLeftArrow, "LeftArrowCursor", 12, 15}, {crGtDropMove, "DropMoveCursor", 14, 14},
    {crGtRightArrow, "RightArrowCursor", 17, 15}, {crGtNewTask, "NEWTASKCURSOR", 15, 16},
    {crGtLink, "LinkCursor", 15, 14}, {crGtRate, "RATECURSOR", 15, 15},
    {crGtBlast, "BLASTCURSOR", 10, 15},
};

} // namespace

// The resource lives in a static library, so its initialiser has to be called by name; the
// macro may not stand inside a namespace.
static void InitCursorResource() { Q_INIT_RESOURCE(cursors); }

void TGtScreenCursors::SetCursor(TCursor Id, const QCursor& Cursor) { CursorTable()[Id] = Cursor; }

QCursor TGtScreenCursors::Cursor(TCursor Id) {
    const auto& table = CursorTable();
    const auto it = table.find(Id);
    return it == table.end() ? QCursor(Qt::ArrowCursor) : it->second;
}

bool TGtScreenCursors::Contains(TCursor Id) { return CursorTable().count(Id) != 0; }

bool LoadCursorResource(const char* Name, int HotX, int HotY, QCursor& Cursor) {
    InitCursorResource();
    const QString base = QStringLiteral(":/cursors/") + QString::fromLatin1(Name);
    // On a high-density screen the picture drawn at twice the resolution, never a scaled one.
    const qreal ratio = qobject_cast<QGuiApplication*>(QCoreApplication::instance()) ? qApp->devicePixelRatio() : 1.0;
    QPixmap picture;
    if (ratio > 1.0 && picture.load(base + QStringLiteral("@2x")))
        picture.setDevicePixelRatio(2.0);
    else if (!picture.load(base))
        return false;
    Cursor = QCursor(picture, HotX, HotY);
    return true;
}

void RegisterGtCursors() {
    for (const TGtCursorResource& r : GtCursorResources) {
        QCursor cursor;
        if (LoadCursorResource(r.Name, r.HotX, r.HotY, cursor))
            TGtScreenCursors::SetCursor(r.Id, cursor);
    }
}

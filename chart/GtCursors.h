#pragma once
// The chart's cursors and the screen-wide cursor table they are registered in. Cursor
// identifiers are plain integers; 0 is the toolkit's default arrow.
#include <QCursor>

using TCursor = int;

constexpr TCursor crDefault = 0;
constexpr TCursor crGtLeftArrow = 101;
constexpr TCursor crGtRightArrow = 102;
constexpr TCursor crGtDropMove = 103;
constexpr TCursor crGtNewTask = 104;
constexpr TCursor crGtLink = 105;
constexpr TCursor crGtRate = 106;
constexpr TCursor crGtBlast = 107;

// The application's cursor table: identifiers to cursors. Unknown identifiers answer the
// default arrow, so a cursor that failed to load never leaves the pointer blank.
class TGtScreenCursors {
public:
    static void SetCursor(TCursor Id, const QCursor& Cursor);
    static QCursor Cursor(TCursor Id);
    static bool Contains(TCursor Id);
};

// Loads a 32x32 cursor picture from the cursor resource by its name; false when it is missing.
bool LoadCursorResource(const char* Name, int HotX, int HotY, QCursor& Cursor);

// Fills the cursor table with the chart's seven cursors (idempotent).
void RegisterGtCursors();

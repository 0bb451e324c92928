#pragma once
// The drawing surface of the chart: a thin wrapper over QPainter that keeps a pen, a brush and a
// font as plain values (so that they can be saved into a slot and put back), draws lines without
// their end pixel and rectangles as half-open pixel ranges, and takes colours as TColor.
#include <QColor>
#include <QFont>
#include <QFontMetrics>
#include <QPoint>
#include <QString>

#include <memory>
#include <string>
#include <vector>

#include "chart/GtTypes.h"

class QPainter;

enum TGtPenStyle : std::uint8_t { psSolid, psDot };
enum TGtPenMode : std::uint8_t { pmCopy, pmNotXor };
enum TGtBrushStyle : std::uint8_t {
    bsSolid,
    bsClear,
    bsHorizontal,
    bsVertical,
    bsFDiagonal,
    bsBDiagonal,
    bsCross,
    bsDiagCross
};

struct TGtPen {
    TColor Color = clBlack;
    TGtPenStyle Style = psSolid;
    TGtPenMode Mode = pmCopy;
    int Width = 1;
    friend bool operator==(const TGtPen&, const TGtPen&) = default;
};

struct TGtBrush {
    TColor Color = clWhite;
    TGtBrushStyle Style = bsSolid;
    friend bool operator==(const TGtBrush&, const TGtBrush&) = default;
};

enum TGtFontStyle : std::uint8_t { fsBold = 1, fsItalic = 2, fsUnderline = 4, fsStrikeOut = 8 };

// A font description with a change event. Height < 0 is the character height in pixels,
// Height > 0 the cell height (character plus internal leading), as the stored settings use it.
class TGtFont : public TPersistent {
public:
    TGtFont() = default;
    const std::string& Name() const { return FName; }
    void SetName(const std::string& Value);
    int Height() const { return FHeight; }
    void SetHeight(int Value);
    // Points at 96 pixels per inch.
    int Size() const;
    void SetSize(int Value);
    TColor Color() const { return FColor; }
    void SetColor(TColor Value);
    std::uint8_t Style() const { return FStyle; }
    void SetStyle(std::uint8_t Value);
    int Charset() const { return FCharset; }
    void SetCharset(int Value);
    // Copies every attribute and raises OnChange once when anything differs.
    void AssignFont(const TGtFont& Source);
    bool SameAs(const TGtFont& Other) const;
    QFont ToQFont() const;

    TNotifyEvent OnChange;

protected:
    void AssignTo(TPersistent* Dest) override;
    void Changed();

private:
    std::string FName = "Sans Serif";
    int FHeight = -11;
    TColor FColor = clWindowText;
    std::uint8_t FStyle = 0;
    int FCharset = 1;
};

// TColor to QColor; system colours come from the application's palette.
QColor ColorToQColor(TColor Color);

class TGtCanvas {
public:
    explicit TGtCanvas(QPainter* Painter = nullptr);
    ~TGtCanvas();
    TGtCanvas(const TGtCanvas&) = delete;
    TGtCanvas& operator=(const TGtCanvas&) = delete;

    QPainter* Painter() const { return FPainter; }
    void SetPainter(QPainter* Painter);
    // True while a painter is attached and active: the canvas can draw.
    bool HandleAllocated() const;

    TGtPen& Pen() { return FPen; }
    TGtBrush& Brush() { return FBrush; }
    TGtFont& Font() { return FFont; }
    const TGtPen& Pen() const { return FPen; }
    const TGtBrush& Brush() const { return FBrush; }
    const TGtFont& Font() const { return FFont; }
    void SetPen(const TGtPen& Value) { FPen = Value; }
    void SetBrush(const TGtBrush& Value) { FBrush = Value; }
    void SetFont(const TGtFont& Value) { FFont.AssignFont(Value); }

    void FillRect(const TRect& R);
    // Outline through the rectangle's outer pixels with the pen; the inside is filled with the
    // brush unless it is clear.
    void Rectangle(const TRect& R);
    void MoveTo(int X, int Y);
    // Line from the pen position to (X, Y), not drawing (X, Y) itself.
    void LineTo(int X, int Y);
    void Polyline(const std::vector<TPoint>& Points);
    // Filled with the brush and outlined with the pen.
    void Polygon(const std::vector<TPoint>& Points);
    // Text with its top left corner at (X, Y); with a solid brush its cell is filled first.
    void TextOut(int X, int Y, const std::string& Text);
    int TextWidth(const std::string& Text);
    int TextHeight(const std::string& Text);
    void SetClipRect(const TRect& R);
    void ClearClip();
    // The device drawn on, from (0, 0) (empty without a painter).
    TRect DeviceRect() const;

private:
    void RealizePen();
    void RealizeBrushForFill();
    void RealizeFont();
    // The Qt font and metrics of FFont, made again only when it changed: building a font and
    // its metrics for every label cost more than drawing it.
    const QFontMetrics& Metrics();
    // Far-off coordinates are pulled in to a margin around the device, so that the raster
    // engine never sees values near its fixed-point limits; nothing visible moves.
    TRect Clamp(const TRect& R) const;
    QPoint Clamp(TPoint P) const;

    QPainter* FPainter = nullptr;
    TGtPen FPen;
    TGtBrush FBrush;
    TGtFont FFont;
    QPoint FPenPos;
    TGtFont FMetricsFont;
    QFont FQFont;
    std::unique_ptr<QFontMetrics> FMetrics;
};

QString ToQString(const std::string& S);
std::string FromQString(const QString& S);

/*
 * Draws lines, shapes and text through a QPainter using pen, brush and font settings held by the
 * canvas. Those settings reach the painter only when something is drawn: each drawing call first
 * checks for an active painter, then limits or rejects far-off coordinates, then sets the pen,
 * brush or font it needs. Calls therefore must not rely on painter state left by an earlier one.
 * The font class reports real changes through a callback, while the canvas notices them by
 * comparing its font with the copy its cached metrics were built from.
 */
#include "chart/GtCanvas.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QPainter>
#include <QPalette>
#include <QPen>
#include <QVector>

#include <algorithm>
#include <cmath>

namespace {

// How far outside the device a coordinate may lie before it is pulled in.
constexpr int ClampMargin = 4096;

Qt::BrushStyle QtBrushStyle(TGtBrushStyle s) {
    switch (s) {
    case bsSolid:
        return Qt::SolidPattern;
    case bsClear:
        return Qt::NoBrush;
    case bsHorizontal:
        return Qt::HorPattern;
    case bsVertical:
        return Qt::VerPattern;
    case bsFDiagonal:
        return Qt::FDiagPattern;
    case bsBDiagonal:
        return Qt::BDiagPattern;
    case bsCross:
        return Qt::CrossPattern;
    case bsDiagCross:
        return Qt::DiagCrossPattern;
    }
    return Qt::NoBrush;
}

// Picks the palette role for a system colour index; several indices share a role, and an unlisted
// one falls back to the window background.
QPalette::ColorRole SystemRole(int index) {
    switch (index) {
    case 0:
    case 15:
        return QPalette::Button;
    case 2:
    case 13:
        return QPalette::Highlight;
    case 5:
        return QPalette::Base;
    case 6:
        return QPalette::Shadow;
    case 7:
        return QPalette::WindowText;
    case 8:
        return QPalette::Text;
    case 9:
    case 14:
        return QPalette::HighlightedText;
    case 16:
        return QPalette::Mid;
    case 17:
        return QPalette::PlaceholderText;
    case 18:
        return QPalette::ButtonText;
    case 20:
        return QPalette::Light;
    case 23:
        return QPalette::ToolTipText;
    case 24:
        return QPalette::ToolTipBase;
    default:
        return QPalette::Window;
    }
}

} // namespace

// The length is passed explicitly, so a zero byte inside the text does not end it.
QString ToQString(const std::string& S) { return QString::fromUtf8(S.data(), static_cast<qsizetype>(S.size())); }

std::string FromQString(const QString& S) { return S.toStdString(); }

// A negative value names a system colour by its low byte: 0x80000005 as a signed number gives
// index 5, the Base role. Other values hold red in the lowest byte, so 0xFF8000 becomes red 0,
// green 128, blue 255.
QColor ColorToQColor(TColor Color) {
    if (Color < 0) {
        // Without a GUI application object there is no application palette to ask, so a
        // default-constructed one serves.
        const QPalette pal = qobject_cast<QGuiApplication*>(QCoreApplication::instance()) ? QGuiApplication::palette()
                                                                                          : QPalette();
        return pal.color(QPalette::Active, SystemRole(Color & 0xFF));
    }
    return QColor(Color & 0xFF, (Color >> 8) & 0xFF, (Color >> 16) & 0xFF);
}

// --- TGtFont ---------------------------------------------------------------------------------

void TGtFont::SetName(const std::string& Value) {
    // Setting an equal value returns early, here and in the other setters, so OnChange fires only
    // on a real change.
    if (Value == FName)
        return;
    FName = Value;
    Changed();
}

void TGtFont::SetHeight(int Value) {
    if (Value == FHeight)
        return;
    FHeight = Value;
    Changed();
}

// Converts at 96 pixels to 72 points, with the sign reversed: height -13 gives 9.75, rounded to
// 10. Rounding loses detail, so height -14 reads as size 11, and setting size 11 stores -15.
int TGtFont::Size() const { return static_cast<int>(std::lround(-FHeight * 72.0 / 96.0)); }

void TGtFont::SetSize(int Value) { SetHeight(-static_cast<int>(std::lround(Value * 96.0 / 72.0))); }

void TGtFont::SetColor(TColor Value) {
    if (Value == FColor)
        return;
    FColor = Value;
    Changed();
}

void TGtFont::SetStyle(std::uint8_t Value) {
    if (Value == FStyle)
        return;
    FStyle = Value;
    Changed();
}

void TGtFont::SetCharset(int Value) {
    if (Value == FCharset)
        return;
    FCharset = Value;
    Changed();
}

bool TGtFont::SameAs(const TGtFont& Other) const {
    return FName == Other.FName && FHeight == Other.FHeight && FColor == Other.FColor && FStyle == Other.FStyle &&
           FCharset == Other.FCharset;
}

// Copies the fields directly instead of calling the setters, so the handler runs once, after all
// of them agree. The handler itself is not copied.
void TGtFont::AssignFont(const TGtFont& Source) {
    if (&Source == this || SameAs(Source))
        return;
    FName = Source.FName;
    FHeight = Source.FHeight;
    FColor = Source.FColor;
    FStyle = Source.FStyle;
    FCharset = Source.FCharset;
    Changed();
}

void TGtFont::AssignTo(TPersistent* Dest) {
    if (auto* d = dynamic_cast<TGtFont*>(Dest)) {
        d->AssignFont(*this);
        return;
    }
    TPersistent::AssignTo(Dest);
}

void TGtFont::Changed() {
    if (OnChange)
        OnChange(this);
}

QFont TGtFont::ToQFont() const {
    QFont f(ToQString(FName));
    // The sign of the height is dropped, and zero becomes one pixel because Qt rejects pixel sizes
    // below 1.
    f.setPixelSize(std::max(1, std::abs(FHeight)));
    f.setBold((FStyle & fsBold) != 0);
    f.setItalic((FStyle & fsItalic) != 0);
    f.setUnderline((FStyle & fsUnderline) != 0);
    f.setStrikeOut((FStyle & fsStrikeOut) != 0);
    // Crisp pixels: the tests and the printed chart compare exact colours.
    f.setStyleStrategy(QFont::NoAntialias);
    return f;
}

// --- TGtCanvas -------------------------------------------------------------------------------

TGtCanvas::TGtCanvas(QPainter* Painter) : FPainter(Painter) {}

TGtCanvas::~TGtCanvas() = default;

// The painter is borrowed and never deleted here. Pen, brush, font and pen position carry over to
// the new one.
void TGtCanvas::SetPainter(QPainter* Painter) { FPainter = Painter; }

bool TGtCanvas::HandleAllocated() const { return FPainter != nullptr && FPainter->isActive(); }

TRect TGtCanvas::DeviceRect() const {
    if (!HandleAllocated() || FPainter->device() == nullptr)
        return {};
    return {0, 0, FPainter->device()->width(), FPainter->device()->height()};
}

// Limits each edge separately. On a device 800 wide, x stays within -4096 to 4896, so a rectangle
// from 6000 to 7000 collapses to zero width; callers that fill must test for emptiness again.
TRect TGtCanvas::Clamp(const TRect& R) const {
    const TRect d = DeviceRect();
    const int lo_x = d.Left - ClampMargin, hi_x = d.Right + ClampMargin;
    const int lo_y = d.Top - ClampMargin, hi_y = d.Bottom + ClampMargin;
    return {std::clamp(R.Left, lo_x, hi_x), std::clamp(R.Top, lo_y, hi_y), std::clamp(R.Right, lo_x, hi_x),
            std::clamp(R.Bottom, lo_y, hi_y)};
}

QPoint TGtCanvas::Clamp(TPoint P) const {
    const TRect d = DeviceRect();
    return {std::clamp(P.X, d.Left - ClampMargin, d.Right + ClampMargin),
            std::clamp(P.Y, d.Top - ClampMargin, d.Bottom + ClampMargin)};
}

void TGtCanvas::RealizePen() {
    QPen pen(ColorToQColor(FPen.Color));
    // Width 0 is Qt's one-pixel pen, and the cosmetic flag keeps wider pens at their width in
    // device pixels under any painter scaling.
    pen.setWidth(FPen.Width <= 1 ? 0 : FPen.Width);
    pen.setCosmetic(true);
    // Flat caps leave a line's last pixel out, as the platform's line drawing does.
    pen.setCapStyle(Qt::FlatCap);
    pen.setJoinStyle(Qt::MiterJoin);
    // Dash lengths count in pen widths, so a pen 3 wide draws 3 pixels on and 3 off.
    if (FPen.Style == psDot)
        pen.setDashPattern({1.0, 1.0});
    FPainter->setPen(pen);
    // With pmNotXor, drawing the same line twice restores the pixels beneath. The mode stays on
    // the painter, which is why filling and text output set SourceOver themselves.
    FPainter->setCompositionMode(FPen.Mode == pmNotXor ? QPainter::RasterOp_NotSourceXorDestination
                                                       : QPainter::CompositionMode_SourceOver);
}

void TGtCanvas::RealizeBrushForFill() {
    FPainter->setBackgroundMode(Qt::TransparentMode);
    FPainter->setBrush(QBrush(ColorToQColor(FBrush.Color), QtBrushStyle(FBrush.Style)));
}

const QFontMetrics& TGtCanvas::Metrics() {
    // Rebuilds the font and its metrics together when any compared font field differs, colour
    // included. The returned reference lasts only until the next rebuild.
    if (!FMetrics || !FMetricsFont.SameAs(FFont)) {
        FMetricsFont.AssignFont(FFont);
        FQFont = FFont.ToQFont();
        FMetrics = std::make_unique<QFontMetrics>(FQFont);
    }
    return *FMetrics;
}

void TGtCanvas::RealizeFont() {
    // Called for its side effect: it brings FQFont up to date before the painter receives it.
    Metrics();
    FPainter->setFont(FQFont);
}

void TGtCanvas::FillRect(const TRect& R) {
    if (!HandleAllocated() || FBrush.Style == bsClear || R.IsEmpty())
        return;
    const TRect c = Clamp(R);
    if (c.IsEmpty())
        return;
    FPainter->setCompositionMode(QPainter::CompositionMode_SourceOver);
    FPainter->setBackgroundMode(Qt::TransparentMode);
    FPainter->fillRect(QRect(c.Left, c.Top, c.Width(), c.Height()),
                       QBrush(ColorToQColor(FBrush.Color), QtBrushStyle(FBrush.Style)));
}

void TGtCanvas::Rectangle(const TRect& R) {
    if (!HandleAllocated() || R.IsEmpty())
        return;
    const TRect c = Clamp(R);
    // The fill comes before the pen is realized because FillRect resets the composition mode,
    // which would cancel a pmNotXor outline.
    if (FBrush.Style != bsClear)
        FillRect(c);
    RealizePen();
    FPainter->setBrush(Qt::NoBrush);
    // A stroked QRect covers one pixel more than its size: this outline runs along the outer
    // pixels Left .. Right-1 and Top .. Bottom-1.
    FPainter->drawRect(QRect(c.Left, c.Top, c.Width() - 1, c.Height() - 1));
}

void TGtCanvas::MoveTo(int X, int Y) { FPenPos = QPoint(X, Y); }

void TGtCanvas::LineTo(int X, int Y) {
    const QPoint from = FPenPos;
    // The position moves even when nothing can be drawn, and is kept unclamped so the next segment
    // starts from the true point.
    FPenPos = QPoint(X, Y);
    if (!HandleAllocated() || from == FPenPos)
        return;
    RealizePen();
    FPainter->drawLine(Clamp(TPoint{from.x(), from.y()}), Clamp(TPoint{X, Y}));
}

void TGtCanvas::Polyline(const std::vector<TPoint>& Points) {
    if (!HandleAllocated() || Points.size() < 2)
        return;
    RealizePen();
    QVector<QPoint> q;
    q.reserve(static_cast<qsizetype>(Points.size()));
    for (const TPoint& p : Points)
        q.push_back(Clamp(p));
    FPainter->drawPolyline(q.data(), static_cast<int>(q.size()));
    // Unlike LineTo, this leaves the pen at the clamped last point.
    FPenPos = q.back();
}

void TGtCanvas::Polygon(const std::vector<TPoint>& Points) {
    if (!HandleAllocated() || Points.size() < 3)
        return;
    RealizePen();
    QPen pen = FPainter->pen();
    // Must follow RealizePen, which would put the flat caps back.
    pen.setCapStyle(Qt::SquareCap);
    FPainter->setPen(pen);
    RealizeBrushForFill();
    QVector<QPoint> q;
    q.reserve(static_cast<qsizetype>(Points.size()));
    for (const TPoint& p : Points)
        q.push_back(Clamp(p));
    FPainter->drawPolygon(q.data(), static_cast<int>(q.size()));
}

void TGtCanvas::TextOut(int X, int Y, const std::string& Text) {
    if (!HandleAllocated() || Text.empty())
        return;
    const TRect d = DeviceRect();
    // Far-off text is skipped, not clamped, since moving its origin would shift the glyphs. The
    // left side is tested later, once the width is known.
    if (X > d.Right + ClampMargin || Y > d.Bottom + ClampMargin || Y < d.Top - ClampMargin)
        return;
    RealizeFont();
    const QString s = ToQString(Text);
    const QFontMetrics& fm = Metrics();
    const int w = fm.horizontalAdvance(s);
    if (X + w < d.Left - ClampMargin)
        return;
    FPainter->setCompositionMode(QPainter::CompositionMode_SourceOver);
    // Only a solid brush paints a box behind the text; with any other style the background shows
    // through.
    if (FBrush.Style == bsSolid)
        FPainter->fillRect(QRect(X, Y, w, fm.height()), ColorToQColor(FBrush.Color));
    FPainter->setBackgroundMode(Qt::TransparentMode);
    FPainter->setPen(QPen(ColorToQColor(FFont.Color())));
    // Y is the top of the text, but drawText expects the baseline: with Y 20 and an ascent of 11
    // it draws at 31.
    FPainter->drawText(QPoint(X, Y + fm.ascent()), s);
}

int TGtCanvas::TextWidth(const std::string& Text) { return Metrics().horizontalAdvance(ToQString(Text)); }

// The height is that of one line in the current font, even for empty text or text with line
// breaks.
int TGtCanvas::TextHeight(const std::string& Text) {
    (void)Text;
    return Metrics().height();
}

void TGtCanvas::SetClipRect(const TRect& R) {
    if (!HandleAllocated())
        return;
    const TRect c = Clamp(R);
    // Replaces the previous clip instead of intersecting with it; an inverted rectangle becomes a
    // zero-sized clip.
    FPainter->setClipRect(QRect(c.Left, c.Top, std::max(0, c.Width()), std::max(0, c.Height())));
}

void TGtCanvas::ClearClip() {
    if (HandleAllocated())
        FPainter->setClipping(false);
}

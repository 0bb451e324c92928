/*
 * Supplies the small value types that the chart's parts exchange: points and rectangles, setting
 * enumerations, a set of drawing contexts packed in a byte, and colours packed in an integer. None
 * of them refers to a chart or owns anything, so they can be copied freely. The ordinals count as
 * much as the names: setters check raw integers against the count constants, and the context set
 * uses ordinals as bit positions.
 */
#pragma once
// Enumerations and colour constants of the chart's settings, shared by the painter, the chart
// control and whoever stores or edits the settings.
#include <cstdint>
#include <initializer_list>

#include "notify/GtNotify.h"

// Client-pixel geometry. Rectangles are half open: Left <= x < Right, Top <= y < Bottom.
struct TPoint {
    int X = 0;
    int Y = 0;
    friend bool operator==(const TPoint&, const TPoint&) = default;
};

struct TRect {
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;
    int Width() const { return Right - Left; }
    int Height() const { return Bottom - Top; }
    bool IsEmpty() const { return Right <= Left || Bottom <= Top; }
    bool Contains(TPoint P) const { return P.X >= Left && P.X < Right && P.Y >= Top && P.Y < Bottom; }
    // Rectangles that merely touch do not intersect: one ending at x = 10 and one starting there
    // share no pixel. An empty one intersects nothing, even when it lies inside the other.
    bool Intersects(const TRect& R) const {
        return !IsEmpty() && !R.IsEmpty() && Left < R.Right && R.Left < Right && Top < R.Bottom && R.Top < Bottom;
    }
    // Moves each side by the given amount, so the size changes by twice that. Negative values
    // shrink, and nothing stops at zero: a width of 1 inflated by -1 becomes -1, which IsEmpty
    // reports as empty.
    void Inflate(int DX, int DY) {
        Left -= DX;
        Right += DX;
        Top -= DY;
        Bottom += DY;
    }
    void Offset(int DX, int DY) {
        Left += DX;
        Right += DX;
        Top += DY;
        Bottom += DY;
    }
    friend bool operator==(const TRect&, const TRect&) = default;
};

enum TGtTaskPaintStyle : std::uint8_t {
    tsHorizontal,
    tsVertical,
    tsFDiagonal,
    tsBDiagonal,
    tsCross,
    tsDiagCross,
    tsSolid,
    tsGradient
};
// Must stay one more than the last ordinal (tsGradient is 7), because the range check in the
// settings accepts values below it.
constexpr int GtTaskPaintStyleCount = 8;

enum TGtTextAlign : std::uint8_t { taLeft, taTop, taRight };
// Kept in step with the enumeration above in the same way: 0 to 2 are valid.
constexpr int GtTextAlignCount = 3;

// Each ordinal is a bit number in TGtDrawTaskContexts, so reordering changes the meaning of every
// byte obtained from ToByte.
enum TGtDrawTaskContext : std::uint8_t { tsLineBar, tsText, tsDepend };

// A set of TGtDrawTaskContext held in one byte: bit n stands for the context of ordinal n.
class TGtDrawTaskContexts {
public:
    constexpr TGtDrawTaskContexts() = default;
    // Duplicates do no harm, since bits are merely set: {tsLineBar, tsDepend} gives 1 | 4 = 5.
    constexpr TGtDrawTaskContexts(std::initializer_list<TGtDrawTaskContext> items) {
        for (TGtDrawTaskContext c : items)
            FBits = static_cast<std::uint8_t>(FBits | (1u << c));
    }
    static constexpr TGtDrawTaskContexts FromByte(std::uint8_t b) {
        TGtDrawTaskContexts s;
        // Keeps the bits of the three contexts and drops the rest, so 0xFF becomes 7 and
        // comparison sees no stray bits. A fourth context needs a wider mask.
        s.FBits = static_cast<std::uint8_t>(b & 7u);
        return s;
    }
    constexpr std::uint8_t ToByte() const { return FBits; }
    constexpr bool Contains(TGtDrawTaskContext c) const { return (FBits >> c) & 1u; }
    constexpr void Include(TGtDrawTaskContext c) { FBits = static_cast<std::uint8_t>(FBits | (1u << c)); }
    constexpr void Exclude(TGtDrawTaskContext c) { FBits = static_cast<std::uint8_t>(FBits & ~(1u << c)); }
    friend constexpr bool operator==(TGtDrawTaskContexts a, TGtDrawTaskContexts b) { return a.FBits == b.FBits; }

private:
    std::uint8_t FBits = 0;
};

// Scroll codes in the toolkit's order.
enum TScrollCode : std::uint8_t {
    scLineUp,
    scLineDown,
    scPageUp,
    scPageDown,
    scPosition,
    scTrack,
    scTop,
    scBottom,
    scEndScroll
};

enum TScrollBarKind : std::uint8_t { sbHorizontal, sbVertical };

// Colours: $00BBGGRR; negative values name a system colour, resolved to the palette when painting.
constexpr TColor clBlack = 0x000000;
constexpr TColor clMaroon = 0x000080;
constexpr TColor clGreen = 0x008000;
constexpr TColor clOlive = 0x008080;
constexpr TColor clNavy = 0x800000;
constexpr TColor clPurple = 0x800080;
constexpr TColor clTeal = 0x808000;
constexpr TColor clGray = 0x808080;
constexpr TColor clSilver = 0xC0C0C0;
constexpr TColor clRed = 0x0000FF;
constexpr TColor clLime = 0x00FF00;
constexpr TColor clYellow = 0x00FFFF;
constexpr TColor clBlue = 0xFF0000;
constexpr TColor clFuchsia = 0xFF00FF;
constexpr TColor clAqua = 0xFFFF00;
constexpr TColor clWhite = 0xFFFFFF;

constexpr TColor clSystemColor = static_cast<TColor>(0xFF000000u);
// Built in unsigned arithmetic, since 0xFF000000 does not fit a signed 32-bit integer. The index
// sits in the low bits: SystemColor(5) is 0xFF000005.
constexpr TColor SystemColor(int index) { return static_cast<TColor>(0xFF000000u | static_cast<std::uint32_t>(index)); }
constexpr TColor clScrollBar = SystemColor(0);
constexpr TColor clBackground = SystemColor(1);
constexpr TColor clActiveCaption = SystemColor(2);
constexpr TColor clInactiveCaption = SystemColor(3);
constexpr TColor clMenu = SystemColor(4);
constexpr TColor clWindow = SystemColor(5);
constexpr TColor clWindowFrame = SystemColor(6);
constexpr TColor clMenuText = SystemColor(7);
constexpr TColor clWindowText = SystemColor(8);
constexpr TColor clCaptionText = SystemColor(9);
// The indices jump from 9 to 13 here; closing the gap would name different system colours.
constexpr TColor clHighlight = SystemColor(13);
constexpr TColor clHighlightText = SystemColor(14);
constexpr TColor clBtnFace = SystemColor(15);
constexpr TColor clBtnShadow = SystemColor(16);
constexpr TColor clGrayText = SystemColor(17);
constexpr TColor clBtnText = SystemColor(18);
constexpr TColor clBtnHighlight = SystemColor(20);
constexpr TColor clInfoText = SystemColor(23);
constexpr TColor clInfoBk = SystemColor(24);

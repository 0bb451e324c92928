/*
 * Each export builds a TGtPlanDrawing, which settles the span of days and the drawing's sizes
 * once, and then has it paint slices: one slice holds the whole plan for an SVG or PNG, while a
 * paged device gets one slice a page, as GtTilePages divides them. Sizes are in chart pixels, 96
 * to the inch, and the painter's scale turns them into device pixels. The slices share one private
 * view, and PaintSlice sets its size, start date and scroll position anew, so slices may be
 * painted in any order. The view works on the source's own model.
 */
#include "print/GtExport.h"

#include <QFile>
#include <QFont>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <QString>
#include <QSvgGenerator>
#include <algorithm>
#include <cctype>
#include <cmath>

#include "rtl/DateUtils.h"
#include "rtl/Exceptions.h"
#include "rtl/ReplaceFile.h"
#include "table/GtChartRows.h"
#include "table/GtTablePainter.h"

namespace {

// Room at a page's foot for its number, in device pixels at 96 dpi.
constexpr double FooterHeight = 22;
// Applied to all four sides of a PDF page; for other paged devices the caller's layout decides.
constexpr double MarginMm = 10;

// The first start and the last finish of the tasks that have rows.
bool RowSpan(TGtChartView& View, TDateTime& Start, TDateTime& Finish) {
    // Start and Finish stay untouched when no row has a task, so the caller must supply a span
    // itself on false.
    TGtChartTableRows Rows(&View);
    const int n = Rows.RowCount();
    bool any = false;
    for (int r = 0; r < n; ++r) {
        const TGtTask* t = Rows.RowTask(r);
        if (!t)
            continue;
        // The first task seeds both ends; comparing with the caller's initial 0 instead would pull
        // Start down to 0.
        Start = any ? std::min(Start, t->StartTime()) : t->StartTime();
        Finish = any ? std::max(Finish, t->FinishTime()) : t->FinishTime();
        any = true;
    }
    return any;
}

} // namespace

TGtPlanDrawing::TGtPlanDrawing(const TGtChartView& Source, const TGtExportOptions& Options)
    : FSelected(Source.Selected()), FTable(Options.Table) {
    FView.SetOptions(Source.Options());
    FView.SetTimeline(Source.Timeline());
    FView.SetViewZoom(Options.Zoom >= 0 ? static_cast<TGtViewZoomType>(Options.Zoom) : Source.ViewZoom());
    FView.SetDefaultCalendar(Source.DefaultCalendar());
    FView.SetModel(Source.Model());
    FView.SetShowBaseline(Source.ShowBaseline());
    FView.SetShowCriticalPath(Source.ShowCriticalPath());
    // The clock is frozen at one moment, so the today line stands at the same place on all pages
    // however long the export takes.
    const TDateTime now = Options.Now != 0 ? Options.Now : Source.Now();
    FView.SetClock([now] { return now; });

    TDateTime first = 0, last = 0;
    if (!RowSpan(FView, first, last))
        first = last = Source.StartDate();
    // FSpanEnd is exclusive: a last finish at 45000.7 gives 45001, so its day is drawn whole.
    // Equal From and To give one day. A lone From after the last finish ends in the exception
    // below.
    FSpanStart = Options.HasFrom ? kwg::DateOf(Options.From) : kwg::DateOf(first);
    FSpanEnd = Options.HasTo ? kwg::DateOf(Options.To) + 1 : kwg::DateOf(last) + 1;
    if (FSpanEnd <= FSpanStart)
        throw Exception("The end of the range lies before its start.");
    // This must precede DateToX(FSpanEnd), which gives the width of the span only when the
    // timeline begins at FSpanStart. The minimum of 1 for width and row height keeps the divisors
    // of the tiling positive.
    FView.Timeline()->SetStartDate(FSpanStart);

    TGtChartTableRows Rows(&FView);
    FSize.ChartWidth = std::max(1, FView.Timeline()->DateToX(FSpanEnd));
    FSize.TableWidth = FTable ? TGtTableColumns().TotalWidth() : 0;
    FSize.HeaderHeight = FView.Timeline()->Height();
    FSize.RowHeight = std::max(1, FView.Options()->DefaultRowHeight());
    FSize.Rows = Rows.RowCount();
}

// The model is the source's, so the private view lets go of it before it is destroyed itself.
TGtPlanDrawing::~TGtPlanDrawing() { FView.SetModel(nullptr); }

void TGtPlanDrawing::PaintSlice(QPainter& Painter, int X, int Width, int FirstRow, int Rows) {
    const int height = FSize.HeaderHeight + Rows * FSize.RowHeight;
    FView.SetViewSize(Width, height);
    // The start is worked out from FSpanStart, not from the previous slice, so rounding does not
    // add up across pages. At half an hour a pixel, X = 96 is 48 hours, or two days after the
    // span's start.
    FView.Timeline()->SetStartDate(FSpanStart + X * FView.Timeline()->HoursPerPixel() / kwg::HoursPerDay);
    // The scroll bar is brought up to date with the new view height before it is moved. FirstRow
    // 20 with rows of 18 pixels gives position 360.
    FView.UpdateVScrollBar();
    FView.VScrollBar()->SetPosition(FirstRow * FSize.RowHeight);
    // The chart first, the table over its left: the painter sets clip rectangles of its own,
    // so what it draws left of the slice (the project line, a header label) must be covered.
    // The selection mark lives on the task; it is taken off for the drawing and put back.
    struct TUnselect {
        TGtTask* Task;
        // A task that is not marked now is left alone, so the destructor cannot mark it by
        // mistake. The destructor also puts the mark back when the painting throws.
        explicit TUnselect(TGtTask* T) : Task(T && T->Selected() ? T : nullptr) {
            if (Task)
                Task->SetSelected(false);
        }
        ~TUnselect() {
            if (Task)
                Task->SetSelected(true);
        }
    } unselect(FSelected);
    Painter.save();
    Painter.translate(FSize.TableWidth, 0);
    PaintGantt(FView, Painter);
    Painter.restore();
    if (FTable) {
        Painter.save();
        Painter.setClipRect(QRect(0, 0, FSize.TableWidth, height));
        // FirstRow is not handed to the table painter; the table can learn it only through FView,
        // which was scrolled above.
        TGtChartTableRows TableRows(&FView);
        FTablePainter.Paint(Painter, QRect(0, 0, FSize.TableWidth, height), TableRows, *FView.Model());
        Painter.restore();
    }
}

int GtPaintPages(QPagedPaintDevice& Device, const TGtChartView& Source, const TGtExportOptions& Options) {
    TGtPlanDrawing Drawing(Source, Options);
    const QRect page = Device.pageLayout().paintRectPixels(Device.logicalDpiX());
    // Chart pixels are drawn at 96 to the inch whatever the device's resolution.
    const double device = Device.logicalDpiX() / 96.0;
    // At 600 dpi the factor is 6.25, so 4800 printable device pixels are 768 chart pixels. The
    // tiling runs before the painter begins, so a page without enough room throws before anything
    // is printed.
    TGtPageSetup Setup{page.width() / device, page.height() / device, FooterHeight, Options.PagesWide};
    const TGtPageGrid Grid = GtTilePages(Drawing.Size(), Setup);
    const TGtDrawingSize& S = Drawing.Size();

    QPainter P;
    if (!P.begin(&Device))
        throw EFCreateError("Cannot start the printout.");
    // In chart pixels, like everything drawn: a point size would be taken at the device's
    // resolution and then scaled once more.
    QFont footer = P.font();
    footer.setPixelSize(11);
    for (int i = 0; i < Grid.Pages(); ++i) {
        // The device already has its first page once the painter has begun; a new one is asked for
        // only between pages, which leaves no blank page at the end.
        if (i > 0 && !Device.newPage())
            throw EFCreateError("Cannot start a new page.");
        const int column = Grid.ColumnOf(i), row = Grid.RowOf(i);
        const int x = column * Grid.SliceWidth;
        // The last column and the last row of pages take what remains: a chart of 2000 in slices
        // of 800 has its third slice at 1600, 400 wide. A plan without rows still gets its page,
        // with rows = 0 and just the header.
        const int width = std::min(Grid.SliceWidth, S.ChartWidth - x);
        const int first = row * Grid.RowsPerPage;
        const int rows = std::max(0, std::min(Grid.RowsPerPage, S.Rows - first));
        P.save();
        P.scale(device * Grid.Scale, device * Grid.Scale);
        Drawing.PaintSlice(P, x, width, first, rows);
        P.restore();
        P.save();
        // The footer leaves out Grid.Scale, so its size and place on the paper stay the same
        // however far the chart is shrunk.
        P.scale(device, device);
        P.setFont(footer);
        P.setPen(Qt::black);
        const QRectF foot(0, Setup.PageHeight - FooterHeight, Setup.PageWidth, FooterHeight);
        P.drawText(foot, Qt::AlignHCenter | Qt::AlignBottom,
                   QStringLiteral("Page %1 of %2").arg(i + 1).arg(Grid.Pages()));
        P.restore();
    }
    P.end();
    return Grid.Pages();
}

bool GtPaperByName(const std::string& Name, int& PageSizeId) {
    std::string n;
    // The cast matters: toupper is undefined for a negative char, which a non-ASCII letter may be.
    for (char c : Name)
        n += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    const std::pair<const char*, QPageSize::PageSizeId> papers[] = {
        {"A4", QPageSize::A4}, {"A3", QPageSize::A3}, {"LETTER", QPageSize::Letter}, {"LEGAL", QPageSize::Legal}};
    for (const auto& [name, id] : papers)
        if (n == name) {
            PageSizeId = static_cast<int>(id);
            return true;
        }
    return false;
}

void GtExportPdf(const TGtChartView& Source, const TGtExportOptions& Options, const std::string& FileName,
                 int PageSizeId, bool Landscape) {
    kwg::ReplaceFile(FileName, [&](const std::string& Temp) {
        QPdfWriter Writer(QString::fromStdString(Temp));
        Writer.setCreator(QStringLiteral("kwgantt"));
        // This makes the device factor in GtPaintPages 1. The layout must be set before that call,
        // which reads the page size from it: A4 upright with these margins is about 718 chart
        // pixels wide.
        Writer.setResolution(96);
        const QPageLayout Layout(QPageSize(static_cast<QPageSize::PageSizeId>(PageSizeId)),
                                 Landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                                 QMarginsF(MarginMm, MarginMm, MarginMm, MarginMm), QPageLayout::Millimeter);
        if (!Writer.setPageLayout(Layout))
            throw EFCreateError("Cannot lay out the pages of \"" + FileName + "\".");
        GtPaintPages(Writer, Source, Options);
    });
}

void GtExportSvg(const TGtChartView& Source, const TGtExportOptions& Options, const std::string& FileName) {
    // Built before ReplaceFile, so a bad range throws before any file is begun.
    TGtPlanDrawing Drawing(Source, Options);
    const TGtDrawingSize& S = Drawing.Size();
    const int width = S.Width();
    const int height = static_cast<int>(S.Height());
    kwg::ReplaceFile(FileName, [&](const std::string& Temp) {
        QSvgGenerator Svg;
        Svg.setFileName(QString::fromStdString(Temp));
        Svg.setSize(QSize(width, height));
        Svg.setViewBox(QRect(0, 0, width, height));
        Svg.setResolution(96);
        Svg.setTitle(QStringLiteral("Gantt chart"));
        QPainter P;
        if (!P.begin(&Svg))
            throw EFCreateError("Cannot write the image \"" + FileName + "\".");
        Drawing.PaintSlice(P, 0, S.ChartWidth, 0, S.Rows);
        // The generator writes out the document when painting ends, so this must happen inside the
        // callback, before the temporary file takes the final name.
        if (!P.end())
            throw EFCreateError("Cannot write the image \"" + FileName + "\".");
    });
}

void GtExportPng(const TGtChartView& Source, const TGtExportOptions& Options, const std::string& FileName) {
    // Written as a negation so that NaN is refused too.
    if (!(Options.Scale > 0) || Options.Scale > 8)
        throw Exception("The scale must lie above 0 and at most 8.");
    TGtPlanDrawing Drawing(Source, Options);
    const TGtDrawingSize& S = Drawing.Size();
    // Rounded up to keep a partly covered last pixel: 1001 at scale 1.5 gives 1502. The sizes stay
    // doubles until the limit is checked, so a huge plan cannot overflow an int.
    const double width = std::ceil(S.Width() * Options.Scale);
    const double height = std::ceil(S.Height() * Options.Scale);
    if (width > GtMaxImageSide || height > GtMaxImageSide)
        throw Exception("The image would be " + std::to_string(static_cast<long long>(width)) + " x " +
                        std::to_string(static_cast<long long>(height)) + " pixels, more than " +
                        std::to_string(GtMaxImageSide) +
                        " on a side: choose a shorter range with --from and --to, or export a PDF.");
    // Within the side limit an image can still need about 4 GB, at four bytes a pixel, hence the
    // null check.
    QImage Image(static_cast<int>(width), static_cast<int>(height), QImage::Format_RGB32);
    if (Image.isNull())
        throw Exception("Not enough memory for an image of " + std::to_string(static_cast<long long>(width)) + " x " +
                        std::to_string(static_cast<long long>(height)) + " pixels: export a PDF instead.");
    // Set before the painter begins, so PaintSlice can go on drawing in chart pixels. A new QImage
    // holds undefined pixels, which the fill replaces.
    Image.setDevicePixelRatio(Options.Scale);
    Image.fill(Qt::white);
    QPainter P(&Image);
    Drawing.PaintSlice(P, 0, S.ChartWidth, 0, S.Rows);
    P.end();
    kwg::ReplaceFile(FileName, [&](const std::string& Temp) {
        if (!Image.save(QString::fromStdString(Temp), "PNG"))
            throw EFCreateError("Cannot write the image \"" + FileName + "\".");
    });
}

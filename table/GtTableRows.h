#pragma once
// The rows the task table shows and the vertical range it shares with the chart: the table
// reads both from here, so that its rows lie where the chart's rows lie, pixel for pixel.
class TGtTask;

class IGtTableRows {
public:
    virtual ~IGtTableRows() = default;
    virtual int RowCount() = 0;
    // None outside 0 .. RowCount() - 1.
    virtual TGtTask* RowTask(int Row) = 0;
    // -1 when the task has no row (hidden under a collapsed parent, filtered out, gone).
    virtual int RowOf(const TGtTask* Task) = 0;
    virtual int RowHeight() const = 0;
    // Height of the header above the rows.
    virtual int HeaderHeight() const = 0;
    // Pixels the rows are scrolled up by; setting it scrolls both sides (clamped to the range).
    virtual int VerticalOffset() const = 0;
    virtual void SetVerticalOffset(int Pixels) = 0;
};

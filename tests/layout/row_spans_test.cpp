// The index of the links that join rows far apart: the links that meet a band of rows, as a
// pass over all of them would find them.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <vector>

#include "layout/GtRowLayout.h"
#include "layout/GtRowSpans.h"
#include "rtl/DateUtils.h"

namespace {

std::multiset<int> Meeting(const TGtRowSpanIndex& Index, int First, int Last) {
    std::multiset<int> found;
    EXPECT_TRUE(Index.ForEachMeeting(First, Last, [&](size_t i) {
        found.insert(static_cast<int>(i));
        return true;
    }));
    return found;
}

std::multiset<int> MeetingByPass(const std::vector<int>& Lo, const std::vector<int>& Hi, int First, int Last) {
    std::multiset<int> found;
    for (size_t i = 0; i < Lo.size() && First <= Last; ++i)
        if (Lo[i] <= Last && Hi[i] >= First)
            found.insert(static_cast<int>(i));
    return found;
}

TEST(RowSpans, FindsWhatAPassOverAllSpansFinds) {
    std::mt19937 random(11);
    // Around the block size, many spans with short and long ones, and rows far more than spans.
    struct TCase {
        int Spans, Rows, MaxLength;
    };
    const TCase cases[] = {{0, 10, 5}, {1, 10, 5}, {15, 100, 50}, {16, 100, 50}, {17, 100, 50},
                           {2000, 5000, 3000}, {3000, 3000, 10}, {50, 10000000, 2000000}};
    for (const TCase& c : cases) {
        std::vector<int> lo, hi;
        for (int i = 0; i < c.Spans; ++i) {
            const int a = static_cast<int>(random() % static_cast<unsigned>(c.Rows));
            const int b = std::min(c.Rows - 1, a + static_cast<int>(random() % static_cast<unsigned>(c.MaxLength + 1)));
            lo.push_back(a);
            hi.push_back(b);
        }
        TGtRowSpanIndex index;
        index.Build(lo, hi);
        std::vector<std::pair<int, int>> bands = {{0, 0}, {0, c.Rows - 1}, {c.Rows - 1, c.Rows - 1}, {5, 4},
                                                  {c.Rows, c.Rows + 10}, {-10, -1}};
        for (int k = 0; k < 200; ++k) {
            const int f = static_cast<int>(random() % static_cast<unsigned>(c.Rows));
            bands.emplace_back(f, f + static_cast<int>(random() % 60));
        }
        for (auto [first, last] : bands)
            ASSERT_EQ(Meeting(index, first, last), MeetingByPass(lo, hi, first, last))
                << c.Spans << " spans, band " << first << ".." << last;
    }
}

TEST(RowSpans, StopsWhenTheCallerSaysSo) {
    TGtRowSpanIndex index;
    index.Build(std::vector<int>(100, 0), std::vector<int>(100, 500));
    int calls = 0;
    EXPECT_FALSE(index.ForEachMeeting(10, 20, [&](size_t) { return ++calls < 3; }));
    EXPECT_EQ(calls, 3);
}

TDateTime Day(int N) { return kwg::EncodeDate(2027, 3, 1) + N + 8.0 / 24; }

// 300 top-level tasks, one a row, and the links the test joins.
struct TRows {
    TGtCalendar Calendar;
    TGtSimpleModel Model;
    std::vector<TGtTask*> Tasks;
    TRows() {
        Model.SetDefaultCalendar(&Calendar);
        for (int i = 0; i < 300; ++i) {
            TGtTask* t = Model.AddTask();
            t->Durations()->First()->SetStartAndHours(8, Day(i));
            Tasks.push_back(t);
        }
    }
    void Join(int P, int S) {
        bool joined = false;
        Model.JoinRelationship(Tasks[static_cast<size_t>(P)], Tasks[static_cast<size_t>(S)], joined, ndFS);
    }
    // The rows (predecessor, successor) of the links LinksNear gives for a band, in its order.
    std::vector<std::pair<int, int>> Near(TGtRowLayout& Layout, int First, int Last) {
        std::vector<int> codes;
        EXPECT_TRUE(Layout.LinksNear(&Model, First, Last, codes));
        std::vector<std::pair<int, int>> rows;
        for (int code : codes)
            rows.emplace_back(Layout.LinkEntry(code).RowP, Layout.LinkEntry(code).RowS);
        return rows;
    }
};

TEST(RowSpans, LinksFarApartReachTheBandsTheyCross) {
    TRows p;
    p.Join(0, 250);  // crosses everything up to row 250
    p.Join(20, 120); // over the middle
    p.Join(100, 110); // a short one
    p.Join(200, 299);
    TGtRowLayout layout;
    layout.Rebuild(&p.Model);
    using TRowPairs = std::vector<std::pair<int, int>>;
    EXPECT_EQ(p.Near(layout, 105, 106), (TRowPairs{{0, 250}, {20, 120}, {100, 110}}));
    EXPECT_EQ(p.Near(layout, 150, 160), (TRowPairs{{0, 250}}));
    EXPECT_EQ(p.Near(layout, 260, 270), (TRowPairs{{200, 299}}));
    EXPECT_EQ(p.Near(layout, 299, 299), (TRowPairs{{200, 299}}));

    // The links of another set, laid out anew: the band finds those, not the ones before.
    p.Model.DeleteRelationship(p.Model.Relationships()->Items(0));
    p.Join(140, 290);
    layout.Rebuild(&p.Model);
    EXPECT_EQ(p.Near(layout, 150, 160), (TRowPairs{{140, 290}}));
    EXPECT_EQ(p.Near(layout, 5, 10), TRowPairs{});
}

} // namespace

/*
 * Checks text conversion, component ownership and event delegates by what their callers can
 * observe. Conversions are given both well-formed and malformed text, and doubles are compared
 * exactly, so a lost last bit fails. Component tests delete owners, children and link targets in
 * different orders, then look at counts and links for leftovers. Delegate tests read call counters
 * to see which target ran after a copy, move or assignment.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <stdexcept>
#include <vector>

#include "rtl/Classes.h"
#include "rtl/SysUtils.h"

using namespace kwg;

TEST(SysUtils, Integers) {
    EXPECT_EQ(StrToInt(" 42 "), 42);
    EXPECT_EQ(StrToInt("-7"), -7);
    // 99999999999 would fit in 64 bits, so its rejection pins a narrower range instead of silent
    // truncation.
    for (const char* bad : {"", "4x", "99999999999", "--1", "1.5"}) {
        EXPECT_THROW(StrToInt(bad), EConvertError) << bad;
    }
    try {
        StrToInt("abc");
    } catch (const EConvertError& e) {
        EXPECT_STREQ(e.what(), "'abc' is not a valid integer value");
    }
    // The writers' form without an allocation is IntToStr's, to the widest values.
    char buf[24];
    // INT64_MIN has no positive counterpart, so negating it before taking digits would overflow.
    // Its text is the longest here, 20 characters with the sign, and fits in buf.
    for (std::int64_t v : {std::int64_t(0), std::int64_t(-1), std::int64_t(2147483647), INT64_MIN, INT64_MAX})
        EXPECT_EQ(IntToText(v, buf), IntToStr(v)) << v;
}

TEST(SysUtils, FloatsAndBooleansAreLocaleFree) {
    EXPECT_EQ(StrToFloat("0.5"), 0.5);
    // The value is 39083 days plus 10/24. It needs 17 significant digits, so formatting with fewer
    // would not parse back to the same double.
    EXPECT_EQ(StrToFloat(FloatToStr(39083.416666666664)), 39083.416666666664);
    EXPECT_THROW(StrToFloat("1,5"), EConvertError);
    EXPECT_THROW(StrToFloat("nan"), EConvertError);
    EXPECT_EQ(BoolToStr(true), "True");
    EXPECT_EQ(BoolToText(false), BoolToStr(false));
    EXPECT_EQ(BoolToStr(false, false), "0");
    EXPECT_TRUE(StrToBool("true"));
    EXPECT_FALSE(StrToBool("0"));
    EXPECT_THROW(StrToBool("yes"), EConvertError);
}

TEST(SysUtils, DateTimeTextRoundTrips) {
    const double v = EncodeDateTime(2007, 1, 8, 11, 0, 0, 0);
    EXPECT_EQ(DateTimeToStr(v), "2007-01-08 11:00:00");
    EXPECT_EQ(DateTimeToStr(EncodeDate(2007, 1, 8)), "2007-01-08");
    EXPECT_EQ(StrToDateTime("2007-01-08 11:00:00"), v);
    EXPECT_EQ(StrToDateTime("2007-01-08T11:00"), v);
    EXPECT_EQ(DateTimeToISO(v), "2007-01-08T11:00:00.000");
    EXPECT_EQ(StrToDateTime("2007-01-08T11:00:00.250"), EncodeDateTime(2007, 1, 8, 11, 0, 0, 250));
    // In turn: a day the month lacks, an hour out of range, missing zero padding, trailing text,
    // no text, and a colon with no seconds after it.
    for (const char* bad : {"2007-02-30", "2007-01-08 25:00", "2007-1-8", "2007-01-08x", "", "2007-01-08 11:00:"}) {
        EXPECT_THROW(StrToDateTime(bad), EConvertError) << bad;
    }
}

namespace {
// Holds a non-owning pointer to another component and relies on that component's removal notice to
// clear it.
struct Watcher : TComponent {
    using TComponent::TComponent;
    TComponent* Link = nullptr;
    void SetLink(TComponent* c) {
        Link = c;
        if (c)
            c->FreeNotification(this);
    }
    void Notification(TComponent* c, TOperation op) override {
        TComponent::Notification(c, op);
        // Notices can concern components other than the linked one, so the pointer is compared
        // before clearing. Without this, Link would dangle once its target is freed.
        if (op == opRemove && c == Link)
            Link = nullptr;
    }
    int LoadedCount = 0;
    void Loaded() override { ++LoadedCount; }
};
struct Plain : TPersistent {
    int X = 0;
    void AssignTo(TPersistent* d) override {
        if (auto* p = dynamic_cast<Plain*>(d)) {
            p->X = X;
            return;
        }
        // Reached when the destination is not a Plain; the base version raises the assign error.
        TPersistent::AssignTo(d);
    }
};
struct Other : TPersistent {};
} // namespace

TEST(Classes, OwnerFreesChildrenAndLinksAreCleared) {
    auto owner = std::make_unique<Watcher>();
    auto* a = new Watcher(owner.get());
    auto* b = new Watcher(owner.get());
    Watcher outside;
    outside.SetLink(a);
    b->SetLink(a);
    EXPECT_EQ(owner->ComponentCount(), 2);
    // Deleting an owned child directly must also take it off the owner's list, or the later
    // owner.reset() would free it a second time.
    delete a;
    EXPECT_EQ(outside.Link, nullptr);
    EXPECT_EQ(b->Link, nullptr);
    EXPECT_EQ(owner->ComponentCount(), 1);
    // b dies through its owner this time, and the outside link must still be told.
    outside.SetLink(b);
    owner.reset();
    EXPECT_EQ(outside.Link, nullptr);
}

// More links than a component holds in place: order, removal from the middle and the links
// back must survive the move to the larger list.
TEST(Classes, ManyComponentsAndLinksKeepTheirOrder) {
    struct Logged : Watcher {
        Logged(TComponent* Owner, std::vector<int>* Log, int Id) : Watcher(Owner), FLog(Log), FId(Id) {}
        ~Logged() override { FLog->push_back(FId); }
        std::vector<int>* FLog;
        int FId;
    };
    // Declared before owner so that it outlives the kids, whose destructors write to it even if an
    // assertion leaves the test early.
    std::vector<int> freed;
    auto owner = std::make_unique<Watcher>();
    auto hub = std::make_unique<Watcher>();
    std::vector<Logged*> kids;
    for (int i = 0; i < 10; ++i) {
        kids.push_back(new Logged(owner.get(), &freed, i));
        kids.back()->SetLink(hub.get());
        // SetLink already made this same call, so each kid registers twice with the hub. Neither
        // entry may remain once the kid is deleted.
        hub->FreeNotification(kids.back());
    }
    // First, middle and last positions. The freed pointers stay in kids, so later steps reach it
    // only through the indices in left.
    for (int i : {0, 4, 9})
        delete kids[static_cast<size_t>(i)];
    ASSERT_EQ(owner->ComponentCount(), 7);
    const std::vector<int> left = {1, 2, 3, 5, 6, 7, 8};
    for (size_t i = 0; i < left.size(); ++i)
        EXPECT_EQ(owner->Components(static_cast<int>(i)), kids[static_cast<size_t>(left[i])]);
    EXPECT_THROW(owner->Components(7), std::out_of_range);
    EXPECT_THROW(owner->Components(-1), std::out_of_range);
    hub.reset();
    for (int i : left)
        EXPECT_EQ(kids[static_cast<size_t>(i)]->Link, nullptr) << i;
    // Drops the ids 0, 4 and 9 logged by the direct deletes, leaving only the owner's own order to
    // compare.
    freed.clear();
    owner.reset();
    EXPECT_EQ(freed, (std::vector<int>{8, 7, 6, 5, 3, 2, 1})); // last made goes first
}

TEST(Classes, LoadedRunsOncePerComponent) {
    Watcher form;
    auto* child = new Watcher(&form);
    // Called on the form alone; the child sees the loading state through its owner.
    form.BeginLoad();
    EXPECT_TRUE(child->IsLoading());
    form.EndLoad();
    EXPECT_EQ(child->LoadedCount, 1);
    EXPECT_EQ(form.LoadedCount, 1);
}

TEST(Classes, AssignCopiesOrFailsWithTheAssignError) {
    Plain a, b;
    a.X = 5;
    b.Assign(&a);
    EXPECT_EQ(b.X, 5);
    Other o;
    // The source's AssignTo does the copying, so a Plain source meets an Other destination here
    // and falls through to the base class.
    EXPECT_THROW(o.Assign(&a), EAssignError);
    EXPECT_THROW(a.Assign(nullptr), EAssignError);
}

TEST(Delegate, EqualityComparesObjectAndMethod) {
    struct L {
        int n = 0;
        void On(TObject*) { ++n; }
        void Other(TObject*) {}
    } x, y;
    auto d1 = TNotifyEvent::Bind<&L::On>(&x);
    EXPECT_TRUE(d1 == TNotifyEvent::Bind<&L::On>(&x));
    EXPECT_FALSE(d1 == TNotifyEvent::Bind<&L::On>(&y));
    EXPECT_FALSE(d1 == TNotifyEvent::Bind<&L::Other>(&x));
    d1(nullptr);
    EXPECT_EQ(x.n, 1);
    TNotifyEvent empty;
    EXPECT_FALSE(empty);
}

// Copies and moves between bound and callable delegates: each takes exactly the source's
// target, and a callable it held before does not survive.
TEST(Delegate, CopiesAndMovesTakeTheSourcesTarget) {
    struct L {
        int n = 0;
        void On(TObject*) { ++n; }
    } x;
    int calls = 0;
    const auto bound = TNotifyEvent::Bind<&L::On>(&x);
    // The closure refers to calls, so copies of this delegate must not run after that variable is
    // gone.
    const auto callable = TNotifyEvent::FromCallable([&calls](TObject*) { ++calls; });

    TNotifyEvent a = callable; // copy of a callable
    EXPECT_TRUE(a == callable);
    a(nullptr);
    EXPECT_EQ(calls, 1);
    // The next call must raise x.n to 1 and leave calls at 1, proving that the replaced callable
    // no longer runs.
    a = bound; // a bound delegate over a callable one
    EXPECT_TRUE(a == bound);
    a(nullptr);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(x.n, 1);
    a = callable; // and back
    a(nullptr);
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(x.n, 1);
    a = TNotifyEvent();
    EXPECT_FALSE(a);

    TNotifyEvent b = callable;
    TNotifyEvent c = std::move(b);
    EXPECT_TRUE(c == callable);
    c(nullptr);
    EXPECT_EQ(calls, 3);
    // A temporary on the right makes this a move assignment, unlike the copies into a above.
    c = TNotifyEvent(bound);
    c(nullptr);
    EXPECT_EQ(calls, 3);
    EXPECT_EQ(x.n, 2);
    TNotifyEvent d = std::move(c);
    EXPECT_TRUE(d == bound);
}

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>

#include "notify/GtNotify.h"

namespace {
struct Listener {
    std::string* log;
    char tag;
    void OnNotify(TObject*) { *log += tag; }
    void Throw(TObject*) { throw EGtError("stop"); }
};
} // namespace

TEST(NotifyHelper, CallsInRegistrationOrderOnceEach) {
    TObject owner;
    TGtNotifyHelper h(&owner);
    std::string log;
    Listener a{&log, 'a'}, b{&log, 'b'};
    h.Notify(); // nothing registered: nothing happens
    EXPECT_EQ(h.AddNotifier(TNotifyEvent::Bind<&Listener::OnNotify>(&a)), 0);
    h.AddNotifier(TNotifyEvent::Bind<&Listener::OnNotify>(&b));
    h.AddNotifier(TNotifyEvent::Bind<&Listener::OnNotify>(&a)); // already there
    EXPECT_EQ(h.Count(), 2);
    EXPECT_EQ(h.IndexOfNotifier(TNotifyEvent::Bind<&Listener::OnNotify>(&b)), 1);
    h.Notify();
    EXPECT_EQ(log, "ab");
    h.RemoveNotifier(TNotifyEvent::Bind<&Listener::OnNotify>(&a));
    h.RemoveNotifier(TNotifyEvent::Bind<&Listener::Throw>(&a)); // never added
    h.Notify();
    EXPECT_EQ(log, "abb");
}

TEST(NotifyHelper, AThrowingListenerEndsThePass) {
    TObject owner;
    TGtNotifyHelper h(&owner);
    std::string log;
    Listener a{&log, 'a'}, b{&log, 'b'};
    h.AddNotifier(TNotifyEvent::Bind<&Listener::Throw>(&a));
    h.AddNotifier(TNotifyEvent::Bind<&Listener::OnNotify>(&b));
    EXPECT_THROW(h.Notify(), EGtError);
    EXPECT_EQ(log, "");
}

// Listeners that change the list while a pass runs: one removed (or destroyed, which removes
// it) is not called after its removal; one added is called from the next pass on.
TEST(NotifyHelper, ListChangesDuringAPassTakeEffectAtOnce) {
    TObject owner;
    TGtNotifyHelper h(&owner);
    std::string log;
    Listener a{&log, 'a'}, c{&log, 'c'}, d{&log, 'd'};
    auto b = std::make_unique<Listener>(Listener{&log, 'b'});
    const TNotifyEvent A = TNotifyEvent::Bind<&Listener::OnNotify>(&a);
    const TNotifyEvent C = TNotifyEvent::Bind<&Listener::OnNotify>(&c);
    const TNotifyEvent D = TNotifyEvent::Bind<&Listener::OnNotify>(&d);
    TNotifyEvent B = TNotifyEvent::Bind<&Listener::OnNotify>(b.get());
    bool once = true;
    // The first listener destroys b, removes c and adds d, the first time only.
    h.AddNotifier(TNotifyEvent::FromCallable([&](TObject*) {
        log += '[';
        if (!std::exchange(once, false))
            return;
        h.RemoveNotifier(B);
        b.reset();
        h.RemoveNotifier(C);
        EXPECT_EQ(h.Count(), 2);
        EXPECT_EQ(h.IndexOfNotifier(A), 1);
        EXPECT_EQ(h.IndexOfNotifier(C), -1);
        EXPECT_EQ(h.AddNotifier(D), 2);
    }));
    h.AddNotifier(B);
    h.AddNotifier(C);
    h.AddNotifier(A);
    h.Notify();
    EXPECT_EQ(log, "[a");
    EXPECT_EQ(h.Count(), 3);
    EXPECT_EQ(h.IndexOfNotifier(D), 2);
    h.Notify();
    EXPECT_EQ(log, "[a[ad");
}

TEST(NotifyHelper, ANestedPassSeesRemovalsOfTheOuterOne) {
    TObject owner;
    TGtNotifyHelper h(&owner);
    std::string log;
    Listener x{&log, 'x'};
    const TNotifyEvent X = TNotifyEvent::Bind<&Listener::OnNotify>(&x);
    int depth = 0;
    h.AddNotifier(TNotifyEvent::FromCallable([&](TObject*) {
        log += '(';
        if (depth++ == 0) {
            h.RemoveNotifier(X);
            h.Notify(); // runs inside the outer pass
            h.AddNotifier(X); // appended: not part of the outer pass
        }
        log += ')';
    }));
    h.AddNotifier(X);
    h.Notify();
    EXPECT_EQ(log, "(())");
    EXPECT_EQ(h.Count(), 2);
    depth = 1;
    h.Notify();
    EXPECT_EQ(log, "(())()x");
}

// A throwing listener still ends its pass cleanly: removals made before it are applied.
TEST(NotifyHelper, RemovalsSurviveAThrowingListener) {
    TObject owner;
    TGtNotifyHelper h(&owner);
    std::string log;
    Listener a{&log, 'a'}, t{&log, 't'};
    const TNotifyEvent A = TNotifyEvent::Bind<&Listener::OnNotify>(&a);
    h.AddNotifier(TNotifyEvent::FromCallable([&](TObject*) { h.RemoveNotifier(A); }));
    h.AddNotifier(TNotifyEvent::Bind<&Listener::Throw>(&t));
    h.AddNotifier(A);
    EXPECT_THROW(h.Notify(), EGtError);
    EXPECT_EQ(h.Count(), 2);
    EXPECT_EQ(h.IndexOfNotifier(A), -1);
    EXPECT_EQ(log, "");
}

// The first listener leaving, outside a pass and inside one: the others keep their order.
TEST(NotifyHelper, TheFirstListenerLeaves) {
    TObject owner;
    TGtNotifyHelper h(&owner);
    std::string log;
    Listener a{&log, 'a'}, b{&log, 'b'}, c{&log, 'c'};
    const TNotifyEvent A = TNotifyEvent::Bind<&Listener::OnNotify>(&a);
    const TNotifyEvent B = TNotifyEvent::Bind<&Listener::OnNotify>(&b);
    const TNotifyEvent C = TNotifyEvent::Bind<&Listener::OnNotify>(&c);
    h.AddNotifier(A);
    h.RemoveNotifier(A);
    EXPECT_EQ(h.Count(), 0);
    h.Notify();
    EXPECT_EQ(log, "");
    h.AddNotifier(A);
    h.AddNotifier(B);
    h.AddNotifier(C);
    h.RemoveNotifier(A);
    EXPECT_EQ(h.IndexOfNotifier(C), 1);
    h.Notify();
    EXPECT_EQ(log, "bc");
    // Inside a pass: the first removes itself, the rest of the pass still runs, and the list
    // closes up once the pass ends.
    h.RemoveNotifier(B);
    h.RemoveNotifier(C);
    TNotifyEvent Self;
    Self = TNotifyEvent::FromCallable([&](TObject*) {
        log += '-';
        h.RemoveNotifier(Self);
    });
    h.AddNotifier(Self);
    h.AddNotifier(B);
    h.AddNotifier(C);
    log.clear();
    h.Notify();
    EXPECT_EQ(log, "-bc");
    EXPECT_EQ(h.Count(), 2);
    EXPECT_EQ(h.IndexOfNotifier(B), 0);
    EXPECT_EQ(h.IndexOfNotifier(C), 1);
    h.Notify();
    EXPECT_EQ(log, "-bcbc");
}

TEST(ColorVisible, ChangesNotifyOnceAndAssignIsSilent) {
    TGtColorVisible a, b;
    int changes = 0;
    a.OnChange = TNotifyEvent::FromCallable([&](TObject*) { ++changes; });
    a.SetColor(0);
    EXPECT_EQ(changes, 0);
    a.SetColor(0xFF);
    a.SetVisible(true);
    EXPECT_EQ(changes, 2);
    b.OnChange = a.OnChange;
    b.Assign(&a);
    EXPECT_EQ(b.Color(), 0xFF);
    EXPECT_TRUE(b.Visible());
    EXPECT_EQ(changes, 2);
    TGtNotifyHelper foreign(nullptr);
    EXPECT_THROW(foreign.Assign(&a), EAssignError);
    TGtLock lock;
    lock.Enter();
    lock.Enter(); // recursive
    lock.Leave();
    lock.Leave();
}

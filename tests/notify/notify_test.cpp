#include <gtest/gtest.h>

#include <string>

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

#pragma once
// The observer protocol shared by every watched class, the recursive lock, the components'
// base exception and the colour-with-visibility setting.
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

#include "rtl/Classes.h"
#include "rtl/Delegate.h"
#include "rtl/Exceptions.h"
#include "rtl/SmallVector.h"

using TColor = std::int32_t; // $00BBGGRR; negative values are system colours

class EGtError : public Exception {
public:
    using Exception::Exception;
};

class IGtNotifier {
public:
    virtual ~IGtNotifier() = default;
    virtual int Notify() = 0;
    virtual int IndexOfNotifier(const TNotifyEvent& Listener) = 0;
    virtual int AddNotifier(const TNotifyEvent& Listener) = 0;
    virtual void RemoveNotifier(const TNotifyEvent& Listener) = 0;
};

class TGtNotifyHelper : public TPersistent, public IGtNotifier {
public:
    explicit TGtNotifyHelper(TObject* AOwner) : FOwner(AOwner) {}
    int Notify() override;
    int IndexOfNotifier(const TNotifyEvent& Listener) override;
    int AddNotifier(const TNotifyEvent& Listener) override;
    void RemoveNotifier(const TNotifyEvent& Listener) override;
    int Count() const { return static_cast<int>(FItems.size()) - FRemovedInPass; }

private:
    // The listeners in order, the first held in place: most watched objects have exactly one,
    // and a calendar alone has a score of them.
    using TListeners = kwg::TSmallVector<TNotifyEvent, 1>;
    // While a pass runs, a removed listener's record is emptied in place rather than erased,
    // so that the pass skips it without its positions shifting; the outermost pass compacts.
    TListeners FItems;
    TObject* FOwner;
    int FPassDepth = 0;
    int FRemovedInPass = 0;
};

// Forwards the four protocol operations to an owned helper; watched classes derive from it.
class TGtNotifierImpl : public IGtNotifier {
public:
    explicit TGtNotifierImpl(TObject* AOwner) : FNotifyHelper(AOwner) {}
    int Notify() override { return FNotifyHelper.Notify(); }
    int IndexOfNotifier(const TNotifyEvent& Listener) override { return FNotifyHelper.IndexOfNotifier(Listener); }
    int AddNotifier(const TNotifyEvent& Listener) override { return FNotifyHelper.AddNotifier(Listener); }
    void RemoveNotifier(const TNotifyEvent& Listener) override { FNotifyHelper.RemoveNotifier(Listener); }

protected:
    TGtNotifyHelper FNotifyHelper;
};

class TGtLock {
public:
    void Enter() { FSection.lock(); }
    void Leave() { FSection.unlock(); }

private:
    std::recursive_mutex FSection;
};

// Holds a TGtLock for a scope.
class TGtLockGuard {
public:
    explicit TGtLockGuard(TGtLock& L) : FLock(L) { FLock.Enter(); }
    ~TGtLockGuard() { FLock.Leave(); }
    TGtLockGuard(const TGtLockGuard&) = delete;
    TGtLockGuard& operator=(const TGtLockGuard&) = delete;

private:
    TGtLock& FLock;
};

class TGtColorVisible : public TPersistent {
public:
    TColor Color() const { return FColor; }
    virtual void SetColor(TColor Value);
    bool Visible() const { return FVisible; }
    virtual void SetVisible(bool Value);
    TNotifyEvent OnChange;

protected:
    void AssignTo(TPersistent* Dest) override;
    virtual void Changed();

private:
    TColor FColor = 0;
    bool FVisible = false;
};

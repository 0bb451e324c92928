#pragma once
// Bound member callbacks (events). A delegate is an object pointer plus a member function;
// two delegates are equal when both halves are equal, which is what listener lists rely on.
// A delegate may instead hold a callable (for tests and glue code); such a delegate equals only
// its own copies.
#include <atomic>
#include <cstdint>
#include <functional>
#include <utility>

template <typename Signature> class TDelegate;

template <typename R, typename... Args> class TDelegate<R(Args...)> {
public:
    TDelegate() = default;
    TDelegate(std::nullptr_t) {}
    // Most delegates are bound methods: their copies leave the empty callable alone rather
    // than copying and swapping it.
    TDelegate(const TDelegate& Other) : FObject(Other.FObject), FThunk(Other.FThunk), FId(Other.FId) {
        if (Other.FCallable)
            FCallable = Other.FCallable;
    }
    TDelegate(TDelegate&& Other) noexcept : FObject(Other.FObject), FThunk(Other.FThunk), FId(Other.FId) {
        if (Other.FCallable)
            FCallable = std::move(Other.FCallable);
    }
    TDelegate& operator=(const TDelegate& Other) {
        FObject = Other.FObject;
        FThunk = Other.FThunk;
        FId = Other.FId;
        if (Other.FCallable || FCallable)
            FCallable = Other.FCallable;
        return *this;
    }
    TDelegate& operator=(TDelegate&& Other) noexcept {
        FObject = Other.FObject;
        FThunk = Other.FThunk;
        FId = Other.FId;
        if (Other.FCallable || FCallable)
            FCallable = std::move(Other.FCallable);
        return *this;
    }
    ~TDelegate() = default;

    // TDelegate<void(TObject*)>::Bind<&TFoo::Handler>(foo)
    template <auto Method, typename C> static TDelegate Bind(C* obj) {
        TDelegate d;
        d.FObject = const_cast<void*>(static_cast<const void*>(obj));
        d.FThunk = &Thunk<C, Method>;
        return d;
    }

    template <typename F> static TDelegate FromCallable(F&& f) {
        TDelegate d;
        d.FCallable = std::function<R(Args...)>(std::forward<F>(f));
        d.FId = NextId();
        return d;
    }

    explicit operator bool() const { return FThunk != nullptr || static_cast<bool>(FCallable); }
    bool Assigned() const { return static_cast<bool>(*this); }

    R operator()(Args... args) const {
        if (FThunk)
            return FThunk(FObject, std::forward<Args>(args)...);
        return FCallable(std::forward<Args>(args)...);
    }

    friend bool operator==(const TDelegate& a, const TDelegate& b) {
        if (a.FThunk || b.FThunk)
            return a.FThunk == b.FThunk && a.FObject == b.FObject;
        return a.FId == b.FId;
    }

    void* Object() const { return FObject; }

private:
    using ThunkFn = R (*)(void*, Args...);
    template <typename C, auto Method> static R Thunk(void* obj, Args... args) {
        return (static_cast<C*>(obj)->*Method)(std::forward<Args>(args)...);
    }
    static std::uint64_t NextId() {
        static std::atomic<std::uint64_t> counter{0};
        return ++counter;
    }

    void* FObject = nullptr;
    ThunkFn FThunk = nullptr;
    std::function<R(Args...)> FCallable;
    std::uint64_t FId = 0;
};

class TObject;
// The plain event: the sender only.
using TNotifyEvent = TDelegate<void(TObject*)>;

#include "notify/GtNotify.h"

#include <utility>

int TGtNotifyHelper::Notify() {
    // Nobody to tell (an object still being set up): no pass. Emptied records count in the
    // size, so there is nothing to compact either.
    if (FItems.size() == 0)
        return 0;
    // Listeners may add or remove listeners, or destroy themselves, while the pass runs: the
    // pass calls only those that were registered when it began and are still registered.
    struct TPass {
        TGtNotifyHelper& H;
        explicit TPass(TGtNotifyHelper& AH) : H(AH) { ++H.FPassDepth; }
        ~TPass() {
            if (--H.FPassDepth == 0 && H.FRemovedInPass > 0) {
                H.FItems.erase_if([](const TNotifyEvent& E) { return !E; });
                H.FRemovedInPass = 0;
            }
        }
    } pass(*this);
    for (std::size_t i = 0, n = FItems.size(); i < n; ++i) {
        // A copy: the listener may append to the list, which moves its records.
        const TNotifyEvent listener = FItems[i];
        if (listener)
            listener(FOwner);
    }
    return 0;
}

int TGtNotifyHelper::IndexOfNotifier(const TNotifyEvent& Listener) {
    for (int i = static_cast<int>(FItems.size()) - 1; i >= 0; --i)
        if (FItems[static_cast<size_t>(i)] && FItems[static_cast<size_t>(i)] == Listener) {
            if (FRemovedInPass == 0)
                return i;
            // Positions count registered listeners only.
            int registered = 0;
            for (int k = 0; k < i; ++k)
                registered += static_cast<bool>(FItems[static_cast<size_t>(k)]);
            return registered;
        }
    return -1;
}

int TGtNotifyHelper::AddNotifier(const TNotifyEvent& Listener) {
    const int i = IndexOfNotifier(Listener);
    if (i >= 0)
        return i;
    FItems.push_back(Listener);
    return Count() - 1;
}

void TGtNotifyHelper::RemoveNotifier(const TNotifyEvent& Listener) {
    for (std::size_t i = FItems.size(); i-- > 0;)
        if (FItems[i] && FItems[i] == Listener) {
            if (FPassDepth > 0) {
                FItems[i] = TNotifyEvent();
                ++FRemovedInPass;
            } else {
                FItems.erase(i);
            }
            return;
        }
}

void TGtColorVisible::SetColor(TColor Value) {
    if (Value == FColor)
        return;
    FColor = Value;
    Changed();
}

void TGtColorVisible::SetVisible(bool Value) {
    if (Value == FVisible)
        return;
    FVisible = Value;
    Changed();
}

void TGtColorVisible::Changed() {
    if (OnChange)
        OnChange(this);
}

void TGtColorVisible::AssignTo(TPersistent* Dest) {
    if (auto* d = dynamic_cast<TGtColorVisible*>(Dest)) {
        d->FVisible = FVisible;
        d->FColor = FColor;
        return;
    }
    TPersistent::AssignTo(Dest);
}

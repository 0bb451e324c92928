#include "notify/GtNotify.h"

int TGtNotifyHelper::Notify() {
    // A copy: a listener may register or remove listeners while the pass runs.
    const std::vector<TNotifyEvent> items = FItems;
    for (const TNotifyEvent& listener : items)
        listener(FOwner);
    return 0;
}

int TGtNotifyHelper::IndexOfNotifier(const TNotifyEvent& Listener) {
    for (int i = static_cast<int>(FItems.size()) - 1; i >= 0; --i)
        if (FItems[static_cast<size_t>(i)] == Listener)
            return i;
    return -1;
}

int TGtNotifyHelper::AddNotifier(const TNotifyEvent& Listener) {
    const int i = IndexOfNotifier(Listener);
    if (i >= 0)
        return i;
    FItems.push_back(Listener);
    return static_cast<int>(FItems.size()) - 1;
}

void TGtNotifyHelper::RemoveNotifier(const TNotifyEvent& Listener) {
    const int i = IndexOfNotifier(Listener);
    if (i >= 0)
        FItems.erase(FItems.begin() + i);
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

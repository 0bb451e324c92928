#include "rtl/Classes.h"

#include <algorithm>
#include <cxxabi.h>
#include <typeinfo>

std::string TObject::ClassName() const {
    const char* mangled = typeid(*this).name();
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(mangled, nullptr, nullptr, &status),
                                                     std::free);
    return status == 0 && demangled ? std::string(demangled.get()) : std::string(mangled);
}

void TPersistent::Assign(TPersistent* Source) {
    if (Source == nullptr)
        AssignError(nullptr);
    Source->AssignTo(this);
}

void TPersistent::AssignTo(TPersistent* Dest) { Dest->AssignError(this); }

void TPersistent::AssignError(TPersistent* Source) {
    const std::string from = Source ? Source->ClassName() : std::string("nil");
    throw EAssignError("Cannot assign a " + from + " to a " + ClassName() + ".");
}

TComponent::TComponent(TComponent* AOwner) {
    if (AOwner)
        AOwner->InsertComponent(this);
}

TComponent::~TComponent() {
    BeginDestroy();
    // Owned components go first, last created first.
    while (!FComponents.empty()) {
        TComponent* child = FComponents.back();
        delete child; // removes itself from FComponents
    }
    if (FOwner)
        FOwner->RemoveComponent(this);
}

void TComponent::BeginDestroy() {
    if (FDestroying)
        return;
    FDestroying = true;
    while (!FFreeNotifies.empty()) {
        TComponent* other = FFreeNotifies.back();
        FFreeNotifies.pop_back();
        auto& back = other->FFreeNotifies;
        back.erase(std::remove(back.begin(), back.end(), this), back.end());
        other->Notification(this, opRemove);
    }
}

TComponent* TComponent::FindComponent(const std::string& AName) const {
    if (AName.empty())
        return nullptr;
    for (TComponent* c : FComponents)
        if (c->FName == AName)
            return c;
    return nullptr;
}

namespace {
// The lists of components are short: they start with room for a few, allocated once.
void AddTo(std::vector<TComponent*>& List, TComponent* AComponent) {
    if (List.empty())
        List.reserve(4);
    List.push_back(AComponent);
}
} // namespace

void TComponent::FreeNotification(TComponent* AComponent) {
    if (AComponent == nullptr || AComponent == this)
        return;
    if (std::find(FFreeNotifies.begin(), FFreeNotifies.end(), AComponent) == FFreeNotifies.end())
        AddTo(FFreeNotifies, AComponent);
    auto& other = AComponent->FFreeNotifies;
    if (std::find(other.begin(), other.end(), this) == other.end())
        AddTo(other, this);
}

void TComponent::RemoveFreeNotification(TComponent* AComponent) {
    if (AComponent == nullptr)
        return;
    FFreeNotifies.erase(std::remove(FFreeNotifies.begin(), FFreeNotifies.end(), AComponent), FFreeNotifies.end());
    auto& other = AComponent->FFreeNotifies;
    other.erase(std::remove(other.begin(), other.end(), this), other.end());
}

void TComponent::Notification(TComponent* AComponent, TOperation Operation) {
    if (Operation == opRemove && AComponent != nullptr)
        RemoveFreeNotification(AComponent);
    // Broadcast to the owned components, as an owner tells its children of a sibling's removal.
    for (size_t i = FComponents.size(); i-- > 0;) {
        if (i < FComponents.size() && FComponents[i] != AComponent)
            FComponents[i]->Notification(AComponent, Operation);
    }
}

void TComponent::InsertComponent(TComponent* AComponent) {
    AddTo(FComponents, AComponent);
    AComponent->FOwner = this;
}

void TComponent::RemoveComponent(TComponent* AComponent) {
    FComponents.erase(std::remove(FComponents.begin(), FComponents.end(), AComponent), FComponents.end());
    AComponent->FOwner = nullptr;
    if (!FDestroying)
        Notification(AComponent, opRemove);
}

void TComponent::BeginLoad() {
    FLoading = true;
    for (TComponent* c : FComponents)
        c->BeginLoad();
}

void TComponent::EndLoad() {
    for (TComponent* c : FComponents)
        c->EndLoad();
    FLoading = false;
    Loaded();
}

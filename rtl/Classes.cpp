/*
 * Implements the object base: readable class names, assignment by double dispatch, and a tree of
 * components that own and watch one another. A component joins its owner's list on construction
 * and is deleted with it. Destruction first cuts the watch links and notifies the components at
 * their other ends, then deletes the owned components, then leaves the owner, which passes the
 * removal on unless it is being destroyed itself.
 */
#include "rtl/Classes.h"

#include <algorithm>
#include <cxxabi.h>
#include <stdexcept>
#include <typeinfo>

std::string TObject::ClassName() const {
    const char* mangled = typeid(*this).name();
    int status = 0;
    // The demangler returns a malloc buffer, hence std::free; if it fails, the mangled name is
    // returned.
    std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(mangled, nullptr, nullptr, &status),
                                                     std::free);
    return status == 0 && demangled ? std::string(demangled.get()) : std::string(mangled);
}

void TPersistent::Assign(TPersistent* Source) {
    if (Source == nullptr)
        AssignError(nullptr);
    Source->AssignTo(this);
}

// Reached when no override in the source's class took the copy; raising the error on Dest makes
// the message name both classes the right way round.
void TPersistent::AssignTo(TPersistent* Dest) { Dest->AssignError(this); }

void TPersistent::AssignError(TPersistent* Source) {
    const std::string from = Source ? Source->ClassName() : std::string("nil");
    throw EAssignError("Cannot assign a " + from + " to a " + ClassName() + ".");
}

namespace {
bool Contains(const TComponentList& List, const TComponent* Item) {
    return std::find(List.begin(), List.end(), Item) != List.end();
}
// Every occurrence, keeping the order of the rest.
void Remove(TComponentList& List, const TComponent* Item) {
    List.erase_if([Item](const TComponent* C) { return C == Item; });
}
} // namespace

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
    // Lets a derived destructor call this early and the base destructor call it again without
    // effect.
    FDestroying = true;
    while (!FFreeNotifies.empty()) {
        TComponent* other = FFreeNotifies.back();
        FFreeNotifies.pop_back();
        // The back link goes before the call, so other's list no longer holds this object when its
        // handler runs.
        Remove(other->FFreeNotifies, this);
        other->Notification(this, opRemove);
    }
}

TComponent* TComponent::FindComponent(const std::string& AName) const {
    // Unnamed components have an empty name and would match.
    if (AName.empty())
        return nullptr;
    for (TComponent* c : FComponents)
        if (c->FName == AName)
            return c;
    return nullptr;
}

TComponent* TComponent::Components(int Index) const {
    if (Index < 0 || static_cast<size_t>(Index) >= FComponents.size())
        throw std::out_of_range("Component index out of range");
    return FComponents[static_cast<size_t>(Index)];
}

void TComponent::FreeNotification(TComponent* AComponent) {
    // The link is stored on both sides, once each, so whichever component goes first can remove it
    // from the other.
    if (AComponent == nullptr || AComponent == this)
        return;
    if (!Contains(FFreeNotifies, AComponent))
        FFreeNotifies.push_back(AComponent);
    if (!Contains(AComponent->FFreeNotifies, this))
        AComponent->FFreeNotifies.push_back(this);
}

void TComponent::RemoveFreeNotification(TComponent* AComponent) {
    if (AComponent == nullptr)
        return;
    Remove(FFreeNotifies, AComponent);
    Remove(AComponent->FFreeNotifies, this);
}

void TComponent::Notification(TComponent* AComponent, TOperation Operation) {
    if (Operation == opRemove && AComponent != nullptr)
        RemoveFreeNotification(AComponent);
    // Broadcast to the owned components, as an owner tells its children of a sibling's removal.
    for (size_t i = FComponents.size(); i-- > 0;) {
        // A handler may delete components and shorten the list, so the index is checked again.
        if (i < FComponents.size() && FComponents[i] != AComponent)
            FComponents[i]->Notification(AComponent, Operation);
    }
}

void TComponent::InsertComponent(TComponent* AComponent) {
    FComponents.push_back(AComponent);
    AComponent->FOwner = this;
}

void TComponent::RemoveComponent(TComponent* AComponent) {
    Remove(FComponents, AComponent);
    AComponent->FOwner = nullptr;
    // An owner being destroyed is deleting its whole list, so it skips the broadcast.
    if (!FDestroying)
        Notification(AComponent, opRemove);
}

void TComponent::BeginLoad() {
    FLoading = true;
    for (TComponent* c : FComponents)
        c->BeginLoad();
}

void TComponent::EndLoad() {
    // Children finish first, so this component's Loaded finds them loaded.
    for (TComponent* c : FComponents)
        c->EndLoad();
    FLoading = false;
    Loaded();
}

#pragma once
// Object root, assignable persistent objects and owned components with removal notification.
#include <memory>
#include <string>
#include <vector>

#include "rtl/Delegate.h"
#include "rtl/Exceptions.h"
#include "rtl/SmallVector.h"

class TObject {
public:
    TObject() = default;
    TObject(const TObject&) = delete;
    TObject& operator=(const TObject&) = delete;
    virtual ~TObject() = default;
    // Readable class name for messages ("TGtTask").
    virtual std::string ClassName() const;
};

class TPersistent : public TObject {
public:
    // Copies Source into this object through Source->AssignTo(this); nullptr or an unrelated
    // class raises EAssignError.
    virtual void Assign(TPersistent* Source);

protected:
    virtual void AssignTo(TPersistent* Dest);
    [[noreturn]] void AssignError(TPersistent* Source);
};

enum TOperation { opInsert, opRemove };

class TComponent;

// A component's links to others, in order. The first few are held in place: a component
// owns or watches only a handful, and every one made would otherwise allocate for its lists.
using TComponentList = kwg::TSmallVector<TComponent*, 4>;

class TComponent : public TPersistent {
public:
    explicit TComponent(TComponent* AOwner = nullptr);
    ~TComponent() override;

    TComponent* Owner() const { return FOwner; }
    const std::string& Name() const { return FName; }
    void SetName(const std::string& Value) { FName = Value; }
    int ComponentCount() const { return static_cast<int>(FComponents.size()); }
    // std::out_of_range outside 0 .. ComponentCount-1.
    TComponent* Components(int Index) const;
    TComponent* FindComponent(const std::string& AName) const;

    // Asks AComponent to call this->Notification(AComponent, opRemove) when it is destroyed.
    void FreeNotification(TComponent* AComponent);
    void RemoveFreeNotification(TComponent* AComponent);

    bool Destroying() const { return FDestroying; }
    bool IsLoading() const { return FLoading; }
    // Form construction: properties are set between BeginLoad and EndLoad; EndLoad runs
    // Loaded on this component and all it owns.
    void BeginLoad();
    void EndLoad();

protected:
    virtual void Notification(TComponent* AComponent, TOperation Operation);
    virtual void Loaded() {}
    // Derived destructors call this first so that the links to them are cut while their
    // derived parts still exist.
    void BeginDestroy();

private:
    void InsertComponent(TComponent* AComponent);
    void RemoveComponent(TComponent* AComponent);

    TComponent* FOwner = nullptr;
    std::string FName;
    TComponentList FComponents;   // owned: deleted with this component
    TComponentList FFreeNotifies; // not owned: told when this one goes
    bool FDestroying = false;
    bool FLoading = false;
};

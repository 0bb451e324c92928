#pragma once
// The mouse controller's slot in the chart: the chart owns one and hands it its mouse events.
// The gestures themselves (move, resize, split, link, complete, create) live in subclasses.
#include <memory>

#include <Qt>

#include "rtl/Classes.h"

class TCustomGantt;

class TGtActionController : public TObject {
public:
    explicit TGtActionController(TCustomGantt* aGantt) : FGantt(aGantt) {}
    TCustomGantt* Gantt() const { return FGantt; }

    virtual void MouseDown(Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X, int Y) {
        (void)Button, (void)Shift, (void)X, (void)Y;
    }
    virtual void MouseMove(Qt::KeyboardModifiers Shift, int X, int Y) { (void)Shift, (void)X, (void)Y; }
    virtual void MouseUp(Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X, int Y) {
        (void)Button, (void)Shift, (void)X, (void)Y;
    }
    virtual void DblClick(int X, int Y) { (void)X, (void)Y; }
    // Escape: abandons the gesture in progress.
    virtual void Cancel() {}
    // Puts the controller into its split state.
    virtual void StartBlast() {}

private:
    TCustomGantt* FGantt;
};

using TGtActionControllerClass = std::unique_ptr<TGtActionController> (*)(TCustomGantt* aGantt);

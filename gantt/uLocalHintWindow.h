#pragma once
// The task information window: a borderless, stay-on-top tool window that shows the name,
// dates, working hours and description of one task. It never takes the focus or the mouse.
#include <QWidget>

#include <memory>

class TObject;

namespace Ui {
class fmGtHintWindow;
}

class TfmGtHintWindow : public QWidget {
public:
    explicit TfmGtHintWindow(QWidget* AOwner = nullptr);
    ~TfmGtHintWindow() override;

    // Fills the labels from aTask and shows the window without activating it; anything that is
    // not a task is ignored.
    void ShowFor(TObject* aTask);

    const Ui::fmGtHintWindow& Form() const { return *FUi; }

private:
    std::unique_ptr<Ui::fmGtHintWindow> FUi;
};

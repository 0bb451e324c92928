#pragma once
// The task information window: a borderless, stay-on-top tool window that shows the name,
// dates, working hours and description of one task. It never takes the focus or the mouse.
#include <QString>
#include <QWidget>

#include <memory>

#include "rtl/DateUtils.h"

class TObject;

// A date-time as the windows show it: the user's short date, then the time unless midnight.
QString DateTimeToDisplayText(TDateTime Value);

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

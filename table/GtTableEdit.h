#pragma once
// What the task table changes in the model: the text typed into a cell, and the row commands
// (new task, delete, indent, outdent). Every change runs through Run, one call per user step:
// an undoable step of the model, or what RunStep puts in its place.
#include <functional>
#include <string>
#include <string_view>

#include "model/GtModels.h"
#include "table/GtTableText.h"

// Runs Edit as one named user step concerning Task (none for a step about no one task).
using TGtTableStep = std::function<void(const std::string& Name, TGtTask* Task, const std::function<void()>& Edit)>;

class TGtTableEditor {
public:
    explicit TGtTableEditor(TGtCustomModel* Model = nullptr) : FModel(Model) {}
    TGtCustomModel* Model() const { return FModel; }
    void SetModel(TGtCustomModel* Model) { FModel = Model; }

    // The step runner; unset, each edit runs as one step of the model's undo stack.
    TGtTableStep RunStep;
    // Where a new task starts when there is no current one (the window's view start).
    std::function<TDateTime()> DefaultStart;

    // The name of the step an edit of the column makes.
    static const char* StepName(TGtTableColumn Column);
    // Whether the cell takes typing: the ID never; Finish and Hours not on a parent (they
    // follow its children) nor on a milestone (it has no length).
    static bool IsEditable(const TGtTask& Task, TGtTableColumn Column);
    // Why a cell that is not editable takes no typing.
    static const char* NotEditableText(const TGtTask& Task, TGtTableColumn Column);
    // Applies a typed text. False with a message when the text is refused; the model is then
    // unchanged. A text that changes nothing makes no step.
    bool SetCellText(TGtTask* Task, TGtTableColumn Column, std::string_view Text, std::string& Error);

    // A task right after Current at its level (at the end of the top level without one),
    // starting where Current starts, with 8 working hours.
    TGtTask* InsertAfter(TGtTask* Current);
    void Delete(TGtTask* Task);
    bool Indent(TGtTask* Task, std::string& Error);
    bool Outdent(TGtTask* Task, std::string& Error);

private:
    void Run(const char* Name, TGtTask* Task, const std::function<void()>& Edit);
    bool SetPredecessors(TGtTask* Task, std::string_view Text, std::string& Error);

    TGtCustomModel* FModel;
};

/*
 * Lists the model's tasks depth first, keeping one stack entry per open level with its next
 * sibling, counter and number prefix.
 */
#include "formats/GtTaskWalk.h"

#include "rtl/SysUtils.h"

std::vector<TGtTaskRow> GtTaskRows(TGtCustomModel* Model) {
    std::vector<TGtTaskRow> Rows;
    // An explicit stack: the tree may be as deep as it has tasks.
    struct TLevel {
        TGtTask* Next;
        int Number;
        std::string Prefix;
    };
    std::vector<TLevel> Stack{{Model->First(), 1, ""}};
    while (!Stack.empty()) {
        TLevel& Top = Stack.back();
        TGtTask* Task = Top.Next;
        if (!Task) {
            Stack.pop_back();
            continue;
        }
        TGtTask* Parent = Task->Parent();
        // Top is advanced before the push below, which may move the stack's storage and leave the
        // reference dangling. Under "1.2." the third child gets "1.2.3".
        Top.Next = Parent ? Model->NextChild(Parent, Task) : Model->Next(Task);
        std::string Number = Top.Prefix + kwg::IntToStr(Top.Number++);
        Rows.push_back({Task, static_cast<int>(Stack.size()), Number});
        if (Task->HasChildren())
            Stack.push_back({Model->FirstChild(Task), 1, Number + "."});
    }
    return Rows;
}

#include "adapter/GtAdapter.h"

#include <algorithm>
#include <array>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <span>
#include <string_view>
#include <system_error>
#include <thread>
#include <typeinfo>
#include <unordered_set>
#include <utility>
#include <vector>

#include "chart/GtViewFields.h"
#include "rtl/Parallel.h"
#include "rtl/SysUtils.h"

namespace {

const char* const SLoadError = "Anlyse xml format error,please input vaZoruder format file.";

// The child element called AName, added at the end when there is none: reading looks most
// elements up this way, so a missing integer reads as 0 and a missing date fails.
TkwxmlNode* FindOrAdd(TkwxmlNode* ANode, const std::string& AName) {
    TkwxmlNode* Child = ANode->FindChild(AName);
    if (!Child) {
        Child = ANode->AddChild();
        Child->SetName(AName);
    }
    return Child;
}

TkwxmlNode* AddNamed(TkwxmlNode* ANode, const char* AName) {
    TkwxmlNode* Child = ANode->AddChild();
    Child->SetName(AName);
    return Child;
}

void AddInteger(TkwxmlNode* ANode, const char* AName, int AValue) {
    AddNamed(ANode, AName)->SetAsInteger(AValue);
}

void AddBoolean(TkwxmlNode* ANode, const char* AName, bool AValue) {
    AddNamed(ANode, AName)->SetAsBoolean(AValue);
}

int ReadInteger(TkwxmlNode* ANode, const char* AName) { return FindOrAdd(ANode, AName)->AsInteger(); }

// Keeps the model's update bracket balanced whatever happens inside it.
class TUpdateBracket {
public:
    explicit TUpdateBracket(TGtCustomModel* AModel) : FModel(AModel) { FModel->BeginUpdate(); }
    // Runs only when a step inside the bracket failed; that failure is the one reported.
    ~TUpdateBracket() {
        if (!FModel)
            return;
        try {
            FModel->EndUpdate();
        } catch (...) {
        }
    }
    // Ends the bracket now so that an observer's exception surfaces in the caller's block.
    void Close() {
        TGtCustomModel* M = std::exchange(FModel, nullptr);
        M->EndUpdate();
    }
    TUpdateBracket(const TUpdateBracket&) = delete;
    TUpdateBracket& operator=(const TUpdateBracket&) = delete;

private:
    TGtCustomModel* FModel;
};

} // namespace

std::vector<TGtTask*> GtTasksInPreOrder(TGtCustomModel* AModel) {
    // An explicit stack of (parent, next child index): the tree may be as deep as it has
    // tasks. Children are reached by index; sibling lookups would make wide levels quadratic.
    struct TFrame {
        TGtTask* Parent;
        int Next;
    };
    std::vector<TGtTask*> List;
    std::vector<TFrame> Stack;
    const int n = AModel->Count();
    // At least the top level, and the depth of most projects, at once.
    List.reserve(static_cast<std::size_t>(n));
    Stack.reserve(8);
    for (int i = 0; i < n; ++i) {
        List.push_back(AModel->Tasks(i));
        Stack.push_back({List.back(), 0});
        while (!Stack.empty()) {
            TFrame& F = Stack.back();
            if (F.Next >= F.Parent->ChildCount()) {
                Stack.pop_back();
                continue;
            }
            List.push_back(F.Parent->Child(F.Next++));
            Stack.push_back({List.back(), 0});
        }
    }
    return List;
}

// ---------------------------------------------------------------------------------------------
// TGtProject

void TGtProject::AssignTo(TPersistent* Dest) {
    auto* P = dynamic_cast<TGtProject*>(Dest);
    if (!P)
        return;
    P->FAuthor = FAuthor;
    P->FCompany = FCompany;
    P->FCreationDate = FCreationDate;
    P->FFinishDate = FFinishDate;
    P->FLastSaved = FLastSaved;
    P->FProjectName = FProjectName;
    P->FStartDate = FStartDate;
}

// ---------------------------------------------------------------------------------------------
// TGtAdapter

TGtAdapter::TGtAdapter(TComponent* AOwner) : TComponent(AOwner), FProject(std::in_place) {
    FProject->SetCreationDate(kwg::Now());
}

TGtAdapter::~TGtAdapter() {
    BeginDestroy();
    SetGantt(nullptr);
    SetModel(nullptr);
    SetxmlDocument(nullptr);
}

template <typename T> void TGtAdapter::Relink(T*& Field, T* Value) {
    if (Field == Value)
        return;
    if (Field)
        Field->RemoveFreeNotification(this);
    Field = Value;
    if (Field)
        Field->FreeNotification(this);
}

void TGtAdapter::SetGantt(TGtChartView* Value) { Relink(FGantt, Value); }
void TGtAdapter::SetModel(TGtCustomModel* Value) { Relink(FModel, Value); }
void TGtAdapter::SetxmlDocument(TkwXMLDocument* Value) { Relink(FxmlDocument, Value); }

void TGtAdapter::SetProject(TGtProject* Value) {
    if (Value && Value != &*FProject)
        FProject->Assign(Value);
}

void TGtAdapter::Notification(TComponent* AComponent, TOperation Operation) {
    TComponent::Notification(AComponent, Operation);
    if (Operation != opRemove || !AComponent)
        return;
    if (AComponent == FModel)
        FModel = nullptr;
    if (FGantt && AComponent == static_cast<TComponent*>(FGantt))
        FGantt = nullptr;
    if (AComponent == FxmlDocument)
        FxmlDocument = nullptr;
}

// ---------------------------------------------------------------------------------------------
// Writing

namespace {
void ProjectInfoRecords(TkwxmlBuilder& B, const TGtProject& AProject);
void TaskListRecords(TkwxmlBuilder& B, const std::vector<TGtTask*>& ATasks);
void RelationshipListRecords(TkwxmlBuilder& B, TGtCustomModel* AModel);
void ViewRecords(TkwxmlBuilder& B, TGtChartView& AGantt);
} // namespace

void TGtAdapter::SaveToXML() {
    if (!HasDocument())
        return;
    FxmlDocument->Clear();
    if (typeid(*this) == typeid(TGtAdapter)) {
        // The whole project as records in one store, which gives the text the node-by-node
        // form below gives. A subclass may write the header its own way, through the nodes.
        std::vector<TGtTask*> Tasks;
        std::size_t Records = 64; // the header and the view
        if (HasModel()) {
            Tasks = GtTasksInPreOrder(FModel);
            Records += 16 * Tasks.size() + 5 * static_cast<std::size_t>(FModel->Relationships()->Count());
        }
        TkwxmlBuilder B(AddNamed(FxmlDocument->RootNode(), "Project"), Records);
        ProjectInfoRecords(B, *FProject);
        if (HasModel()) {
            B.Open("Tasks");
            TaskListRecords(B, Tasks);
            B.Close();
            B.Open("Relationships");
            RelationshipListRecords(B, FModel);
            B.Close();
        }
        if (HasGantt()) {
            B.Open("View");
            ViewRecords(B, *FGantt);
            B.Close();
        }
        CalendarRecords(B);
        B.Finish();
        return;
    }
    WriteProjectInfo();
    TkwxmlNode* P = FxmlDocument->FindNode("Project", true);
    if (HasModel()) {
        WriteTasks(FindOrAdd(P, "Tasks"));
        WriteRelationships(FindOrAdd(P, "Relationships"));
    }
    if (HasGantt())
        WriteView(FindOrAdd(P, "View"));
    WriteCalendar(P);
}

void TGtAdapter::WriteProjectInfo() {
    // As FindNode("Project\\Name", true) and so on, with the path taken apart once.
    TkwxmlNode* P = FxmlDocument->FindNode("Project", true);
    FindOrAdd(P, "Name")->SetValue(FProject->ProjectName());
    FindOrAdd(P, "Author")->SetValue(FProject->Author());
    FindOrAdd(P, "Company")->SetValue(FProject->Company());
    FindOrAdd(P, "CreationDate")->SetAsDateTime(FProject->CreationDate());
    FindOrAdd(P, "LastSaved")->SetAsDateTime(FProject->LastSaved());
    FindOrAdd(P, "StartDate")->SetAsDateTime(FProject->StartDate());
    FindOrAdd(P, "FinishDate")->SetAsDateTime(FProject->FinishDate());
}

namespace {

// Tasks and dependencies are built as records: a large project would otherwise be tens of
// millions of nodes, made one by one and freed one by one.
void DurationRecords(TkwxmlBuilder& B, TGtTask* ATask) {
    TGtDurations* List = ATask->Durations();
    char Buf[48], Num[24];
    for (int i = 0, n = List->Count(); i < n; ++i) {
        TGtDuration* D = List->Items(i);
        B.Open("Duration");
        B.Leaf("StartTime", kwg::DateTimeToText(D->StartTime(), Buf));
        B.Leaf("FinishTime", kwg::DateTimeToText(D->FinishTime(), Buf));
        B.Leaf("Interval", kwg::IntToText(D->Hours(), Num));
        B.Close();
    }
}

void TaskRecords(TkwxmlBuilder& B, TGtTask* ATask) {
    char Num[24];
    B.Leaf("Name", ATask->Text());
    B.Leaf("ID", kwg::IntToText(ATask->ID(), Num));
    char Buf[48];
    B.Leaf("StartTime", kwg::DateTimeToText(ATask->StartTime(), Buf));
    B.Leaf("FinishTime", kwg::DateTimeToText(ATask->FinishTime(), Buf));
    B.Leaf("Expand", kwg::BoolToText(ATask->Expanded()));
    B.Leaf("Interval", kwg::IntToText(ATask->TotalHours(), Num));
    B.Leaf("CompleteRate", kwg::IntToText(ATask->CompleteRate(), Num));
    B.Leaf("ParentTask", kwg::IntToText(ATask->ParentID(), Num));
    B.Open("Durations");
    DurationRecords(B, ATask);
    B.Close();
    // After Durations, never inside it: older readers take every child there for a segment.
    if (const TGtBaseline* Base = ATask->Baseline()) {
        B.Open("Baseline");
        B.Leaf("Start", kwg::DateTimeToText(Base->Start, Buf));
        B.Leaf("Finish", kwg::DateTimeToText(Base->Finish, Buf));
        B.Leaf("Hours", kwg::IntToText(Base->Hours, Num));
        B.Close();
    }
}

void RelationshipRecords(TkwxmlBuilder& B, TGtRelationShip* ARelationship) {
    char Num[24];
    B.Leaf("Predecessor", kwg::IntToText(ARelationship->Predecessor()->ID(), Num));
    B.Leaf("Successor", kwg::IntToText(ARelationship->Successor()->ID(), Num));
    B.Leaf("Interval", kwg::IntToText(ARelationship->Interval(), Num));
    B.Leaf("Dependency", kwg::IntToText(static_cast<int>(ARelationship->DependType()), Num));
}

void TaskListRecords(TkwxmlBuilder& B, const std::vector<TGtTask*>& ATasks) {
    for (TGtTask* Task : ATasks) {
        B.Open("Task");
        TaskRecords(B, Task);
        B.Close();
    }
}

void RelationshipListRecords(TkwxmlBuilder& B, TGtCustomModel* AModel) {
    TGtRelationships* Set = AModel->Relationships();
    for (int i = 0, n = Set->Count(); i < n; ++i) {
        B.Open("Replationship");
        RelationshipRecords(B, Set->Items(i));
        B.Close();
    }
}

// The header's seven elements, as WriteProjectInfo makes them.
void ProjectInfoRecords(TkwxmlBuilder& B, const TGtProject& AProject) {
    char Buf[48];
    B.Leaf("Name", AProject.ProjectName());
    B.Leaf("Author", AProject.Author());
    B.Leaf("Company", AProject.Company());
    B.Leaf("CreationDate", kwg::DateTimeToText(AProject.CreationDate(), Buf));
    B.Leaf("LastSaved", kwg::DateTimeToText(AProject.LastSaved(), Buf));
    B.Leaf("StartDate", kwg::DateTimeToText(AProject.StartDate(), Buf));
    B.Leaf("FinishDate", kwg::DateTimeToText(AProject.FinishDate(), Buf));
}

} // namespace

void TGtAdapter::WriteTasks(TkwxmlNode* ANode) {
    TkwxmlBuilder B(ANode);
    TaskListRecords(B, GtTasksInPreOrder(FModel));
    B.Finish();
}

void TGtAdapter::WriteTask(TkwxmlNode* ANode, TGtTask* ATask) {
    TkwxmlBuilder B(ANode);
    TaskRecords(B, ATask);
    B.Finish();
}

void TGtAdapter::WriteDurations(TkwxmlNode* ANode, TGtTask* ATask) {
    TkwxmlBuilder B(ANode);
    DurationRecords(B, ATask);
    B.Finish();
}

void TGtAdapter::WriteRelationships(TkwxmlNode* ANode) {
    TkwxmlBuilder B(ANode);
    RelationshipListRecords(B, FModel);
    B.Finish();
}

void TGtAdapter::WriteRelationship(TkwxmlNode* ANode, TGtRelationShip* ARelationship) {
    TkwxmlBuilder B(ANode);
    RelationshipRecords(B, ARelationship);
    B.Finish();
}

void TGtAdapter::WriteColorVisible(TkwxmlNode* ANode, TGtColorVisible* AValue) {
    AddInteger(ANode, "Color", AValue->Color());
    AddBoolean(ANode, "Visiable", AValue->Visible());
}

namespace {
// The elements of the fields' groups under View as a read finds them (made where missing),
// each once per pass; a path's parts are separated by backslashes. The paths are the field
// table's own texts.
class TViewGroups {
public:
    explicit TViewGroups(TkwxmlNode* AView) : FView(AView) { FGroups.reserve(4); }

    TkwxmlNode* Node(std::string_view APath) {
        if (APath.empty())
            return FView;
        for (const TGroup& g : FGroups)
            if (g.Path == APath)
                return g.Node;
        const auto slash = APath.rfind('\\');
        TkwxmlNode* parent = slash == std::string_view::npos ? FView : Node(APath.substr(0, slash));
        const std::string name(slash == std::string_view::npos ? APath : APath.substr(slash + 1));
        TkwxmlNode* node = FindOrAdd(parent, name);
        FGroups.push_back({APath, node});
        return node;
    }

private:
    struct TGroup {
        std::string_view Path;
        TkwxmlNode* Node;
    };
    TkwxmlNode* FView;
    std::vector<TGroup> FGroups;
};
} // namespace

namespace {
// The elements under View in the order a field-by-field pass that makes each group's element
// on first use would give them: a group holds its fields and its subgroups, each where the
// pass first reaches it. Made once from the field table.
struct TViewPlan {
    struct TItem {
        const TGtViewField* Field; // none: the subgroup Group
        std::size_t Group;
    };
    struct TGroup {
        std::string Name;
        std::vector<TItem> Items;
    };
    std::vector<TGroup> Groups; // 0: View itself
    // The same in writing order: a field, or a group's start (Group set) or end (neither; 0 is
    // View itself, which is never opened here).
    struct TStep {
        const TGtViewField* Field;
        std::size_t Group;
    };
    std::vector<TStep> Steps;
};

const TViewPlan& ViewPlan() {
    static const TViewPlan Plan = [] {
        TViewPlan p;
        p.Groups.emplace_back();
        std::vector<std::pair<std::string_view, std::size_t>> paths;
        auto group = [&](auto& self, std::string_view Path) -> std::size_t {
            if (Path.empty())
                return 0;
            for (const auto& [path, g] : paths)
                if (path == Path)
                    return g;
            const auto slash = Path.rfind('\\');
            const std::size_t parent = slash == std::string_view::npos ? 0 : self(self, Path.substr(0, slash));
            const std::size_t g = p.Groups.size();
            p.Groups.push_back({std::string(slash == std::string_view::npos ? Path : Path.substr(slash + 1)), {}});
            p.Groups[parent].Items.push_back({nullptr, g});
            paths.emplace_back(Path, g);
            return g;
        };
        for (const TGtViewField& f : GtViewFields())
            p.Groups[group(group, f.Group)].Items.push_back({&f, 0});
        auto steps = [&](auto& self, std::size_t Group) -> void {
            for (const TViewPlan::TItem& item : p.Groups[Group].Items) {
                if (item.Field) {
                    p.Steps.push_back({item.Field, 0});
                    continue;
                }
                p.Steps.push_back({nullptr, item.Group});
                self(self, item.Group);
                p.Steps.push_back({nullptr, 0});
            }
        };
        steps(steps, 0);
        return p;
    }();
    return Plan;
}
} // namespace

namespace {
// Built as records, as the tasks are: every save writes the view.
void ViewRecords(TkwxmlBuilder& B, TGtChartView& AGantt) {
    char Buf[48], Num[24];
    const TViewPlan& Plan = ViewPlan();
    for (const TViewPlan::TStep& step : Plan.Steps) {
        if (!step.Field) {
            if (step.Group)
                B.Open(Plan.Groups[step.Group].Name);
            else
                B.Close();
            continue;
        }
        const TGtViewField& f = *step.Field;
        switch (f.Kind) {
        case vfInteger:
        case vfTaskID:
            B.Leaf(f.Element, kwg::IntToText(f.GetInteger(AGantt), Num));
            break;
        case vfColorVisible: {
            const TGtColorVisible* Value = f.Object(AGantt);
            B.Open(f.Element);
            B.Leaf("Color", kwg::IntToText(Value->Color(), Num));
            B.Leaf("Visiable", kwg::BoolToText(Value->Visible()));
            B.Close();
            break;
        }
        case vfDateTime:
            B.Leaf(f.Element, kwg::DateTimeToText(f.GetDate(AGantt), Buf));
            break;
        }
    }
}
} // namespace

void TGtAdapter::WriteView(TkwxmlNode* ANode) {
    TkwxmlBuilder B(ANode);
    ViewRecords(B, *FGantt);
    B.Finish();
}

// ---------------------------------------------------------------------------------------------
// Reading

void TGtAdapter::LoadFromXML() {
    if (!HasDocument())
        return;
    // A cut or NUL-ended text parses without an error but misses part of the project; it is
    // refused before anything is replaced, so that a save cannot make the loss permanent.
    const TkwXMLParse* Parser = FxmlDocument->Parser();
    if (Parser->EndedInsideElement() || Parser->StoppedAtNul())
        throw EAdapter(SLoadError);
    try {
        if (HasModel()) {
            FModel->Clear();
            TUpdateBracket Bracket(FModel);
            ReadProjectInfo();
            // Before the tasks, wherever it stands: every segment is placed on the file's calendar.
            ReadCalendar(FxmlDocument->FindNode("Project\\Calendar", false));
            ReadTasks(FxmlDocument->FindNode("Project\\Tasks", true));
            ReadRelationships(FxmlDocument->FindNode("Project\\Relationships", true));
            Bracket.Close();
        }
        if (HasGantt()) {
            if (TkwxmlNode* View = FxmlDocument->FindNode("Project\\View", false))
                ReadView(View);
        }
    } catch (const ECalendarError& E) {
        throw EAdapter(std::string("Error calendar in project file: ") + E.what());
    } catch (...) {
        // The cause is dropped on purpose: the user is told the file is not a project file.
        throw EAdapter(SLoadError);
    }
}

void TGtAdapter::ReadProjectInfo() {
    TkwxmlNode* P = FxmlDocument->FindNode("Project", true);
    FProject->SetProjectName(FindOrAdd(P, "Name")->Value());
    FProject->SetAuthor(FindOrAdd(P, "Author")->Value());
    FProject->SetCompany(FindOrAdd(P, "Company")->Value());
    FProject->SetCreationDate(FindOrAdd(P, "CreationDate")->AsDateTime());
    FProject->SetLastSaved(FindOrAdd(P, "LastSaved")->AsDateTime());
    FProject->SetStartDate(FindOrAdd(P, "StartDate")->AsDateTime());
    FProject->SetFinishDate(FindOrAdd(P, "FinishDate")->AsDateTime());
}

namespace {

// Task elements are read where they stand, as records or as nodes: a large document is never
// made into nodes for it.
TkwxmlCursor FindOrAdd(TkwxmlCursor AParent, const std::string& AName) {
    if (TkwxmlCursor Child = AParent.FindChild(AName))
        return Child;
    return TkwxmlCursor(FindOrAdd(AParent.Node(), AName));
}

// The first child of each wanted name, found in one pass over the children (the lookups a
// task needs would otherwise walk its children once per name).
template <std::size_t N> struct TChildren {
    std::array<TkwxmlCursor, N> Nodes{};

    TChildren() = default;
    TChildren(TkwxmlCursor AParent, const std::array<std::string_view, N>& ANames) {
        std::size_t Missing = N;
        for (TkwxmlCursor C = AParent.FirstChild(); C && Missing; C = C.Next()) {
            const std::string_view Name = C.Name();
            for (std::size_t k = 0; k < N; ++k)
                if (!Nodes[k] && Name == ANames[k]) {
                    Nodes[k] = C;
                    --Missing;
                    break;
                }
        }
    }
    TkwxmlCursor operator[](std::size_t Index) const { return Nodes[Index]; }
};

enum { tnName, tnID, tnExpand, tnDurations, tnCompleteRate, tnParentTask, tnBaseline, tnCount };
using TTaskNodes = TChildren<tnCount>;
TTaskNodes TaskNodes(TkwxmlCursor ATask) {
    return TTaskNodes(ATask, {"Name", "ID", "Expand", "Durations", "CompleteRate", "ParentTask", "Baseline"});
}

// A baseline element needs all three values; anything else in it is a format error.
void ReadBaseline(TkwxmlCursor ANode, TGtTask* ATask, std::string& Scratch) {
    TChildren<3> C(ANode, {"Start", "Finish", "Hours"});
    if (!C[0] || !C[1] || !C[2])
        throw EConvertError("Incomplete baseline");
    TGtBaseline B{C[0].AsDateTime(Scratch), C[1].AsDateTime(Scratch), C[2].AsInteger(Scratch)};
    if (B.Hours < 0 || B.Finish < B.Start)
        throw EConvertError("Invalid baseline");
    ATask->SetBaseline(&B);
}

// The values of one task element, decoded (numbers, dates, the segments' working time on the
// calendar) where the tree is only read, so that the main thread only builds the task from
// them. A task whose element holds anything the decoding does not take as it is (a value
// that does not convert, a segment without its start or hours, a baseline that fails its
// checks, a calendar that refuses the arithmetic) is read the older way, element by element,
// which reports the fault and leaves the model as it always did.
struct TTaskValues {
    enum : std::uint16_t {
        HasName = 1,
        HasID = 2,
        IDValid = 4,
        HasExpand = 8,
        HasDurations = 16,
        HasCompleteRate = 32,
        HasParent = 64,
        ParentValid = 128,
        HasBaseline = 256,
        Decoded = 512,
    };
    std::string_view Name; // into the document, which outlives the reading
    int ID = 0;
    int CompleteRate = 0;
    int Parent = -1;
    std::uint32_t FirstSegment = 0; // in its piece's list; the baseline follows the segments
    std::uint32_t Segments = 0;     // children of Durations
    std::uint16_t Flags = 0;
    bool Expand = false;
};

// A segment as the calendar placed it; a baseline is kept in the same shape.
struct TWorkedSegment {
    TDateTime Start;
    TDateTime Finish;
    int Hours;
};

bool TryInteger(TkwxmlCursor ANode, int& Value, std::string& Scratch) {
    if (ANode.Value().empty()) {
        Value = 0;
        return true;
    }
    Scratch.assign(ANode.Value());
    return kwg::TryStrToInt(Scratch, Value);
}

bool TryDateTime(TkwxmlCursor ANode, TDateTime& Value, std::string& Scratch) {
    Scratch.assign(ANode.Value());
    return kwg::TryStrToDateTime(Scratch, Value);
}

// The values that need no calendar and no check of the whole; false where the older reading
// would raise or change the document.
bool DecodeTaskRest(const TTaskNodes& N, const TGtWeekCalendar& Cal, TTaskValues& V,
                    std::vector<TWorkedSegment>& Segments, std::string& Scratch) {
    if ((V.Flags & TTaskValues::HasID) && !(V.Flags & TTaskValues::IDValid))
        return false;
    if ((V.Flags & TTaskValues::HasParent) && !(V.Flags & TTaskValues::ParentValid))
        return false;
    if (TkwxmlCursor C = N[tnName]) {
        V.Flags |= TTaskValues::HasName;
        V.Name = C.Value();
    }
    if (TkwxmlCursor C = N[tnExpand]) {
        V.Flags |= TTaskValues::HasExpand;
        Scratch.assign(C.Value());
        if (!kwg::TryStrToBool(Scratch, V.Expand))
            return false;
    }
    V.FirstSegment = static_cast<std::uint32_t>(Segments.size());
    if (TkwxmlCursor D = N[tnDurations]) {
        V.Flags |= TTaskValues::HasDurations;
        for (TkwxmlCursor Node = D.FirstChild(); Node; Node = Node.Next()) {
            TChildren<2> C(Node, {"StartTime", "Interval"});
            TDateTime Start = 0;
            int Hours = 0;
            // A missing value would be added to the document: left to the older reading.
            if (!C[0] || !C[1] || !TryDateTime(C[0], Start, Scratch) || !TryInteger(C[1], Hours, Scratch))
                return false;
            // As a segment places itself: into working time, then its hours on from there.
            const TDateTime WorkStart = Cal.ToWorkTime(Start);
            Segments.push_back({WorkStart, Cal.AddWorkHours(Hours, WorkStart), Hours});
            ++V.Segments;
        }
    }
    if (TkwxmlCursor C = N[tnCompleteRate]) {
        V.Flags |= TTaskValues::HasCompleteRate;
        if (!TryInteger(C, V.CompleteRate, Scratch))
            return false;
    }
    if (TkwxmlCursor C = N[tnBaseline]) {
        V.Flags |= TTaskValues::HasBaseline;
        TChildren<3> B(C, {"Start", "Finish", "Hours"});
        TWorkedSegment Base{};
        if (!B[0] || !B[1] || !B[2] || !TryDateTime(B[0], Base.Start, Scratch) ||
            !TryDateTime(B[1], Base.Finish, Scratch) || !TryInteger(B[2], Base.Hours, Scratch) || Base.Hours < 0 ||
            Base.Finish < Base.Start)
            return false;
        Segments.push_back(Base);
    }
    return true;
}

// The identifier and the parent of a task element, as far as they are there and valid.
void ReadTreeLink(const TTaskNodes& N, TTaskValues& V, std::string& Scratch) {
    if (TkwxmlCursor C = N[tnID]) {
        V.Flags |= TTaskValues::HasID;
        if (TryInteger(C, V.ID, Scratch))
            V.Flags |= TTaskValues::IDValid;
    }
    if (TkwxmlCursor C = N[tnParentTask]) {
        V.Flags |= TTaskValues::HasParent;
        if (TryInteger(C, V.Parent, Scratch))
            V.Flags |= TTaskValues::ParentValid;
    }
}

void DecodeTask(TkwxmlCursor ATask, const TGtWeekCalendar& Cal, TTaskValues& V, std::vector<TWorkedSegment>& Segments,
                std::string& Scratch) {
    const TTaskNodes N = TaskNodes(ATask);
    V = TTaskValues();
    // Identifier and parent are wanted of every task, decoded or not: they decide how the
    // tree is linked.
    ReadTreeLink(N, V, Scratch);
    const std::size_t Mark = Segments.size();
    bool Done = false;
    try {
        Done = DecodeTaskRest(N, Cal, V, Segments, Scratch);
    } catch (...) {
        // The calendar refused (hours below zero, a date out of range): the older reading
        // meets the same failure and reports it.
    }
    if (Done) {
        V.Flags |= TTaskValues::Decoded;
    } else {
        Segments.resize(Mark);
        V.Segments = 0;
    }
}

// Whether every task has a valid, unique ID and every parent link names an earlier task (or
// none), taken task by task in file order: then linking each task as soon as it is read
// gives the very tree that linking all of them afterwards gives, and the task is still last
// among the top-level tasks, where leaving that list costs nothing.
class TBackwardLinks {
public:
    // Identifiers are mostly 1..N: those up to a few times N are marked in a table, which is
    // smaller and quicker than a set of a million.
    explicit TBackwardLinks(std::size_t ACount) : FDense(ACount * 4 + 64), FSeenDense(FDense) {}
    void Take(const TTaskValues& T) {
        if (!FHolds)
            return;
        if (!(T.Flags & TTaskValues::IDValid) || !Mark(T.ID) ||
            ((T.Flags & TTaskValues::HasParent) && !(T.Flags & TTaskValues::ParentValid))) {
            FHolds = false;
            return;
        }
        const int Parent = (T.Flags & TTaskValues::HasParent) ? T.Parent : -1;
        if (Parent >= 0 && (Parent == T.ID || !Marked(Parent)))
            FHolds = false;
    }
    bool Holds() const { return FHolds; }

private:
    bool Mark(int ID) {
        if (ID >= 0 && static_cast<std::size_t>(ID) < FDense) {
            if (FSeenDense[static_cast<std::size_t>(ID)])
                return false;
            FSeenDense[static_cast<std::size_t>(ID)] = true;
            return true;
        }
        return FSeen.insert(ID).second;
    }
    bool Marked(int ID) const {
        return static_cast<std::size_t>(ID) < FDense ? FSeenDense[static_cast<std::size_t>(ID)] : FSeen.count(ID) != 0;
    }

    std::size_t FDense;
    std::vector<bool> FSeenDense;
    std::unordered_set<int> FSeen;
    bool FHolds = true;
};

// Pieces of task elements decoded on worker threads while the caller is still finding the
// next ones: the walk over a long list of elements and their decoding overlap.
class TTaskDecoder {
public:
    struct TPiece {
        TkwxmlCursor Start;
        std::size_t Count = 0;
        std::vector<TTaskValues> Values;
        std::vector<TWorkedSegment> Segments;
    };

    TTaskDecoder(const TGtWeekCalendar& ACal, std::size_t AMaxThreads) : FCal(ACal), FMaxThreads(AMaxThreads) {}
    TTaskDecoder(const TTaskDecoder&) = delete;
    TTaskDecoder& operator=(const TTaskDecoder&) = delete;
    ~TTaskDecoder() {
        {
            std::lock_guard<std::mutex> L(FLock);
            FDone = FStop = true;
        }
        FReady.notify_all();
        for (std::thread& T : FThreads)
            T.join();
    }

    // A piece of ACount elements from AStart; a worker starts on it at once.
    void Add(TkwxmlCursor AStart, std::size_t ACount) {
        std::size_t Pieces = 0;
        {
            std::lock_guard<std::mutex> L(FLock);
            FPieces.push_back(TPiece{AStart, ACount, {}, {}});
            Pieces = FPieces.size();
        }
        FReady.notify_one();
        // A single piece is left to the caller: a small project starts no thread.
        if (Pieces >= 2 && FThreads.size() < FMaxThreads) {
            try {
                FThreads.emplace_back([this] { Work(true); });
            } catch (const std::system_error&) {
                FMaxThreads = FThreads.size();
            }
        }
    }

    // Decodes what is left with the workers, waits for them and passes on a failure.
    void Finish() {
        {
            std::lock_guard<std::mutex> L(FLock);
            FDone = true;
        }
        FReady.notify_all();
        Work(false);
        for (std::thread& T : FThreads)
            T.join();
        FThreads.clear();
        if (FFailure)
            std::rethrow_exception(FFailure);
    }

    std::deque<TPiece>& Pieces() { return FPieces; }

private:
    void Work(bool AWait) {
        std::string Scratch;
        for (;;) {
            TPiece* P = nullptr;
            {
                std::unique_lock<std::mutex> L(FLock);
                if (AWait)
                    FReady.wait(L, [&] { return FStop || FDone || FNext < FPieces.size(); });
                if (FStop || FNext >= FPieces.size())
                    return;
                // A reference into a deque stays valid while more pieces are added.
                P = &FPieces[FNext++];
            }
            try {
                P->Values.resize(P->Count);
                P->Segments.reserve(P->Count * 2);
                TkwxmlCursor C = P->Start;
                for (std::size_t i = 0; i < P->Count; ++i, C = C.Next())
                    DecodeTask(C, FCal, P->Values[i], P->Segments, Scratch);
            } catch (...) {
                std::lock_guard<std::mutex> L(FLock);
                if (!FFailure)
                    FFailure = std::current_exception();
                FStop = true;
                FReady.notify_all();
                return;
            }
        }
    }

    const TGtWeekCalendar& FCal;
    std::size_t FMaxThreads;
    std::mutex FLock;
    std::condition_variable FReady;
    std::deque<TPiece> FPieces;
    std::size_t FNext = 0;
    bool FDone = false;
    bool FStop = false;
    std::exception_ptr FFailure;
    std::vector<std::thread> FThreads;
};

void ReadDurationsAt(TkwxmlCursor ANode, TGtTask* ATask, std::string& Scratch) {
    TGtDurations* List = ATask->Durations();
    int i = 0;
    for (TkwxmlCursor Node = ANode.FirstChild(); Node; Node = Node.Next(), ++i) {
        TChildren<2> C(Node, {"StartTime", "Interval"});
        TDateTime Start = (C[0] ? C[0] : FindOrAdd(Node, "StartTime")).AsDateTime(Scratch);
        int Hours = (C[1] ? C[1] : FindOrAdd(Node, "Interval")).AsInteger(Scratch);
        TGtDuration* D = i == 0 ? List->First() : List->Add();
        D->SetStartAndHours(Hours, Start);
    }
}

void ApplyTask(const TTaskNodes& ANodes, TGtTask* ATask, std::string& Scratch) {
    if (TkwxmlCursor N = ANodes[tnName]) {
        Scratch.assign(N.Value());
        ATask->SetText(Scratch);
    }
    if (TkwxmlCursor N = ANodes[tnID])
        ATask->SetID(N.AsInteger(Scratch));
    if (TkwxmlCursor N = ANodes[tnExpand])
        ATask->SetExpanded(N.AsBoolean(Scratch));
    if (TkwxmlCursor N = ANodes[tnDurations])
        ReadDurationsAt(N, ATask, Scratch);
    if (TkwxmlCursor N = ANodes[tnCompleteRate])
        ATask->SetCompleteRate(N.AsInteger(Scratch));
    if (TkwxmlCursor N = ANodes[tnBaseline])
        ReadBaseline(N, ATask, Scratch);
}

// ApplyTask from decoded values: the same changes in the same order.
void ApplyValues(const TTaskValues& V, const TWorkedSegment* Segments, TGtTask* ATask, std::string& Scratch) {
    if (V.Flags & TTaskValues::HasName) {
        Scratch.assign(V.Name);
        ATask->SetText(Scratch);
    }
    if (V.Flags & TTaskValues::HasID)
        ATask->SetID(V.ID);
    if (V.Flags & TTaskValues::HasExpand)
        ATask->SetExpanded(V.Expand);
    if (V.Flags & TTaskValues::HasDurations) {
        TGtDurations* List = ATask->Durations();
        for (std::uint32_t i = 0; i < V.Segments; ++i) {
            const TWorkedSegment& S = Segments[V.FirstSegment + i];
            TGtDuration* D = i == 0 ? List->First() : List->Add();
            D->SetWorkedPeriod(S.Hours, S.Start, S.Finish);
        }
    }
    if (V.Flags & TTaskValues::HasCompleteRate)
        ATask->SetCompleteRate(V.CompleteRate);
    if (V.Flags & TTaskValues::HasBaseline) {
        const TWorkedSegment& S = Segments[V.FirstSegment + V.Segments];
        const TGtBaseline B{S.Start, S.Finish, S.Hours};
        ATask->SetBaseline(&B);
    }
}

} // namespace

void TGtAdapter::SetTaskDecoding(bool ADecode, std::size_t APieceSize) {
    FDecodeTasks = ADecode;
    FTaskPieceSize = APieceSize;
}

void TGtAdapter::ReadTasks(TkwxmlNode* ANode) {
    // Decoding runs the segments' arithmetic ahead of the model, so it needs the calendar the
    // segments will have, of the class whose arithmetic is known to only read, and a model
    // where no handler's code runs while the tasks are made (it might change that calendar).
    const TGtWeekCalendar* Cal = FModel->WeekCalendar();
    const bool Decode = FDecodeTasks && Cal && typeid(*Cal) == typeid(TGtWeekCalendar) &&
                        (typeid(*FModel) == typeid(TGtSimpleModel) || typeid(*FModel) == typeid(TGtCustomModel)) &&
                        !FModel->OnAddTask && !FModel->OnTaskChanged && !FModel->OnGetTaskClass;
    if (!Decode) {
        std::vector<TkwxmlCursor> Elements;
        for (TkwxmlCursor C = TkwxmlCursor(ANode).FirstChild(); C; C = C.Next())
            Elements.push_back(C);
        ReadTasksByElement(Elements);
        return;
    }
    // Pieces of tasks are decoded on several threads (the tree and the calendar are only
    // read), each into lists of its own, while the walk finds the next pieces.
    const std::size_t Piece = FTaskPieceSize ? FTaskPieceSize : 4096;
    TTaskDecoder Decoder(*Cal, FTaskPieceSize ? 3 : std::max(1u, kwg::HardwareThreads()) - 1);
    std::size_t Count = 0;
    {
        TkwxmlCursor Start;
        for (TkwxmlCursor C = TkwxmlCursor(ANode).FirstChild(); C; C = C.Next(), ++Count) {
            if (Count % Piece == 0) {
                if (Start)
                    Decoder.Add(Start, Piece);
                Start = C;
            }
        }
        if (Start)
            Decoder.Add(Start, Count - (Count - 1) / Piece * Piece);
    }
    // The model's memory for the tasks is made ready meanwhile (touching fresh pages is
    // slow), the segments' once their number is known. One piece is decoded here, not on
    // other threads: then a thread would cost more than the reserving it overlaps.
    std::exception_ptr ReserveFailure;
    auto Reserve = [&] {
        try {
            FModel->ReserveTasks(Count);
        } catch (...) {
            ReserveFailure = std::current_exception();
        }
    };
    struct TJoin {
        std::thread Thread;
        ~TJoin() {
            if (Thread.joinable())
                Thread.join();
        }
    } Reserving;
    if (Count <= Piece) {
        Reserve();
    } else {
        try {
            Reserving.Thread = std::thread(Reserve);
        } catch (const std::system_error&) {
            Reserve();
        }
    }
    Decoder.Finish();
    if (Reserving.Thread.joinable())
        Reserving.Thread.join();
    if (ReserveFailure)
        std::rethrow_exception(ReserveFailure);
    std::deque<TTaskDecoder::TPiece>& Pieces = Decoder.Pieces();
    std::size_t SegmentCount = 0;
    TBackwardLinks Links(Count);
    for (const TTaskDecoder::TPiece& P : Pieces) {
        SegmentCount += P.Segments.size();
        for (const TTaskValues& V : P.Values)
            Links.Take(V);
    }
    FModel->ReserveTasks(Count, std::max(Count, SegmentCount));
    const bool LinkAtOnce = Links.Holds();
    std::vector<std::pair<int, TGtTask*>> Parents;
    std::vector<TGtTask*> Milestones;
    std::string Scratch;
    int MaxID = 0;
    // The element of the last task read the older way: the next one of its piece is found
    // from there, so that a file whose every task goes that way is walked once.
    TkwxmlCursor Element;
    std::size_t ElementIndex = 0;
    for (std::size_t i = 0; i < Count; ++i) {
        const TTaskDecoder::TPiece& P = Pieces[i / Piece];
        const TTaskValues& V = P.Values[i % Piece];
        TGtTask* Task = FModel->AddTask();
        int ParentID = -1;
        bool Milestone = false;
        if ((V.Flags & TTaskValues::Decoded) && FModel->WeekCalendar() == Cal) {
            ApplyValues(V, P.Segments.data(), Task, Scratch);
            Milestone = (V.Flags & TTaskValues::HasDurations) && V.Segments == 1;
            if (V.Flags & TTaskValues::HasParent)
                ParentID = V.Parent;
        } else {
            if (!Element || ElementIndex / Piece != i / Piece) {
                Element = P.Start;
                ElementIndex = i - i % Piece;
            }
            for (; ElementIndex < i; ++ElementIndex)
                Element = Element.Next();
            const TTaskNodes N = TaskNodes(Element);
            ApplyTask(N, Task, Scratch);
            Milestone = N[tnDurations] && N[tnDurations].ChildCount() == 1;
            if (TkwxmlCursor ParentNode = N[tnParentTask])
                ParentID = ParentNode.AsInteger(Scratch);
        }
        if (Milestone && Task->TotalHours() == 0)
            Milestones.push_back(Task);
        // The identifier the task ends up with counts, read or handed out, so that the next
        // identifier never repeats one already in the model.
        if (Task->ID() > MaxID)
            MaxID = Task->ID();
        if (ParentID >= 0 && LinkAtOnce)
            Task->SetParentID(ParentID);
        else if (ParentID >= 0)
            Parents.emplace_back(ParentID, Task);
    }
    LinkParents(Parents, Milestones, MaxID);
}

void TGtAdapter::ReadTasksByElement(const std::vector<TkwxmlCursor>& AElements) {
    // Finding each task's elements only reads the tree: a large document is split between
    // threads for it.
    const std::size_t Count = AElements.size();
    std::vector<TTaskNodes> Nodes(Count);
    const std::size_t Threads = kwg::PartsFor(Count, 10000);
    kwg::RunParts(Threads, [&](std::size_t Part) {
        for (std::size_t i = Count * Part / Threads, e = Count * (Part + 1) / Threads; i < e; ++i)
            Nodes[i] = TaskNodes(AElements[i]);
    });
    FModel->ReserveTasks(Count);
    std::vector<TTaskValues> Links(Count);
    std::string Scratch;
    for (std::size_t i = 0; i < Count; ++i)
        ReadTreeLink(Nodes[i], Links[i], Scratch);
    TBackwardLinks Backward(Count);
    for (const TTaskValues& V : Links)
        Backward.Take(V);
    const bool LinkAtOnce = Backward.Holds();
    Links = {};
    std::vector<std::pair<int, TGtTask*>> Parents;
    std::vector<TGtTask*> Milestones;
    int MaxID = 0;
    for (const TTaskNodes& N : Nodes) {
        TGtTask* Task = FModel->AddTask();
        ApplyTask(N, Task, Scratch);
        if (N[tnDurations] && N[tnDurations].ChildCount() == 1 && Task->TotalHours() == 0)
            Milestones.push_back(Task);
        if (Task->ID() > MaxID)
            MaxID = Task->ID();
        if (TkwxmlCursor ParentNode = N[tnParentTask]) {
            int ParentID = ParentNode.AsInteger(Scratch);
            if (ParentID >= 0 && LinkAtOnce)
                Task->SetParentID(ParentID);
            else if (ParentID >= 0)
                Parents.emplace_back(ParentID, Task);
        }
    }
    LinkParents(Parents, Milestones, MaxID);
}

void TGtAdapter::LinkParents(const std::vector<std::pair<int, TGtTask*>>& AParents,
                             const std::vector<TGtTask*>& AMilestones, int AMaxID) {
    // Otherwise parents are linked once every task exists, so that a child may precede its
    // parent; the model refuses a link that would make the tree cyclic.
    for (auto& [ParentID, Task] : AParents)
        Task->SetParentID(ParentID);
    // The file has no milestone flag; a milestone is written as its one segment of no hours,
    // and comes back as a milestone rather than as an empty bar.
    for (TGtTask* Task : AMilestones)
        if (!Task->HasChildren())
            Task->SetMilestone(true);
    FModel->SetNextID(static_cast<std::int64_t>(AMaxID) + 1);
}

void TGtAdapter::ReadDurations(TkwxmlNode* ANode, TGtTask* ATask) {
    std::string Scratch;
    ReadDurationsAt(TkwxmlCursor(ANode), ATask, Scratch);
}

namespace {

enum { lnDependency, lnSuccessor, lnPredecessor, lnInterval, lnCount };
using TLinkNodes = TChildren<lnCount>;
TLinkNodes LinkNodes(TkwxmlCursor ALink) {
    return TLinkNodes(ALink, {"Dependency", "Successor", "Predecessor", "Interval"});
}

// The dependency's four values, when the element has them all and each is a valid integer.
bool ReadLink(TkwxmlCursor ALink, TGtRelationships::TPending& Link, std::string& Scratch) {
    const TLinkNodes C = LinkNodes(ALink);
    int Kind = 0;
    if (!C[lnDependency] || !C[lnSuccessor] || !C[lnPredecessor] || !C[lnInterval] ||
        !TryInteger(C[lnDependency], Kind, Scratch) ||
        !TryInteger(C[lnSuccessor], Link.SuccessorID, Scratch) ||
        !TryInteger(C[lnPredecessor], Link.PredecessorID, Scratch) ||
        !TryInteger(C[lnInterval], Link.Lag, Scratch))
        return false;
    Link.Kind = static_cast<TGtTaskDependency>(Kind);
    return true;
}

} // namespace

void TGtAdapter::ReadRelationships(TkwxmlNode* ANode) {
    const TkwxmlCursor Parent(ANode);
    // Every few thousandth element, where a thread starts reading.
    constexpr std::size_t kPerStart = 4096;
    std::vector<TkwxmlCursor> Starts;
    std::size_t Count = 0;
    for (TkwxmlCursor C = Parent.FirstChild(); C; C = C.Next(), ++Count)
        if (Count % kPerStart == 0)
            Starts.push_back(C);
    TGtRelationships* Set = FModel->Relationships();
    Set->Reserve(Count);
    // Reading the values only reads the tree: a large list is split between threads for it.
    // An element with a value missing or invalid is read the plain way below, in its turn.
    // Every element of both is written below before it is read: their first touch, which is
    // slow for fresh memory, happens on the threads.
    const auto Links = std::make_unique_for_overwrite<TGtRelationships::TPending[]>(Count);
    const auto Read = std::make_unique_for_overwrite<bool[]>(Count);
    const std::size_t Threads = std::min(kwg::PartsFor(Count, 20000), Starts.size());
    if (Count > 0)
        kwg::RunParts(Threads, [&](std::size_t Part) {
            std::string Scratch;
            const std::size_t From = Starts.size() * Part / Threads,
                              To = Starts.size() * (Part + 1) / Threads;
            std::size_t i = From * kPerStart;
            const std::size_t End = std::min(Count, To * kPerStart);
            for (TkwxmlCursor C = From < Starts.size() ? Starts[From] : TkwxmlCursor(); C && i < End;
                 C = C.Next(), ++i) {
                TGtRelationships::TPending& L = Links[i];
                Read[i] = ReadLink(C, L, Scratch);
                if (!Read[i]) {
                    L.PredecessorID = L.SuccessorID = -1; // found as nothing
                    L.Kind = ndFS;
                    L.Lag = 0;
                }
            }
        });
    // Finding the tasks and checking the dependencies ahead only reads the model.
    // When it declines, the tasks of the records stay unset: nothing may read them.
    const bool Prepared = Set->Prepare(std::span(Links.get(), Count));
    std::string Scratch;
    std::size_t i = 0;
    for (TkwxmlCursor Node = Parent.FirstChild(); Node; Node = Node.Next(), ++i) {
        bool Joined = false;
        if (Read[i]) {
            // The tasks of a link a few ahead are asked for now: the joins wait on memory.
            if (Prepared && i + 8 < Count && Read[i + 8])
                TGtRelationships::Prefetch(Links[i + 8]);
            Set->JoinPending(Links[i], Joined);
            continue;
        }
        const TLinkNodes C = LinkNodes(Node);
        // Missing elements are created in the order they are looked up.
        int Kind = (C[lnDependency] ? C[lnDependency] : FindOrAdd(Node, "Dependency")).AsInteger(Scratch);
        int Successor = (C[lnSuccessor] ? C[lnSuccessor] : FindOrAdd(Node, "Successor")).AsInteger(Scratch);
        int Predecessor =
            (C[lnPredecessor] ? C[lnPredecessor] : FindOrAdd(Node, "Predecessor")).AsInteger(Scratch);
        TGtRelationShip* R = FModel->JoinRelationshipByID(Predecessor, Successor, Joined,
                                                          static_cast<TGtTaskDependency>(Kind));
        if (R && Joined)
            R->SetInterval((C[lnInterval] ? C[lnInterval] : FindOrAdd(Node, "Interval")).AsInteger(Scratch));
    }
}

void TGtAdapter::ReadColorVisible(TkwxmlNode* ANode, TGtColorVisible* AValue) {
    AValue->SetColor(ReadInteger(ANode, "Color"));
    AValue->SetVisible(FindOrAdd(ANode, "Visiable")->AsBoolean());
}

void TGtAdapter::ReadView(TkwxmlNode* ANode) {
    // A value outside its range (as an edited or foreign file may hold) keeps the chart's
    // current setting; the rest of the view still loads.
    TViewGroups groups(ANode);
    for (const TGtViewField* f : GtViewFieldsInApplyOrder()) {
        TkwxmlNode* group = groups.Node(f->Group);
        switch (f->Kind) {
        case vfInteger: {
            const int value = ReadInteger(group, f->Element);
            if (f->Min > f->Max || (value >= f->Min && value <= f->Max))
                f->SetInteger(*FGantt, value);
            break;
        }
        case vfTaskID:
            f->SetInteger(*FGantt, ReadInteger(group, f->Element));
            break;
        case vfColorVisible:
            ReadColorVisible(FindOrAdd(group, f->Element), f->Object(*FGantt));
            break;
        case vfDateTime:
            // The stored start is a day.
            f->SetDate(*FGantt, kwg::DateOf(FindOrAdd(group, f->Element)->AsDateTime()));
            break;
        }
    }
}

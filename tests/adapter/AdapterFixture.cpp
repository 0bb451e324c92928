/*
 * Renders a session as text that tests compare and builds the small XML documents they load.
 * Snapshot reads the project's fields, then the model's tasks and links, then the chart view's
 * settings, in a fixed order, so two sessions with the same content give equal strings. The
 * builders work the other way: task, calendar and view fragments are joined by ProjectDoc into one
 * document string. They concatenate text and check nothing, which lets a test put a faulty value
 * in on purpose.
 */
#include "AdapterFixture.h"

#include <vector>

namespace adaptertest {

namespace {

// Prints the task first and then calls itself for the children, so a parent stands directly above
// its subtree. Each level adds two spaces, and segment and baseline lines go four further in than
// their task: at depth 1 the task starts after 2 spaces and its segments after 6.
void TaskLine(std::ostringstream& O, TGtTask* T, int Depth) {
    O << std::string(static_cast<std::size_t>(Depth) * 2, ' ') << "task " << T->ID() << " '" << T->Text() << "'"
      << " parent=" << T->ParentID() << " expanded=" << T->Expanded() << " milestone=" << T->Milestone() << " rate=" << T->CompleteRate()
      << " hours=" << T->TotalHours() << "\n";
    TGtDurations* L = T->Durations();
    for (int i = 0; i < L->Count(); ++i)
        O << std::string(static_cast<std::size_t>(Depth) * 2 + 4, ' ') << kwg::DateTimeToStr(L->Items(i)->StartTime())
          << " .. " << kwg::DateTimeToStr(L->Items(i)->FinishTime()) << " " << L->Items(i)->Hours() << "h\n";
    // A task without a baseline gets no line at all, so a baseline lost in a round trip shows up
    // as a difference.
    if (const TGtBaseline* B = T->Baseline())
        O << std::string(static_cast<std::size_t>(Depth) * 2 + 4, ' ') << "baseline " << kwg::DateTimeToStr(B->Start)
          << " .. " << kwg::DateTimeToStr(B->Finish) << " " << B->Hours << "h\n";
    for (int i = 0; i < T->ChildCount(); ++i)
        TaskLine(O, T->Child(i), Depth + 1);
}

// Puts both halves of a setting in one token, such as 255/off, so a change of either changes the
// snapshot.
std::string CV(TGtColorVisible* C) { return std::to_string(C->Color()) + (C->Visible() ? "/on" : "/off"); }

} // namespace

std::string Snapshot(TGtProjectSession& S) {
    std::ostringstream O;
    TGtProject* P = S.Adapter()->Project();
    O << "project '" << P->ProjectName() << "' '" << P->Author() << "' '" << P->Company() << "' "
      << kwg::DateTimeToStr(P->CreationDate()) << " | " << kwg::DateTimeToStr(P->LastSaved()) << " | "
      << kwg::DateTimeToStr(P->StartDate()) << " | " << kwg::DateTimeToStr(P->FinishDate()) << "\n";
    TGtCustomModel* M = S.Model();
    // Depth 0 is given here only; TaskLine reaches the children itself.
    for (int i = 0; i < M->Count(); ++i)
        TaskLine(O, M->Tasks(i), 0);
    TGtRelationships* R = M->Relationships();
    // Links are named by task IDs rather than pointers, because the snapshots compared come from
    // different sessions with task objects of their own.
    for (int i = 0; i < R->Count(); ++i)
        O << "link " << R->Items(i)->Predecessor()->ID() << "->" << R->Items(i)->Successor()->ID()
          << " kind=" << static_cast<int>(R->Items(i)->DependType()) << " lag=" << R->Items(i)->Interval() << "\n";
    TGtChartView* G = S.Gantt();
    TGtOptions* Op = G->Options();
    TGtTimeline* L = G->Timeline();
    // Enums are cast to int to be printed as numbers, and -1 stands for no selected task, which
    // also avoids reading an ID through a null pointer.
    O << "view zoom=" << static_cast<int>(G->ViewZoom()) << " area=" << Op->Background()
      << " timeout=" << CV(L->Timeout()) << " boundary=" << CV(L->BoundaryLine()) << " today=" << CV(L->TodayLine())
      << " project=" << CV(Op->ProjectDateLine()) << " unit=" << L->UnitWidth()
      << " style=" << static_cast<int>(Op->TaskPaintStyle()) << " colors=" << Op->TaskDefaultColor() << ","
      << Op->TaskStartColor() << "," << Op->TaskEndColor() << " align=" << static_cast<int>(Op->TaskTextAlign())
      << " bar=" << Op->TaskBarHeight() << " start=" << kwg::DateTimeToStr(L->StartDate())
      << " selected=" << (G->Selected() ? G->Selected()->ID() : -1)
      << " link=" << static_cast<int>(G->TaskDependency()) << "\n";
    return O.str();
}

std::string ProjectDoc(const std::string& Tasks, const std::string& Relationships, const std::string& View) {
    std::string D = "<?xml  version='1.0' ?>\r\n<Project>\r\n"
                    "<Name>p</Name><Author>a</Author><Company>c</Company>\r\n"
                    "<CreationDate>2027-01-04 09:00:00</CreationDate><LastSaved>2027-01-05</LastSaved>\r\n"
                    "<StartDate>2027-03-01 07:00:00</StartDate><FinishDate>2027-03-05 17:00:00</FinishDate>\r\n";
    D += "<Tasks>" + Tasks + "</Tasks>\r\n";
    D += "<Relationships>" + Relationships + "</Relationships>\r\n";
    // View is added as it stands, with no wrapper of its own, so a caller can pass another child
    // of Project here, as the calendar tests do with a Calendar element. An empty string adds
    // nothing, just like "-".
    if (View != "-")
        D += View;
    D += "</Project>\r\n";
    return D;
}

// Name and Start are inserted unescaped, so characters such as & must already be written as XML
// entities. The tests pass -1 as Parent for a task at the top level.
std::string TaskXml(int ID, const std::string& Name, int Parent, const std::string& Start, int Hours) {
    return "<Task><Name>" + Name + "</Name><ID>" + std::to_string(ID) + "</ID><Expand>True</Expand>" +
           "<CompleteRate>0</CompleteRate><ParentTask>" + std::to_string(Parent) + "</ParentTask>" +
           "<Durations><Duration><StartTime>" + Start + "</StartTime><Interval>" + std::to_string(Hours) +
           "</Interval></Duration></Durations></Task>\r\n";
}

// The elements follow each other without spaces or line breaks because tests search for exact runs
// of this text and replace them. A search for a repeated piece, such as the 08:00 start, hits
// Monday's first, so changing the order or spacing here changes what those tests alter.
std::string MorningsCalendarXml() {
    return "<Calendar>"
           "<WeekDay><Day>1</Day><Working>1</Working>"
           "<Section><From>08:00</From><To>12:00</To></Section></WeekDay>"
           "<WeekDay><Day>2</Day><Working>1</Working>"
           "<Section><From>08:00</From><To>12:00</To></Section></WeekDay>"
           "<WeekDay><Day>3</Day><Working>1</Working>"
           "<Section><From>08:00</From><To>12:00</To></Section></WeekDay>"
           "<WeekDay><Day>4</Day><Working>0</Working></WeekDay>"
           "<WeekDay><Day>5</Day><Working>0</Working></WeekDay>"
           "<WeekDay><Day>6</Day><Working>0</Working></WeekDay>"
           "<WeekDay><Day>7</Day><Working>0</Working></WeekDay>"
           "<Holiday><Date>2027-03-02</Date><Name>Off</Name></Holiday>"
           "</Calendar>\r\n";
}

std::string ViewXml(const std::string& Element, const std::string& Value) {
    struct TItem {
        const char* Name;
        const char* Text;
    };
    // Keys are the names a caller can override. They differ from the tag where a tag occurs more
    // than once: TimeoutColor is the key for the Color inside Timeout. A name that is not in this
    // table is ignored and gives the default view.
    const std::vector<TItem> Items = {
        {"ViewType", "8"},          {"WorkAreaColor", "15790320"}, {"TimeoutColor", "255"},
        {"TimeoutVisiable", "False"}, {"UnitWidth", "33"},         {"Style", "4"},
        {"DefaultColor", "65280"},  {"StartColor", "1"},          {"EndColor", "2"},
        {"TextAlign", "0"},         {"TaskHeight", "7"},          {"StartDate", "2027-02-22 03:00:00"},
        {"Selected", "-1"},         {"TaskDependency", "0"},
    };
    // Looks a key up and returns the caller's Value if that key is the one overridden, otherwise
    // the default. With the default empty Element no key matches, so each keeps its table text.
    auto V = [&](const char* Name) {
        for (const TItem& I : Items)
            if (Name == std::string(I.Name))
                return Element == Name ? Value : std::string(I.Text);
        return std::string();
    };
    // Tag is what gets written and Key is what gets looked up; a Key missing from the table would
    // give an empty element.
    auto E = [&](const char* Tag, const char* Key) {
        std::string S;
        S.append("<").append(Tag).append(">").append(V(Key)).append("</").append(Tag).append(">");
        return S;
    };
    // The Boundary, Todayline and ProjectLine blocks are literals, so they cannot be overridden.
    // To make one adjustable, add a key to the table and use E for it here.
    return "<View><Options>" + E("ViewType", "ViewType") + E("WorkAreaColor", "WorkAreaColor") + "<Timeout>" +
           E("Color", "TimeoutColor") + E("Visiable", "TimeoutVisiable") + "</Timeout>" +
           "<Boundary><Color>128</Color><Visiable>True</Visiable></Boundary>" +
           "<Todayline><Color>255</Color><Visiable>1</Visiable></Todayline>" +
           "<ProjectLine><Color>0</Color><Visiable>true</Visiable></ProjectLine>" + E("UnitWidth", "UnitWidth") +
           "<TaskStyle>" + E("Style", "Style") + E("DefaultColor", "DefaultColor") + E("StartColor", "StartColor") +
           E("EndColor", "EndColor") + E("TextAlign", "TextAlign") + E("TaskHeight", "TaskHeight") + "</TaskStyle>" +
           E("StartDate", "StartDate") + "</Options>" + E("Selected", "Selected") +
           E("TaskDependency", "TaskDependency") + "</View>\r\n";
}

} // namespace adaptertest

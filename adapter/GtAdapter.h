#pragma once
// Moves a whole project (header, tasks with their segments, dependencies and the chart's view
// settings) between the in-memory objects and an XML document. The adapter does no file
// input or output: the caller loads the document before LoadFromXML and saves it after
// SaveToXML.
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "chart/GtChartView.h"
#include "model/GtModels.h"
#include "notify/GtNotify.h"
#include "rtl/Classes.h"
#include "rtl/DateUtils.h"
#include "xml/kwXMLCursor.h"
#include "xml/kwXMLDoc.h"

// Every task of the model in pre-order: a top-level task, then its children and their
// subtrees in order, then the next top-level task (the order of a project file).
std::vector<TGtTask*> GtTasksInPreOrder(TGtCustomModel* AModel);

// The Calendar element of a project file as a value, checked; ECalendarError names a fault.
// OnRead may change it first, as the adapter's OnCalendarRead does on a load: what is checked
// is what will be used.
TGtCalendarData ParseProjectCalendar(TkwxmlNode* ACalendar, const std::function<void(TGtCalendarData&)>& OnRead = {});

class EAdapter : public EGtError {
public:
    using EGtError::EGtError;
};

// The project header.
class TGtProject : public TPersistent {
public:
    const std::string& Author() const { return FAuthor; }
    void SetAuthor(const std::string& Value) { FAuthor = Value; }
    const std::string& Company() const { return FCompany; }
    void SetCompany(const std::string& Value) { FCompany = Value; }
    TDateTime CreationDate() const { return FCreationDate; }
    void SetCreationDate(TDateTime Value) { FCreationDate = Value; }
    TDateTime FinishDate() const { return FFinishDate; }
    void SetFinishDate(TDateTime Value) { FFinishDate = Value; }
    TDateTime LastSaved() const { return FLastSaved; }
    void SetLastSaved(TDateTime Value) { FLastSaved = Value; }
    const std::string& ProjectName() const { return FProjectName; }
    void SetProjectName(const std::string& Value) { FProjectName = Value; }
    TDateTime StartDate() const { return FStartDate; }
    void SetStartDate(TDateTime Value) { FStartDate = Value; }

protected:
    // Another header receives all seven values; any other destination is left alone.
    void AssignTo(TPersistent* Dest) override;

private:
    std::string FAuthor;
    std::string FCompany;
    TDateTime FCreationDate = 0;
    TDateTime FFinishDate = 0;
    TDateTime FLastSaved = 0;
    std::string FProjectName;
    TDateTime FStartDate = 0;
};

class TGtAdapter : public TComponent {
public:
    explicit TGtAdapter(TComponent* AOwner = nullptr);
    ~TGtAdapter() override;

    TGtChartView* Gantt() const { return FGantt; }
    void SetGantt(TGtChartView* Value);
    TGtCustomModel* Model() const { return FModel; }
    void SetModel(TGtCustomModel* Value);
    TGtProject* Project() const { return &*FProject; }
    void SetProject(TGtProject* Value);
    TkwXMLDocument* xmlDocument() const { return FxmlDocument; }
    void SetxmlDocument(TkwXMLDocument* Value);

    bool HasDocument() const { return FxmlDocument != nullptr; }
    bool HasModel() const { return FModel != nullptr; }
    bool HasGantt() const { return FGantt != nullptr; }

    // Rebuilds the document's tree from the header, the model and the chart.
    void SaveToXML();
    // Fills the model and the chart from the document's tree; any failure raises EAdapter.
    void LoadFromXML();

    virtual void WriteProjectInfo();
    void ReadProjectInfo();

    // The calendar a file without one is read with: the workbench's unless set.
    const TGtCalendarData& BaseCalendar() const { return FBaseCalendar ? *FBaseCalendar : TGtCalendarData::Workbench(); }
    void SetBaseCalendar(const TGtCalendarData& Value) { FBaseCalendar = Value; }
    // Runs on every calendar read, the file's or the base, before it reaches the model's
    // calendar (the command line replaces the week there).
    std::function<void(TGtCalendarData&)> OnCalendarRead;

    // Task elements are decoded (numbers, dates, the segments' working time) in pieces on
    // several threads before the main thread builds the tasks from them. APieceSize 0 picks
    // the size from the number of tasks; tests force small pieces, and ADecode false reads
    // every task element by element on the calling thread, which decoding must match.
    void SetTaskDecoding(bool ADecode, std::size_t APieceSize = 0);

protected:
    void Notification(TComponent* AComponent, TOperation Operation) override;

    void WriteTasks(TkwxmlNode* ANode);
    void WriteTask(TkwxmlNode* ANode, TGtTask* ATask);
    void WriteDurations(TkwxmlNode* ANode, TGtTask* ATask);
    void WriteRelationships(TkwxmlNode* ANode);
    void WriteRelationship(TkwxmlNode* ANode, TGtRelationShip* ARelationship);
    void WriteView(TkwxmlNode* ANode);
    void WriteColorVisible(TkwxmlNode* ANode, TGtColorVisible* AValue);

    // The model's calendar under AProject, unless it is the workbench's week without dates
    // (so that files without a calendar of their own stay as they were).
    void WriteCalendar(TkwxmlNode* AProject);
    void CalendarRecords(TkwxmlBuilder& B) const;
    // ACalendar (none: the base calendar) into the model's calendar, checked whole before
    // anything changes; ECalendarError names the fault.
    void ReadCalendar(TkwxmlNode* ACalendar);
    void ReadTasks(TkwxmlNode* ANode);
    void ReadTasksByElement(const std::vector<TkwxmlCursor>& AElements);
    // The parents linked after every task was made, milestones marked, the next identifier.
    void LinkParents(const std::vector<std::pair<int, TGtTask*>>& AParents, const std::vector<TGtTask*>& AMilestones,
                     int AMaxID);
    void ReadDurations(TkwxmlNode* ANode, TGtTask* ATask);
    void ReadRelationships(TkwxmlNode* ANode);
    void ReadView(TkwxmlNode* ANode);
    void ReadColorVisible(TkwxmlNode* ANode, TGtColorVisible* AValue);

private:
    template <typename T> void Relink(T*& Field, T* Value);

    TGtChartView* FGantt = nullptr;
    TGtCustomModel* FModel = nullptr;
    mutable std::optional<TGtProject> FProject; // in place: every adapter has one
    TkwXMLDocument* FxmlDocument = nullptr;
    std::optional<TGtCalendarData> FBaseCalendar; // none: the workbench's, without a copy of it
    bool FDecodeTasks = true;
    std::size_t FTaskPieceSize = 0;
};

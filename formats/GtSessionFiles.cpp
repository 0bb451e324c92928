/*
 * Connects a session with files of any supported format, choosing the path by the detected format
 * on opening and by the file name on saving. A foreign file is first read into a plan, which then
 * fills the calendar, the model, the project header and the chart's start day, in that order.
 * Saving builds the whole output in memory before the target file is replaced.
 */
#include "formats/GtSessionFiles.h"

#include "chart/GtViewCommands.h"

#include <fstream>

namespace {

void WriteBytes(const std::string& FileName, const std::string& Bytes) {
    ReplaceFile(FileName, [&](const std::string& Temp) {
        std::ofstream Out(Temp, std::ios::binary | std::ios::trunc);
        Out.write(Bytes.data(), static_cast<std::streamsize>(Bytes.size()));
        // Buffered bytes may reach the disk only on closing, so the stream is tested after it; a
        // full disk may not show earlier.
        Out.close();
        if (!Out)
            throw EWriteError("Cannot write file \"" + FileName + "\".");
    });
}

} // namespace

void CopyPlanHeader(const TGtPlanHeader& From, TGtProject* To) {
    To->SetProjectName(From.Name);
    To->SetAuthor(From.Author);
    To->SetCompany(From.Company);
    // A missing date is stored as 0, which PlanHeaderOf turns back into a missing one.
    To->SetCreationDate(From.CreationDate.value_or(0));
    To->SetLastSaved(From.LastSaved.value_or(0));
    To->SetStartDate(From.StartDate.value_or(0));
    To->SetFinishDate(From.FinishDate.value_or(0));
}

TGtPlanHeader PlanHeaderOf(const TGtProject* Project) {
    TGtPlanHeader H;
    H.Name = Project->ProjectName();
    H.Author = Project->Author();
    H.Company = Project->Company();
    if (Project->CreationDate() != 0)
        H.CreationDate = Project->CreationDate();
    if (Project->LastSaved() != 0)
        H.LastSaved = Project->LastSaved();
    if (Project->StartDate() != 0)
        H.StartDate = Project->StartDate();
    if (Project->FinishDate() != 0)
        H.FinishDate = Project->FinishDate();
    return H;
}

TGtOpenedFile OpenAnyFile(TGtProjectSession& Session, const std::string& FileName) {
    TGtOpenedFile Result;
    Result.Format = DetectInputFormat(FileName);
    if (Result.Format == TGtFileFormat::ffXmlprj) {
        Session.Open(FileName);
        return Result;
    }
    Result.Warnings = OpenForeignFile(Session, FileName, Result.Format);
    return Result;
}

TGtWarnings OpenForeignFile(TGtProjectSession& Session, const std::string& FileName, TGtFileFormat Format) {
    // Reading comes before any change to the session, so an error thrown here leaves the session
    // as it was.
    TGtPlan Plan = ReadForeignPlan(Format, FileName, kwg::DateOf(kwg::Now()));
    TGtWarnings Warnings = std::move(Plan.Warnings);
    if (Plan.Calendar) {
        // A week given on the command line replaces the file's, as for a project file.
        TGtCalendarData Data = *Plan.Calendar;
        if (Session.Adapter()->OnCalendarRead)
            Session.Adapter()->OnCalendarRead(Data);
        // The calendar must be in place before BuildPlan, which counts working hours on it.
        SetCalendarData(*Session.Calendar(), Data);
    }
    BuildPlan(Plan, Session.Model(), Warnings);
    CopyPlanHeader(Plan.Header, Session.Adapter()->Project());
    TDateTime Start = 0, Finish = 0;
    // Without a span the chart keeps its start day.
    if (GtProjectSpan(Session.Model(), Start, Finish))
        Session.Gantt()->SetStartDay(Start - 1); // a day of margin before the first bar
    return Warnings;
}

void WriteForeignFile(const std::string& FileName, TGtFileFormat Format, TGtCustomModel* Model,
                      TGtCustomCalendar* Calendar, const TGtProject* Project, TGtWarnings& Warnings) {
    // Every format but CSV takes the second branch, so project files must be kept out, as
    // SaveAnyFile does. Only the CSV writer can add warnings.
    std::string Bytes = Format == TGtFileFormat::ffCsv ? WriteCsv(Model, Warnings)
                                                       : WriteMspdi(Model, Calendar, PlanHeaderOf(Project));
    WriteBytes(FileName, Bytes);
}

void SaveAnyFile(TGtProjectSession& Session, const std::string& FileName, TGtWarnings& Warnings) {
    const TGtFileFormat Format = OutputFormatOf(FileName);
    if (Format == TGtFileFormat::ffXmlprj)
        Session.Save(FileName);
    else
        WriteForeignFile(FileName, Format, Session.Model(), Session.Calendar(), Session.Adapter()->Project(), Warnings);
}

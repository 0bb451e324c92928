#include "adapter/GtProjectSession.h"

#include "chart/GtViewFields.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <unistd.h>

namespace {
// A calendar just made (Unheard) has nobody listening to it: its default work time, whose one
// listener is that calendar, takes the sections at once, without a notification per bound.
void ApplyCalendarSetup(TGtCustomCalendar* Calendar, const TGtCalendarSetup& Setup, const TGtCalendarData& Data,
                        bool Unheard = false) {
    TGtDefaultWorkTime* Default = Calendar->DefaultWorkTime();
    std::array<TTime, 3> From{}, To{};
    for (std::size_t i = 0; i < 3 && i < Setup.Sections.size(); ++i) {
        From[i] = Setup.Sections[i].first;
        To[i] = Setup.Sections[i].second;
    }
    if (Unheard) {
        Default->AssignSections(From, To);
    } else {
        for (int i = 1; i <= 3; ++i) {
            Default->SetFrom(i, From[static_cast<std::size_t>(i - 1)]);
            Default->SetTo(i, To[static_cast<std::size_t>(i - 1)]);
        }
    }
    SetCalendarData(*Calendar, Data);
}
} // namespace

void ApplyCalendarSetup(TGtCustomCalendar* Calendar, const TGtCalendarSetup& Setup) {
    ApplyCalendarSetup(Calendar, Setup, CalendarDataOf(Setup));
}

TGtCalendarData CalendarDataOf(const TGtCalendarSetup& Setup) {
    TGtWorkSections Sections;
    for (const auto& [From, To] : Setup.Sections)
        Sections.push_back({static_cast<int>(kwg::Round(From * kwg::MinsPerDay)),
                            static_cast<int>(kwg::Round(To * kwg::MinsPerDay))});
    // Saturday's entry is a rest day's: the work time's defaults.
    const TGtWorkSections& RestDay = TGtCalendarData::Workbench().WeekDays[5].Sections;
    TGtCalendarData Data;
    for (std::size_t d = 0; d < 7; ++d)
        Data.WeekDays[d] = {Setup.WorkDays[d], Setup.WorkDays[d] ? Sections : RestDay};
    return Data;
}

namespace {
// Made once: a session is made for every file opened, most with the default setup.
const TGtCalendarSetup& DefaultSetup() {
    static const TGtCalendarSetup Default;
    return Default;
}
} // namespace

TGtProjectSession::TGtProjectSession() : TGtProjectSession(DefaultSetup()) {}

TGtProjectSession::TGtProjectSession(const TGtCalendarSetup& Setup) {
    FCalendar = new TGtCalendar(&FOwner);
    FCalendar->SetName("GtCalendar1");
    // The default week is the workbench's calendar, which needs no copy.
    const TGtCalendarSetup& Default = DefaultSetup();
    const bool DefaultWeek =
        &Setup == &Default || (Setup.WorkDays == Default.WorkDays && Setup.Sections == Default.Sections);
    std::optional<TGtCalendarData> Own;
    if (!DefaultWeek)
        Own = CalendarDataOf(Setup);
    const TGtCalendarData& CalendarData = DefaultWeek ? TGtCalendarData::Workbench() : *Own;
    ApplyCalendarSetup(FCalendar, Setup, CalendarData, true);

    FModel = new TGtSimpleModel(&FOwner);
    FModel->SetName("GtSimpleModel1");
    FModel->SetDefaultCalendar(FCalendar);

    FGantt = &FOwnGantt.emplace();
    FGantt->SetDefaultCalendar(FCalendar);
    FGantt->SetModel(FModel);

    FDocument = new TkwXMLDocument(&FOwner);
    FDocument->SetName("kwXMLDoc");
    FDocument->SetIndent(8);

    FAdapter = new TGtAdapter(&FOwner);
    FAdapter->SetName("GtAdapter1");
    FAdapter->SetGantt(FGantt);
    FAdapter->SetModel(FModel);
    FAdapter->SetxmlDocument(FDocument);
    if (!DefaultWeek)
        FAdapter->SetBaseCalendar(CalendarData);
    if (Setup.ReplacesFileWeek)
        FAdapter->OnCalendarRead = [Week = FAdapter->BaseCalendar().WeekDays](TGtCalendarData& Data) {
            Data.WeekDays = Week;
        };
}

TGtProjectSession::~TGtProjectSession() {
    // The chart goes first: it watches the model, which its owner frees next.
    FAdapter->SetGantt(nullptr);
    FOwnGantt.reset();
}

void TGtProjectSession::Open(const std::string& FileName) {
    // The text is not kept: a save rebuilds the document from the objects.
    FDocument->AnalyseFile(FileName);
    FAdapter->LoadFromXML();
}

void TGtProjectSession::Save(const std::string& FileName, const std::function<void()>& BeforeReplace) {
    FAdapter->SaveToXML();
    FDocument->SaveToFile(FileName, BeforeReplace);
}

void TGtProjectSession::ShowIn(TGtChartView& Chart) {
    if (&Chart == FGantt)
        return;
    TGtTask* Selected = FGantt ? FGantt->Selected() : nullptr;
    if (FGantt)
        FGantt->SetSelected(nullptr);
    Chart.SetModel(FModel);
    Chart.SetDefaultCalendar(FCalendar);
    if (FGantt)
        CopyViewFields(*FGantt, Chart);
    Chart.SetSelected(Selected);
    FAdapter->SetGantt(&Chart);
    FGantt = &Chart;
    FOwnGantt.reset();
}

void TGtProjectSession::LeaveChart() {
    FAdapter->SetGantt(nullptr);
    FGantt = nullptr;
}

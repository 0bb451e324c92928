#include "adapter/GtProjectSession.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

void ApplyCalendarSetup(TGtCustomCalendar* Calendar, const TGtCalendarSetup& Setup) {
    TGtDefaultWorkTime* Default = Calendar->DefaultWorkTime();
    for (int i = 1; i <= 3; ++i) {
        bool Used = static_cast<std::size_t>(i) <= Setup.Sections.size();
        Default->SetFrom(i, Used ? Setup.Sections[static_cast<std::size_t>(i - 1)].first : 0.0);
        Default->SetTo(i, Used ? Setup.Sections[static_cast<std::size_t>(i - 1)].second : 0.0);
    }
    TGtWeekCalendar* Week = Calendar->WeekCalendar();
    for (int d = 0; d < 7; ++d) {
        TGtWeekCalendarDay* Day = Week->Days(static_cast<TGtWeekDay>(d));
        Day->SetWorkTime(Default);
        Day->SetDayKind(Setup.WorkDays[static_cast<std::size_t>(d)] ? dkWorkDay : dkRestDay);
    }
    Calendar->Changed();
}

TGtCalendarData CalendarDataOf(const TGtCalendarSetup& Setup) {
    TGtWorkSections Sections;
    for (const auto& [From, To] : Setup.Sections)
        Sections.push_back({static_cast<int>(kwg::Round(From * kwg::MinsPerDay)),
                            static_cast<int>(kwg::Round(To * kwg::MinsPerDay))});
    TGtCalendarData Data;
    for (std::size_t d = 0; d < 7; ++d)
        Data.WeekDays[d] = {Setup.WorkDays[d], Sections};
    return Data;
}

TGtProjectSession::TGtProjectSession(const TGtCalendarSetup& Setup) : FOwner(std::make_unique<TComponent>()) {
    FCalendar = new TGtCalendar(FOwner.get());
    FCalendar->SetName("GtCalendar1");
    ApplyCalendarSetup(FCalendar, Setup);

    FModel = new TGtSimpleModel(FOwner.get());
    FModel->SetName("GtSimpleModel1");
    FModel->SetDefaultCalendar(FCalendar);

    FGantt = std::make_unique<TGtChartView>();
    FGantt->SetDefaultCalendar(FCalendar);
    FGantt->SetModel(FModel);

    FDocument = new TkwXMLDocument(FOwner.get());
    FDocument->SetName("kwXMLDoc");
    FDocument->SetIndent(8);

    FAdapter = new TGtAdapter(FOwner.get());
    FAdapter->SetName("GtAdapter1");
    FAdapter->SetGantt(FGantt.get());
    FAdapter->SetModel(FModel);
    FAdapter->SetxmlDocument(FDocument);
    FAdapter->SetBaseCalendar(CalendarDataOf(Setup));
    if (Setup.ReplacesFileWeek)
        FAdapter->OnCalendarRead = [Week = FAdapter->BaseCalendar().WeekDays](TGtCalendarData& Data) {
            Data.WeekDays = Week;
        };
}

TGtProjectSession::~TGtProjectSession() {
    // The chart goes first: it watches the model, which its owner frees next.
    FAdapter->SetGantt(nullptr);
    FGantt.reset();
}

void TGtProjectSession::Open(const std::string& FileName) {
    FDocument->LoadFromFile(FileName, true);
    FAdapter->LoadFromXML();
}

void TGtProjectSession::Save(const std::string& FileName) {
    FAdapter->SaveToXML();
    FDocument->SaveToFile(FileName);
}

// kwgantt critical FILE.xmlprj [calendar options]
// The critical leaf tasks of a project, by start and then id: id, name, start, finish.
#include <algorithm>
#include <string>
#include <vector>

#include "cli/ProjectCommand.h"
#include "cli/ProjectCommands.h"
#include "model/GtSlack.h"
#include "rtl/SysUtils.h"

namespace kwg::cli {

namespace {

const char* const CriticalUsage =
    "usage: kwgantt critical FILE.xmlprj [--workdays mon,tue,...] [--sections HH:MM-HH:MM[,...]]\n"
    "The dates use the file's own calendar; --workdays and --sections replace its week\n"
    "  (its holidays and special days stay)\n";

int CriticalBody(TProjectArgs& Args, TGtProjectSession& Session) {
    Session.Open(ProjectFile(Args));
    TGtCustomModel* M = Session.Model();
    const TGtSlackAnalysis& Slack = M->SlackAnalysis();
    std::vector<TGtTask*> Critical;
    for (TGtTask* T : GtTasksInPreOrder(M))
        if (!T->HasChildren() && Slack.Of(T)->Critical())
            Critical.push_back(T);
    std::stable_sort(Critical.begin(), Critical.end(), [](const TGtTask* A, const TGtTask* B) {
        if (A->StartTime() != B->StartTime())
            return A->StartTime() < B->StartTime();
        return A->ID() < B->ID();
    });
    std::string Out;
    for (const TGtTask* T : Critical) {
        Out += IntToStr(T->ID());
        Out += '\t';
        // A tab or line break in a name would break the columns.
        for (char c : T->Text())
            Out += (c == '\t' || c == '\n' || c == '\r') ? ' ' : c;
        Out += '\t';
        Out += DateTimeToISO(T->StartTime());
        Out += '\t';
        Out += DateTimeToISO(T->FinishTime());
        Out += '\n';
    }
    if (!WriteStdout(Out))
        throw EInOutError("Cannot write the output.");
    return 0;
}

} // namespace

int CriticalCommand(int argc, char** argv) { RunProjectCommand(argc, argv, CriticalUsage, {}, CriticalBody); }

} // namespace kwg::cli

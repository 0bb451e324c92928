// kwgantt save FILE.xmlprj -o OUT.xmlprj [--workdays ...] [--sections ...]
// Opens a project as the workbench does and writes it back through the adapter and the
// document. Only LastSaved is brought up to date, so saving the output again gives the same
// bytes apart from it.
#include "cli/ProjectCommand.h"
#include "cli/ProjectCommands.h"

namespace kwg::cli {

namespace {

const char* const SaveUsage =
    "usage: kwgantt save FILE.xmlprj -o OUT.xmlprj [--workdays mon,tue,...] [--sections HH:MM-HH:MM[,...]]\n"
    "The dates use the file's own calendar; --workdays and --sections replace its week\n"
    "  (its holidays and special days stay)\n";

int SaveBody(TProjectArgs& Args, TGtProjectSession& Session) {
    const std::string& File = ProjectFile(Args);
    const std::string& Out = OutputFile(Args, "OUT.xmlprj");
    OpenProject(Session, File);
    Session.Adapter()->Project()->SetLastSaved(Now());
    Session.Save(Out);
    return 0;
}

} // namespace

int SaveCommand(int argc, char** argv) { RunProjectCommand(argc, argv, SaveUsage, {"-o", "--output"}, SaveBody); }

} // namespace kwg::cli

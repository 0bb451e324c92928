// kwgantt convert IN -o OUT [--workdays ...] [--sections ...]
// Reads a project file, an MSPDI document or a CSV task list (IN's kind from its content, CSV
// by its extension) and writes it in the kind OUT's extension names.
#include "cli/ProjectCommand.h"
#include "cli/ProjectCommands.h"

namespace kwg::cli {

namespace {

const char* const ConvertUsage =
    "usage: kwgantt convert IN -o OUT [--workdays mon,tue,...] [--sections HH:MM-HH:MM[,...]]\n"
    "IN: a project file (.xmlprj), an MSPDI document or a CSV task list (.csv).\n"
    "OUT: .xmlprj for a project file, .xml for MSPDI, .csv for a CSV task list.\n";

int ConvertBody(TProjectArgs& Args, TGtProjectSession& Session) {
    const std::string& File = ProjectFile(Args);
    const std::string& Out = OutputFile(Args, "OUT.xmlprj|OUT.xml|OUT.csv");
    // A bad output name is refused before the input is read.
    const TGtFileFormat Format = OutputFormatOf(Out);
    OpenAnyProject(Session, File);
    TGtProject* Project = Session.Adapter()->Project();
    if (Project->ProjectName().empty()) {
        std::string Name = Out.substr(Out.rfind('/') == std::string::npos ? 0 : Out.rfind('/') + 1);
        Project->SetProjectName(Name.substr(0, Name.rfind('.')));
    }
    if (Format == TGtFileFormat::ffXmlprj) {
        // As the workbench saves: the header carries the project's dates.
        Project->SetStartDate(Session.Gantt()->ProjectStartDate());
        Project->SetFinishDate(Session.Gantt()->ProjectFinishDate());
        Project->SetLastSaved(Now());
    }
    TGtWarnings Warnings;
    SaveAnyFile(Session, Out, Warnings);
    PrintWarnings(Warnings);
    return 0;
}

} // namespace

int ConvertCommand(int argc, char** argv) {
    RunProjectCommand(argc, argv, ConvertUsage, {"-o", "--output"}, ConvertBody);
}

} // namespace kwg::cli

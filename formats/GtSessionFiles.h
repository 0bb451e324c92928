#pragma once
// The workbench's file side for every supported kind of file: a project file as the session
// opens it, an interchange document or a CSV file through its reader.
#include <string>

#include "adapter/GtProjectSession.h"
#include "formats/GtFormats.h"

struct TGtOpenedFile {
    TGtFileFormat Format = TGtFileFormat::ffXmlprj;
    TGtWarnings Warnings;
};

// Loads any supported file into the session. A foreign file's calendar, when it has one,
// becomes the session's; its header fills the adapter's project, and the chart starts at the
// project's first day. Nothing in the session changes when the file has an error.
TGtOpenedFile OpenAnyFile(TGtProjectSession& Session, const std::string& FileName);
// The foreign half of it, for a file of the given (foreign) format; returns the warnings.
TGtWarnings OpenForeignFile(TGtProjectSession& Session, const std::string& FileName, TGtFileFormat Format);

// Writes the session's project in the format the name's extension asks for; FileName is
// replaced only by a complete file.
void SaveAnyFile(TGtProjectSession& Session, const std::string& FileName, TGtWarnings& Warnings);

// The header a foreign file gives, into the project header and back.
void CopyPlanHeader(const TGtPlanHeader& From, TGtProject* To);
TGtPlanHeader PlanHeaderOf(const TGtProject* Project);

// Writes the model as an interchange document or CSV (Format must be one of the two).
void WriteForeignFile(const std::string& FileName, TGtFileFormat Format, TGtCustomModel* Model,
                      TGtCustomCalendar* Calendar, const TGtProject* Project, TGtWarnings& Warnings);

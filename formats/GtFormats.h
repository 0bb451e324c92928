#pragma once
// Which kind of file a name holds, and the foreign readers behind one call.
#include <string>

#include "formats/GtCsv.h"
#include "formats/GtMspdi.h"
#include "formats/GtPlan.h"

enum class TGtFileFormat { ffXmlprj, ffMspdi, ffCsv };

// The format of a file to read: an interchange document by its content, else CSV by the
// extension .csv, else a project file. EFOpenError when the file cannot be read.
TGtFileFormat DetectInputFormat(const std::string& FileName);
// The format of a file to write, by its extension: .xmlprj, .xml (interchange) or .csv;
// EGtFormatError for any other.
TGtFileFormat OutputFormatOf(const std::string& FileName);

// The whole file; EFOpenError when it cannot be read.
std::string ReadFileBytes(const std::string& FileName);

// Reads a foreign file (not a project file) into a plan.
TGtPlan ReadForeignPlan(TGtFileFormat Format, const std::string& FileName, TDateTime DefaultStart);

/*
 * Tells project, MSPDI and CSV files apart and loads the foreign ones as plans. Input is judged by
 * content first and then by name, output by name alone. Each file is held by a TFile, which closes
 * it on every way out, exceptions included.
 */
#include "formats/GtFormats.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include "rtl/SysUtils.h"

namespace {

// Unlike the export command's helper, this keeps the dot: "Plan.CSV" gives ".csv".
std::string ExtensionOf(const std::string& FileName) {
    const auto Slash = FileName.rfind('/');
    const auto Dot = FileName.rfind('.');
    if (Dot == std::string::npos || (Slash != std::string::npos && Dot < Slash))
        return {};
    return kwg::LowerCase(FileName.substr(Dot));
}

// unique_ptr skips its deleter for a null pointer, so a failed fopen never reaches fclose.
struct TCloser {
    void operator()(std::FILE* F) const { std::fclose(F); }
};
using TFile = std::unique_ptr<std::FILE, TCloser>;

TFile OpenForReading(const std::string& FileName) {
    TFile F(std::fopen(FileName.c_str(), "rb"));
    if (!F)
        throw EFOpenError("Cannot open file \"" + FileName + "\". " + std::strerror(errno));
    return F;
}

} // namespace

std::string ReadFileBytes(const std::string& FileName) {
    TFile F = OpenForReading(FileName);
    std::string Bytes;
    char Buf[1 << 16];
    std::size_t N;
    while ((N = std::fread(Buf, 1, sizeof Buf, F.get())) > 0)
        Bytes.append(Buf, N);
    // fread returns 0 both at the end and on an error; only ferror tells a cut-off read from a
    // complete one.
    if (std::ferror(F.get()))
        throw EReadError("Cannot read file \"" + FileName + "\".");
    return Bytes;
}

TGtFileFormat DetectInputFormat(const std::string& FileName) {
    TFile F = OpenForReading(FileName);
    // The root element and its namespace stand near the top, after at most a long comment.
    char Head[4096];
    const std::size_t N = std::fread(Head, 1, sizeof Head, F.get());
    // Content wins over the name, so an MSPDI document called plan.csv is still read as MSPDI. N
    // bounds the view because Head has no terminator.
    if (LooksLikeMspdi(std::string_view(Head, N)))
        return TGtFileFormat::ffMspdi;
    if (ExtensionOf(FileName) == ".csv")
        return TGtFileFormat::ffCsv;
    return TGtFileFormat::ffXmlprj;
}

TGtFileFormat OutputFormatOf(const std::string& FileName) {
    const std::string Ext = ExtensionOf(FileName);
    if (Ext == ".xmlprj")
        return TGtFileFormat::ffXmlprj;
    if (Ext == ".xml")
        return TGtFileFormat::ffMspdi;
    if (Ext == ".csv")
        return TGtFileFormat::ffCsv;
    throw EGtFormatError("\"" + FileName + "\": the name must end in .xmlprj (project), .xml (MSPDI) or .csv");
}

// Every format but ffCsv goes to ReadMspdi, so callers must not pass ffXmlprj. DefaultStart
// matters for CSV alone.
TGtPlan ReadForeignPlan(TGtFileFormat Format, const std::string& FileName, TDateTime DefaultStart) {
    std::string Bytes = ReadFileBytes(FileName);
    if (Format == TGtFileFormat::ffCsv)
        return ReadCsv(Bytes, DefaultStart);
    return ReadMspdi(std::move(Bytes));
}

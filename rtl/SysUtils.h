#pragma once
// String conversions. Numbers and date-times use one fixed, locale-independent form so that
// files written on one machine read back the same on any other.
#include <cstdint>
#include <string>
#include <string_view>

#include "rtl/DateUtils.h"

namespace kwg {

std::string IntToStr(std::int64_t Value);
// The same text in Buf, without an allocation, for writers of many numbers.
std::string_view IntToText(std::int64_t Value, char (&Buf)[24]);
int StrToInt(const std::string& S);             // EConvertError: "'S' is not a valid integer value"
std::int64_t StrToInt64(const std::string& S);
bool TryStrToInt(const std::string& S, int& Value);
bool TryStrToInt64(const std::string& S, std::int64_t& Value);
int StrToIntDef(const std::string& S, int Default);

std::string FloatToStr(double Value);           // shortest text that reads back to the same double
double StrToFloat(const std::string& S);        // EConvertError: "'S' is not a valid floating point value"
bool TryStrToFloat(const std::string& S, double& Value);

std::string BoolToStr(bool Value, bool UseBoolStrs = true); // "True"/"False", or "-1"/"0"
std::string_view BoolToText(bool Value);                     // "True"/"False", without an allocation
bool StrToBool(const std::string& S);           // EConvertError: "'S' is not a valid boolean value"
bool TryStrToBool(const std::string& S, bool& Value);

// "YYYY-MM-DD HH:MM:SS", the time left out at midnight (after rounding to the millisecond).
std::string DateTimeToStr(TDateTime Value);
// The same text in Buf, without an allocation, for writers of many dates.
std::string_view DateTimeToText(TDateTime Value, char (&Buf)[48]);
std::string DateToStr(TDateTime Value);         // "YYYY-MM-DD"
std::string TimeToStr(TDateTime Value);         // "HH:MM:SS"
// "YYYY-MM-DDTHH:MM:SS.mmm", the form of the command line's answers.
std::string DateTimeToISO(TDateTime Value);
// The same form appended to Out, for writers of many dates.
void AppendDateTimeISO(std::string& Out, TDateTime Value);
// Reads "YYYY-MM-DD", "YYYY-MM-DD HH:MM[:SS[.mmm]]" or the same with 'T' between date and time.
// EConvertError: "'S' is not a valid date and time".
TDateTime StrToDateTime(const std::string& S);
bool TryStrToDateTime(const std::string& S, TDateTime& Value);

std::string Trim(const std::string& S);
std::string LowerCase(const std::string& S);
std::string UpperCase(const std::string& S);
bool SameText(const std::string& A, const std::string& B); // ASCII case-insensitive

} // namespace kwg

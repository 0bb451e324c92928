/*
 * Converts numbers, booleans and moments to text and back, independently of the locale. The
 * parsing is done in the TryStrTo functions, which trim the input, demand that all of it is used,
 * and set the result only on success. The StrTo functions call them and throw EConvertError on
 * failure, while StrToIntDef returns its default. Moments are split by DecodeDateTime and written
 * by a fast digit routine, with snprintf for years that do not fit it. Functions that return a
 * view over a caller's buffer need that buffer to outlive the view.
 */
#include "rtl/SysUtils.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

namespace kwg {

namespace {
// A fixed ASCII set, unlike std::isspace, which depends on the locale and must not be given a
// negative char.
bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; }
} // namespace

// For a text of blanks alone b reaches the end, the second loop does not run, and the result is
// empty.
std::string Trim(const std::string& S) {
    size_t b = 0, e = S.size();
    while (b < e && IsSpace(S[b]))
        ++b;
    while (e > b && IsSpace(S[e - 1]))
        --e;
    return S.substr(b, e - b);
}

// Changes ASCII letters only, so the bytes of multi-byte UTF-8 characters pass through intact.
std::string LowerCase(const std::string& S) {
    std::string r = S;
    for (char& c : r)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return r;
}

std::string UpperCase(const std::string& S) {
    std::string r = S;
    for (char& c : r)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return r;
}

// Case is ignored for ASCII letters only; accented letters that differ in case compare as
// different.
bool SameText(const std::string& A, const std::string& B) { return LowerCase(A) == LowerCase(B); }

std::string IntToStr(std::int64_t Value) { return std::to_string(Value); }

// The longest value, -9223372036854775808, takes 20 characters, so the buffer always suffices and
// the error code needs no check. No terminating null is written.
std::string_view IntToText(std::int64_t Value, char (&Buf)[24]) {
    // The decimal form to_string gives: a minus sign and the digits, nothing else.
    const auto r = std::to_chars(Buf, Buf + sizeof Buf, Value);
    return {Buf, static_cast<std::size_t>(r.ptr - Buf)};
}

bool TryStrToInt64(const std::string& S, std::int64_t& Value) {
    const std::string t = Trim(S);
    if (t.empty())
        return false;
    const char* b = t.data();
    const char* e = t.data() + t.size();
    // std::from_chars accepts a minus sign but no plus, so the plus is skipped by hand.
    if (*b == '+')
        ++b;
    if (b == e)
        return false;
    std::int64_t v = 0;
    auto [p, ec] = std::from_chars(b, e, v);
    // The second test refuses trailing characters, as in "12x"; a number beyond 64 bits comes back
    // as an error in ec.
    if (ec != std::errc() || p != e)
        return false;
    Value = v;
    return true;
}

// Parses in 64 bits and then checks the range: "3000000000" is read without trouble but exceeds
// 2147483647, so it is refused and not wrapped.
bool TryStrToInt(const std::string& S, int& Value) {
    std::int64_t v = 0;
    if (!TryStrToInt64(S, v) || v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max())
        return false;
    Value = static_cast<int>(v);
    return true;
}

int StrToInt(const std::string& S) {
    int v = 0;
    if (!TryStrToInt(S, v))
        throw EConvertError("'" + S + "' is not a valid integer value");
    return v;
}

std::int64_t StrToInt64(const std::string& S) {
    std::int64_t v = 0;
    if (!TryStrToInt64(S, v))
        throw EConvertError("'" + S + "' is not a valid integer value");
    return v;
}

// Default stands in for a number out of int's range as well as for text that is no number.
int StrToIntDef(const std::string& S, int Default) {
    int v = 0;
    return TryStrToInt(S, v) ? v : Default;
}

// Gives the shortest text that reads back as the same double, so 0.1 becomes "0.1". That form
// never comes near 64 characters, which is why ec is ignored.
std::string FloatToStr(double Value) {
    char buf[64];
    auto [p, ec] = std::to_chars(buf, buf + sizeof buf, Value);
    (void)ec;
    return std::string(buf, p);
}

bool TryStrToFloat(const std::string& S, double& Value) {
    const std::string t = Trim(S);
    if (t.empty())
        return false;
    const char* b = t.data();
    const char* e = t.data() + t.size();
    if (*b == '+')
        ++b;
    double v = 0;
    auto [p, ec] = std::from_chars(b, e, v);
    // std::from_chars also reads "inf" and "nan"; the last test refuses them.
    if (ec != std::errc() || p != e || !std::isfinite(v))
        return false;
    Value = v;
    return true;
}

double StrToFloat(const std::string& S) {
    double v = 0;
    if (!TryStrToFloat(S, v))
        throw EConvertError("'" + S + "' is not a valid floating point value");
    return v;
}

// Both forms are read back by TryStrToBool, "-1" and "0" through its numeric branch.
std::string BoolToStr(bool Value, bool UseBoolStrs) {
    if (UseBoolStrs)
        return std::string(BoolToText(Value));
    return Value ? "-1" : "0";
}

std::string_view BoolToText(bool Value) { return Value ? "True" : "False"; }

bool TryStrToBool(const std::string& S, bool& Value) {
    const std::string t = Trim(S);
    if (SameText(t, "True")) {
        Value = true;
        return true;
    }
    if (SameText(t, "False")) {
        Value = false;
        return true;
    }
    // Any finite number will do, with zero as false: "-1" and "0.5" are true, "0.0" is false.
    double d = 0;
    if (TryStrToFloat(t, d)) {
        Value = d != 0;
        return true;
    }
    return false;
}

bool StrToBool(const std::string& S) {
    bool v = false;
    if (!TryStrToBool(S, v))
        throw EConvertError("'" + S + "' is not a valid boolean value");
    return v;
}

std::string DateToStr(TDateTime Value) {
    const TDateParts p = DecodeDateTime(Value);
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", p.Year, p.Month, p.Day);
    return buf;
}

// Milliseconds are dropped and not rounded, so 23:59:59.999 shows as "23:59:59".
std::string TimeToStr(TDateTime Value) {
    const TDateParts p = DecodeDateTime(Value);
    char buf[32];
    std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", p.Hour, p.Minute, p.Second);
    return buf;
}

namespace {
// "YYYY-MM-DD?HH:MM:SS.mmm" with Separator at '?', digit by digit: files and dumps of large
// projects format millions of moments. Only years 0..9999 fit the pattern.
bool FormatMoment(const TDateParts& p, char Separator, char (&Buf)[24]) {
    // Refused before Buf is touched; the callers then format with snprintf.
    if (p.Year < 0 || p.Year > 9999)
        return false;
    const int parts[][2] = {{p.Year, 4}, {p.Month, 2}, {p.Day, 2}, {p.Hour, 2}, {p.Minute, 2}, {p.Second, 2},
                            {p.MilliSecond, 3}};
    // The final null is a separator like the others: 17 digits and 7 separators fill the 24 bytes
    // of Buf exactly.
    const char separators[] = {'-', '-', Separator, ':', ':', '.', '\0'};
    int at = 0;
    for (int k = 0; k < 7; ++k) {
        int v = parts[k][0];
        // Fills each field from its last digit backwards, which yields the leading zeros: month 7
        // writes '7' and then '0'.
        for (int i = at + parts[k][1] - 1; i >= at; --i, v /= 10)
            Buf[i] = static_cast<char>('0' + v % 10);
        at += parts[k][1];
        Buf[at++] = separators[k];
    }
    return true;
}
} // namespace

// A moment at exact midnight is written as a date alone. Milliseconds count for that test though
// they are not shown, so half a second past midnight still prints "00:00:00".
std::string_view DateTimeToText(TDateTime Value, char (&Buf)[48]) {
    const TDateParts p = DecodeDateTime(Value);
    const bool midnight = p.Hour == 0 && p.Minute == 0 && p.Second == 0 && p.MilliSecond == 0;
    char fast[24];
    if (FormatMoment(p, ' ', fast)) {
        // 10 characters cover the date and 19 reach the seconds; the copy adds no terminating
        // null.
        const std::size_t n = midnight ? 10 : 19;
        std::memcpy(Buf, fast, n);
        return {Buf, n};
    }
    int n = 0;
    if (midnight)
        n = std::snprintf(Buf, sizeof Buf, "%04d-%02d-%02d", p.Year, p.Month, p.Day);
    else
        n = std::snprintf(Buf, sizeof Buf, "%04d-%02d-%02d %02d:%02d:%02d", p.Year, p.Month, p.Day, p.Hour, p.Minute,
                          p.Second);
    // snprintf returns the length it wanted, which may exceed the buffer, or a negative number on
    // error; the clamp keeps the view inside Buf.
    return {Buf, static_cast<std::size_t>(std::clamp(n, 0, static_cast<int>(sizeof Buf) - 1))};
}

std::string DateTimeToStr(TDateTime Value) {
    char buf[48];
    return std::string(DateTimeToText(Value, buf));
}

void AppendDateTimeISO(std::string& Out, TDateTime Value) {
    const TDateParts p = DecodeDateTime(Value);
    char fast[24];
    if (FormatMoment(p, 'T', fast)) {
        // 23 leaves out the terminating null, which would otherwise become part of the string.
        Out.append(fast, 23);
        return;
    }
    char buf[48];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d.%03d", p.Year, p.Month, p.Day, p.Hour, p.Minute,
                  p.Second, p.MilliSecond);
    Out += buf;
}

std::string DateTimeToISO(TDateTime Value) {
    std::string S;
    AppendDateTimeISO(S, Value);
    return S;
}

namespace {
// Reads exactly n digits at s[i].
bool Digits(const std::string& s, size_t& i, size_t n, int& out) {
    if (i + n > s.size())
        return false;
    int v = 0;
    for (size_t k = 0; k < n; ++k) {
        const char c = s[i + k];
        if (c < '0' || c > '9')
            return false;
        v = v * 10 + (c - '0');
    }
    // Position and result change only once all n digits have been read.
    i += n;
    out = v;
    return true;
}
} // namespace

// Accepts "YYYY-MM-DD", then optionally a space or T with "HH:MM", then ":SS", then a dot and
// exactly three digits. Parts left out count as zero, and anything further, such as a trailing
// "Z", is refused.
bool TryStrToDateTime(const std::string& S, TDateTime& Value) {
    const std::string s = Trim(S);
    size_t i = 0;
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, sec = 0, ms = 0;
    // The order matters: each bounds test stands before the s[i++] it protects, and Digits moves i
    // on for the next test.
    if (!Digits(s, i, 4, y) || i >= s.size() || s[i++] != '-' || !Digits(s, i, 2, mo) || i >= s.size() ||
        s[i++] != '-' || !Digits(s, i, 2, d))
        return false;
    if (i < s.size()) {
        if (s[i] != ' ' && s[i] != 'T')
            return false;
        ++i;
        if (!Digits(s, i, 2, h) || i >= s.size() || s[i++] != ':' || !Digits(s, i, 2, mi))
            return false;
        if (i < s.size()) {
            if (s[i++] != ':' || !Digits(s, i, 2, sec))
                return false;
            if (i < s.size()) {
                if (s[i++] != '.' || !Digits(s, i, 3, ms) || i != s.size())
                    return false;
            }
        }
    }
    // So far only the shape is known: "2024-02-30" gets this far, so the values are checked before
    // they are encoded.
    if (!IsValidDate(y, mo, d) || !IsValidTime(h, mi, sec, ms))
        return false;
    Value = EncodeDateTime(y, mo, d, h, mi, sec, ms);
    return true;
}

TDateTime StrToDateTime(const std::string& S) {
    TDateTime v = 0;
    if (!TryStrToDateTime(S, v))
        throw EConvertError("'" + S + "' is not a valid date and time");
    return v;
}

} // namespace kwg

// CTime on the C library's local time, formatted in the C locale (time.h).
#include "platform/gui/time.h"

#include <clocale>
#include <locale.h>
#include <vector>

namespace {

// Converts between seconds since 1970 and calendar fields, and formats them with strftime_l under
// a C locale of its own, so the program's locale plays no part. Fields passed to the constructor
// go through mktime; the getters and Format come back through Local, FormatGmt through gmtime_r,
// and both formatters end in Strftime. The value -1 marks an unusable time and is tested before
// each conversion back. The replaceable clock is a static shared by the whole process.
std::function<std::time_t()>& Clock() {
  static std::function<std::time_t()> c;
  return c;
}

locale_t CLocale() {
  static locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
  return c;
}

// "%#d" and friends of the original platform are glibc's "%-d".
std::string Translate(const char* format) {
  std::string f;
  for (const char* p = format; *p; ++p) {
    if (p[0] == '%' && p[1] == '#') {
      f += "%-";
      ++p;
      continue;
    }
    // "%%" is consumed as a pair, so "%%#d" stays a literal percent sign followed by "#d" instead
    // of becoming "%%-d".
    if (p[0] == '%' && p[1] == '%') {
      f += "%%";
      ++p;
      continue;
    }
    f += *p;
  }
  return f;
}

std::string Strftime(const char* format, const std::tm& tm) {
  if (!format || !*format) return {};
  std::string f = Translate(format);
  std::vector<char> buf(256);
  // strftime_l returns 0 both for a buffer that is too small and for an empty result, so growth
  // has to be bounded: 256 bytes at first, 4194304 on the eighth try.
  for (int attempt = 0; attempt < 8; ++attempt) {
    size_t n = strftime_l(buf.data(), buf.size(), f.c_str(), &tm, CLocale());
    if (n > 0) return std::string(buf.data(), n);
    buf.resize(buf.size() * 4);
  }
  return {};
}

}  // namespace

namespace orl::gui {
void SetClockForTesting(std::function<std::time_t()> clock) { Clock() = std::move(clock); }
}  // namespace orl::gui

CTime::CTime(int year, int month, int day, int hour, int minute, int second, int dst) {
  std::tm tm{};
  tm.tm_year = year - 1900, tm.tm_mon = month - 1, tm.tm_mday = day;
  tm.tm_hour = hour, tm.tm_min = minute, tm.tm_sec = second, tm.tm_isdst = dst;
  // mktime would roll month 13 over into the next January, so fields outside these ranges are
  // refused beforehand.
  bool valid = month >= 1 && month <= 12 && day >= 1 && day <= 31 && hour >= 0 && hour <= 23 &&
               minute >= 0 && minute <= 59 && second >= 0 && second <= 61;
  m_time = valid ? std::mktime(&tm) : static_cast<std::time_t>(-1);
}

CTime CTime::GetCurrentTime() { return CTime(Clock() ? Clock()() : std::time(nullptr)); }

bool CTime::Local(std::tm* out) const {
  // Failing here is what makes the getters return 0 and Format return "".
  if (m_time == static_cast<std::time_t>(-1)) return false;
  return localtime_r(&m_time, out) != nullptr;
}

int CTime::GetYear() const { std::tm t{}; return Local(&t) ? t.tm_year + 1900 : 0; }
int CTime::GetMonth() const { std::tm t{}; return Local(&t) ? t.tm_mon + 1 : 0; }
int CTime::GetDay() const { std::tm t{}; return Local(&t) ? t.tm_mday : 0; }
int CTime::GetHour() const { std::tm t{}; return Local(&t) ? t.tm_hour : 0; }
int CTime::GetMinute() const { std::tm t{}; return Local(&t) ? t.tm_min : 0; }
int CTime::GetSecond() const { std::tm t{}; return Local(&t) ? t.tm_sec : 0; }
int CTime::GetDayOfWeek() const { std::tm t{}; return Local(&t) ? t.tm_wday + 1 : 0; }

std::string CTime::Format(const char* format) const {
  std::tm t{};
  if (!Local(&t)) return {};
  return Strftime(format, t);
}

std::string CTime::FormatGmt(const char* format) const {
  std::tm t{};
  if (m_time == static_cast<std::time_t>(-1) || !gmtime_r(&m_time, &t)) return {};
  return Strftime(format, t);
}

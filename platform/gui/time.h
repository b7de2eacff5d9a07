// CTime and CTimeSpan: calendar times in seconds since 1970, local time.
//
// Format uses strftime in the C locale (English month and day names,
// "%X" = "HH:MM:SS"), whatever the program's locale; "%#d" and the other
// "%#" forms drop leading zeros as on the original platform. A format that
// yields nothing, or a time the C library cannot convert, gives "".
// For reproducible tests the clock behind GetCurrentTime can be replaced.
#pragma once

#include <ctime>
#include <functional>
#include <string>

class CTimeSpan {
 public:
  CTimeSpan() = default;
  explicit CTimeSpan(std::time_t seconds) : m_span(seconds) {}
  CTimeSpan(long days, int hours, int minutes, int seconds)
      : m_span(((static_cast<std::time_t>(days) * 24 + hours) * 60 + minutes) * 60 + seconds) {}
  long GetDays() const { return static_cast<long>(m_span / 86400); }
  long GetTotalHours() const { return static_cast<long>(m_span / 3600); }
  int GetHours() const { return static_cast<int>(GetTotalHours() - GetDays() * 24); }
  long GetTotalMinutes() const { return static_cast<long>(m_span / 60); }
  int GetMinutes() const { return static_cast<int>(GetTotalMinutes() - GetTotalHours() * 60); }
  std::time_t GetTotalSeconds() const { return m_span; }
  int GetSeconds() const { return static_cast<int>(m_span - static_cast<std::time_t>(GetTotalMinutes()) * 60); }
  CTimeSpan operator+(CTimeSpan o) const { return CTimeSpan(m_span + o.m_span); }
  CTimeSpan operator-(CTimeSpan o) const { return CTimeSpan(m_span - o.m_span); }
  auto operator<=>(const CTimeSpan&) const = default;

 private:
  std::time_t m_span = 0;
};

class CTime {
 public:
  CTime() = default;
  CTime(std::time_t t) : m_time(t) {}  // NOLINT: converts like the original
  // Local time; dst -1 lets the C library decide. An impossible date gives
  // the time -1 (GetTime), whose Format is "".
  CTime(int year, int month, int day, int hour, int minute, int second, int dst = -1);
  static CTime GetCurrentTime();
  std::time_t GetTime() const { return m_time; }
  int GetYear() const;
  int GetMonth() const;      // 1..12
  int GetDay() const;        // 1..31
  int GetHour() const;
  int GetMinute() const;
  int GetSecond() const;
  int GetDayOfWeek() const;  // 1 = Sunday
  std::string Format(const char* format) const;
  std::string Format(const std::string& format) const { return Format(format.c_str()); }
  std::string FormatGmt(const char* format) const;
  CTimeSpan operator-(CTime o) const { return CTimeSpan(m_time - o.m_time); }
  CTime operator+(CTimeSpan s) const { return CTime(m_time + s.GetTotalSeconds()); }
  CTime operator-(CTimeSpan s) const { return CTime(m_time - s.GetTotalSeconds()); }
  auto operator<=>(const CTime&) const = default;

 private:
  bool Local(std::tm* out) const;
  std::time_t m_time = 0;
};

namespace orl::gui {
// Replaces the clock of CTime::GetCurrentTime (empty: the system clock).
void SetClockForTesting(std::function<std::time_t()> clock);
}  // namespace orl::gui

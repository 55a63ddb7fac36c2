// The record header with which an offline mail reader (MultiMail and its
// kind) begins each message it saves:
//
//   ========================================================================
//      Date: 12-25-24 09:15
//      From: Alice Smith
//      Subj: Hello
//   ------------------------------------------------------------------------
//
// a line of exactly 72 '=', one or more label lines, and a line of exactly
// 72 '-'. A label line has its label right-aligned in columns 1 to 7 (blanks,
// then at least two ASCII letters), a ':' in column 8, then a blank or the
// end of the line; its value is what follows column 9.
//
// These read lines that are ASCII where it counts, so they serve a save in
// any single-byte encoding and in UTF-8 alike.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string_view>

namespace kelvndr {

inline constexpr std::size_t saveRuleLength = 72;

// Whether the line is the line of '=' that begins a record header.
bool isRecordStart(std::string_view line);

// The label of a label line ("Date", "From", ...); nothing for any other
// line.
std::optional<std::string_view> labelOf(std::string_view line);

// What follows column 9 of a label line: its value as written.
std::string_view labelValue(std::string_view line);

// Where the record header that begins at lines[first] ends: the index of
// its line of '-'. Nothing when no record header begins there.
std::optional<std::size_t> recordHeaderEnd(std::span<const std::string_view> lines,
                                           std::size_t first);

// The value of the first label line of the header lines[first .. end) with
// this label; nothing when no line has it.
std::optional<std::string_view> labelledValue(std::span<const std::string_view> lines,
                                              std::size_t first, std::size_t end,
                                              std::string_view label);

}  // namespace kelvndr

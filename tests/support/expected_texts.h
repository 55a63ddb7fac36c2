// The program's own texts as the tests expect them, byte for byte, and
// builders of message files: one copy for every test that needs them. The
// texts are constants, ready before any test file's own values are made.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace kelvndr::testing {

inline constexpr char banner[] = "\xde\xb1\xdd Kelvander 1.0 \xde\xb1\xdd";
// Line 1 of every quoted message: 29 blanks, then the banner.
inline const std::string marker = std::string(29, ' ') + banner;
inline constexpr char question[] = "Press [Enter] To Continue Or [Esc] to Abort";
inline constexpr char stampProgress[] = "Adding Your Name and the Date and Time Stamp....";
// The quote box's borders in a code page 437 file: 20 blanks, a corner, 38
// double lines and the other corner.
inline const std::string boxTop = std::string(20, ' ') + "\xc9" + std::string(38, '\xcd') + "\xbb";
inline const std::string boxBottom =
    std::string(20, ' ') + "\xc8" + std::string(38, '\xcd') + "\xbc";

inline std::string blanks(int count) {
  return std::string(static_cast<std::size_t>(count), ' ');
}

// The lines, each followed by `lineEnd`.
inline std::string joined(const std::vector<std::string>& lines, const std::string& lineEnd) {
  std::string bytes;
  for (const std::string& line : lines) bytes += line + lineEnd;
  return bytes;
}

// `s` written `count` times.
inline std::string repeatedText(const std::string& s, int count) {
  std::string out;
  for (int i = 0; i < count; ++i) out += s;
  return out;
}

// The marker and the box in a UTF-8 file: each code page 437 character as
// the one it stands for.
inline const std::string utf8Marker = std::string(29, ' ') + "▐▒▌ Kelvander 1.0 ▐▒▌";
inline const std::string utf8BoxTop = std::string(20, ' ') + "╔" + repeatedText("═", 38) + "╗";
inline const std::string utf8BoxBottom = std::string(20, ' ') + "╚" + repeatedText("═", 38) + "╝";

// The rewritten file of a UTF-8 message (a saved e-mail's always is): the
// marker, the intro lines, an empty line and `box` in its frame, each line
// ended by `lineEnd`.
inline std::string utf8QuotedFile(const std::vector<std::string>& intros,
                                  const std::vector<std::string>& box,
                                  const std::string& lineEnd = "\n") {
  std::vector<std::string> lines = {utf8Marker};
  lines.insert(lines.end(), intros.begin(), intros.end());
  lines.push_back("");
  lines.push_back(utf8BoxTop);
  lines.insert(lines.end(), box.begin(), box.end());
  lines.push_back(utf8BoxBottom);
  return joined(lines, lineEnd);
}

// A quoted file of ASCII text with its frame (the marker and the box's
// borders) in UTF-8, as a UTF-8 file has it.
inline std::string withUtf8Frame(std::string quoted) {
  const std::pair<const std::string*, const std::string*> frame[] = {
      {&marker, &utf8Marker}, {&boxTop, &utf8BoxTop}, {&boxBottom, &utf8BoxBottom}};
  for (const auto& [cp437, utf8] : frame) {
    const std::size_t at = quoted.find(*cp437);
    if (at != std::string::npos) quoted.replace(at, cp437->size(), *utf8);
  }
  return quoted;
}

inline constexpr char usageText[] =
    "\r\n"
    "Please State Reply Message In Command line.\r\n"
    "---\r\n"
    "KELVNDR [filename] For Quoting\r\n"
    "--- or ---\r\n"
    "KELVNDR [filename][+][your name] For Name, Time And Date Stamp\r\n"
    "---\r\n"
    "Kelvander 1.0 Should Be Used Within A Batch File. Consult Kelvndr.Doc\r\n";

// What --help prints: the usage text with LF line ends, then the options
// and where the manual is (KELVNDR_MANUAL: where this build installs it).
inline constexpr char helpText[] =
    "\n"
    "Please State Reply Message In Command line.\n"
    "---\n"
    "KELVNDR [filename] For Quoting\n"
    "--- or ---\n"
    "KELVNDR [filename][+][your name] For Name, Time And Date Stamp\n"
    "---\n"
    "Kelvander 1.0 Should Be Used Within A Batch File. Consult Kelvndr.Doc\n"
    "Usage: kelvndr [--] FILE [+NAME] | kelvndr --help | kelvndr --version\n"
    "See kelvndr(1) and " KELVNDR_MANUAL ".\n";

// The error trap's report on redirected output, from its message on.
inline std::string errorReport(int number) {
  return "An Error Was Encountered\r\nError Number " + std::to_string(number) + " \r\n";
}

// The whole output of a run that failed before it showed anything.
inline std::string reportOnly(int number) {
  return "\r\n" + errorReport(number);
}

// The seven header lines of the message files the tests build, and the
// three intro lines a quote makes of them.
inline const std::vector<std::string> messageHeader = {"Msg #12 of 40       Conference: Hobbyists",
                                                       "----------------------------------------",
                                                       "Date: 12-18-2026 21:47",
                                                       "From: Margaret Okafor",
                                                       "To:   All",
                                                       "Subj: re: winter swap meet",
                                                       "----------------------------------------"};
inline const std::vector<std::string> headerIntros = {
    std::string(20, ' ') + "In A Message Written On 12-18-2026 21:47",
    std::string(24, ' ') + "Regarding (RE: WINTER SWAP MEET)",
    std::string(28, ' ') + "Margaret Okafor Wrote :"};

// A message file: the seven header lines, then `body`, each line ended by
// `lineEnd`.
inline std::string messageFile(const std::vector<std::string>& body,
                               const std::string& lineEnd = "\r\n") {
  std::string bytes;
  for (const std::string& line : messageHeader) bytes += line + lineEnd;
  for (const std::string& line : body) bytes += line + lineEnd;
  return bytes;
}

}  // namespace kelvndr::testing

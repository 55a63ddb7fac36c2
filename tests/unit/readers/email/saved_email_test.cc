// The saved e-mail reader on generated texts: a text is quoted the same
// from a single-part e-mail as from the plain part of a
// multipart/alternative (or, when it has no line to quote, the HTML
// alternative is) and of a multipart/mixed with an attachment, whatever
// its lines begin with.
#include "readers/email/saved_email.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <variant>
#include <vector>

#include "message_lines.h"

namespace kelvndr {
namespace {

const std::string header =
    "From: Margaret Okafor <margaret@example.org>\n"
    "Date: Fri, 18 Dec 2026 21:47:03 +0000\n"
    "Subject: Re: winter swap meet\n"
    "MIME-Version: 1.0\n";
const std::string textPart = "Content-Type: text/plain; charset=utf-8\n\n";

std::string singlePart(const std::string& text) {
  return header + textPart + text + "\n";
}
std::string inAlternative(const std::string& text) {
  return header + "Content-Type: multipart/alternative; boundary=BB\n\n--BB\n" + textPart + text +
         "\n--BB\nContent-Type: text/html\n\n<p>Hi</p>\n--BB--\n";
}
std::string inMixed(const std::string& text) {
  return header + "Content-Type: multipart/mixed; boundary=\"MM\"\n\nPreamble\n--MM\n" + textPart +
         text +
         "\n--MM\nContent-Type: application/pdf\nContent-Disposition: attachment; filename=a.pdf\n"
         "Content-Transfer-Encoding: base64\n\nJVBERi0xLjQK\n--MM--\n";
}

// What the reader makes of a file, as values to compare.
struct Reading {
  int refusal = -1;  // the circumstance, or -1 for a quotation
  std::vector<std::string> fields;
  std::vector<std::string> lines;
  bool operator==(const Reading&) const = default;
};

Reading readingOf(const std::string& file) {
  const MessageReading kind = readSavedEmail(file);
  Reading reading;
  if (const auto* refusal = std::get_if<Circumstance>(&kind)) {
    reading.refusal = static_cast<int>(*refusal);
  } else if (const auto* message = std::get_if<Message>(&kind)) {
    reading.fields = {message->fields.date, message->fields.author, message->fields.subject};
    for (const Text& line : testing::boxLineTexts(*message)) reading.lines.emplace_back(line);
  } else {
    reading.refusal = -2;
  }
  return reading;
}

// Lines of every kind a text holds, and those that only look like a
// delimiter of BB or MM.
const char* const pieces[] = {"",
                              " ",
                              "\t",
                              "-",
                              "--",
                              "-- ",
                              "---",
                              "- cash box",
                              "-----Original Message-----",
                              "--x",
                              "--BBx",
                              "--BB-",
                              "--MMx",
                              "--BB--x",
                              "-- BB",
                              "From now on",
                              ">From x",
                              "=",
                              "=3D",
                              "Hi Tom,",
                              "Content-Type: text/html",
                              "x\r",
                              "Grüße ☺",
                              "a  b ",
                              "--MM-",
                              "---BB"};

TEST(SavedEmailText, IsTheSameInAMultipartAsAlone) {
  std::mt19937 random(32);
  std::uniform_int_distribution<std::size_t> piece(0, std::size(pieces) - 1);
  std::uniform_int_distribution<int> count(0, 12);
  for (int round = 0; round < 2000; ++round) {
    std::string text;
    const int lines = count(random);
    for (int i = 0; i < lines; ++i) {
      if (i > 0) text += '\n';
      text += pieces[piece(random)];
    }
    const Reading alone = readingOf(singlePart(text));
    // A text with no line left gives way to the HTML alternative.
    Reading fromHtml = alone;
    if (alone.refusal == static_cast<int>(Circumstance::noTextToQuote))
      fromHtml = readingOf(singlePart("Hi"));
    ASSERT_EQ(readingOf(inAlternative(text)), fromHtml) << text;
    ASSERT_EQ(readingOf(inMixed(text)), alone) << text;
  }
}

}  // namespace
}  // namespace kelvndr

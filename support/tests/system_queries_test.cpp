/*
 * Checks the system queries, the registry of named routines and the C-style text helpers. Text
 * passes through the queries as arrays of words with one character each, and a room argument that
 * carries the capacity in and the delivered length out. The routine tests share a global registry,
 * so each empties it before and after its own entries. In the text helpers std::nullopt stands for
 * an absent string, which is not the same as an empty one.
 */
#include "support/run/system_queries.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "platform/system_info.hpp"

namespace tavik::support {
namespace {

TEST(SystemQueries, RoomLimitsTheAnswer) {
  // Where the platform has no computer name the query is expected to deliver a single blank, which
  // makes the expected length 1.
  const std::string host = platform::computer_name().value_or(" ");
  // The fill pattern shows which bytes a query touched: after a write the upper three bytes of a
  // word must still be 0x7F7F7F.
  std::vector<int32_t> text(60, 0x7F7F7F7F);
  int32_t room = 4;
  QueryComputerName(text, room);
  EXPECT_EQ(room, std::min<int32_t>(4, host.size()));
  EXPECT_EQ(from_char_words(text, room), host.substr(0, room));
  EXPECT_EQ(text[0] & ~0xFF, 0x7F7F7F00);  // only the first byte of a word is written
  // With room for 4 characters, words 0 to 3 may be written and word 4 must keep the pattern.
  EXPECT_EQ(text[4], 0x7F7F7F7F);

  room = 60;
  QueryComputerName(text, room);
  EXPECT_EQ(from_char_words(text, room), host);

  // Room 0 asks for nothing: the length stays 0 and the first word is left as it was.
  room = 0;
  text.assign(60, 0);
  QueryUserName(text, room);
  EXPECT_EQ(room, 0);
  EXPECT_EQ(text[0], 0);

  room = 60;
  QueryNoText(text, room);
  EXPECT_EQ(room, 0);
  room = 60;
  QueryOsVersion(text, room);
  EXPECT_EQ(from_char_words(text, room), platform::os_text());
  room = 60;
  QueryProcessorType(text, room);
  EXPECT_EQ(from_char_words(text, room), platform::processor_text());
}

TEST(SystemQueries, EnvironmentProcessAndDirectory) {
  std::vector<int32_t> text(20, 0);
  ASSERT_EQ(setenv("TAVIK_Q_ENV", "value=1", 1), 0);
  const std::vector<int32_t> name = to_char_words("TAVIK_Q_ENV");
  int32_t room = 20;
  // The name comes with its length, 11 characters for TAVIK_Q_ENV, as the word array carries no
  // end of its own.
  QueryEnvValue(name, 11, text, room);
  EXPECT_EQ(from_char_words(text, room), "value=1");

  unsetenv("TAVIK_Q_ENV");
  text.assign(20, 0);
  room = 20;
  QueryEnvValue(name, 11, text, room);
  EXPECT_EQ(room, 0);
  EXPECT_EQ(text[0], 0);

  // The variable does exist, so the 0 comes from the length of the name: 80 characters are too
  // many for the query.
  const std::string long_name(80, 'A');
  ASSERT_EQ(setenv(long_name.c_str(), "x", 1), 0);
  room = 20;
  QueryEnvValue(to_char_words(long_name), 80, text, room);
  EXPECT_EQ(room, 0);
  unsetenv(long_name.c_str());

  int32_t pid = -1;
  QueryProcessId(pid);
  EXPECT_GE(pid, 0);
  // Clearing the top bit keeps the number non-negative in 32 bits, so -1 can serve as the value
  // before the call.
  EXPECT_EQ(pid, static_cast<int32_t>(getpid() & 0x7FFFFFFF));

  EXPECT_EQ(GetCwdAlloc(), std::filesystem::current_path().string());
}

TEST(NamedRoutines, LookupAndCall) {
  named_routine_registry = NamedRoutineRegistry{};
  NamedRoutine holder;
  int32_t status = -1;
  std::array<std::string, 6> texts;
  // A failed lookup gives status 1, and calling the holder it leaves gives 1 as well instead of
  // running something.
  LookupNamedRoutine("AppMain   ", holder, status);
  EXPECT_EQ(status, 1);
  EXPECT_EQ(CallNamedRoutine(holder, texts), 1);

  // The second argument selects the comparison: 1 ignores case, 0 wants the exact spelling. The
  // first two names differ only in case, so the order of registration decides which one
  // "version_1" finds.
  add_named_routine("VERSION_1", 1, [](std::array<std::string, 6>& t) { t[0] = "first"; });
  add_named_routine("version_1", 0, [](std::array<std::string, 6>& t) { t[0] = "second"; });
  add_named_routine("AppMain", 0, [](std::array<std::string, 6>& t) { t[0] = "main"; });
  // Registered with "x" as character 96 and looked up below with "y" there: only the first 95
  // characters count.
  add_named_routine(std::string(95, 'L') + "x", 1,
                    [](std::array<std::string, 6>& t) { t[0] = "95"; });

  struct Case {
    std::string name;
    int32_t status;
    const char* filled;
  };
  const Case cases[] = {
      {"version_1", 0, "first"},  // the case-blind entry comes first
      {"AppMain  ", 0, "main"},
      {"APPMAIN", 1, ""},  // exact only
      {std::string(95, 'l') + "y", 0, "95"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Cleared for each case, so that an empty first text proves that no routine ran.
    texts = {};
    LookupNamedRoutine(c.name, holder, status);
    EXPECT_EQ(status, c.status);
    EXPECT_EQ(CallNamedRoutine(holder, texts), c.status);
    EXPECT_EQ(texts[0], c.filled);
  }
  named_routine_registry = NamedRoutineRegistry{};
}

TEST(NamedRoutines, VersionKeysAndRegistration) {
  named_routine_registry = NamedRoutineRegistry{};
  version_keys = VersionKeys{};
  // Each registration takes the next number as its key, so the tags a, b and c end up under
  // VERSION_0, VERSION_1 and VERSION_2.
  for (const char* tag : {"a", "b", "c"})
    VERARG([tag](std::array<std::string, 6>& t) { t[0] = tag; });
  ASSERT_EQ(named_routine_registry.entries.size(), 3u);
  for (int k = 0; k < 3; ++k) {
    std::array<std::string, 6> texts;
    EXPECT_EQ(CallNamedRoutine(FindNamedRoutine("VERSION_" + std::to_string(k)), texts), 0);
    EXPECT_EQ(texts[0], std::string(1, char('a' + k)));
  }
  EXPECT_EQ(version_keys.count, 3);

  int32_t status = 9;
  // A blank name and an absent one are both refused with 1 and add no entry; the count of 4
  // further down depends on that.
  AddNamedArg([](std::array<std::string, 6>&) {}, "     ", status);
  EXPECT_EQ(status, 1);
  EXPECT_EQ(SetNamedEntry([](std::array<std::string, 6>&) {}, std::nullopt, 1), 1);
  // The same name again (in any case, the entry being case-blind) keeps one
  // entry with the newer routine.
  AddNamedArg([](std::array<std::string, 6>& t) { t[0] = "old"; }, "AppMain   ", status);
  EXPECT_EQ(status, 0);
  AddNamedArg([](std::array<std::string, 6>& t) { t[0] = "new"; }, "APPMAIN", status);
  EXPECT_EQ(status, 0);
  // Three version entries and one AppMain: the second registration replaced the routine instead of
  // adding a fifth entry.
  EXPECT_EQ(named_routine_registry.entries.size(), 4u);
  std::array<std::string, 6> texts;
  EXPECT_EQ(CallNamedRoutine(FindNamedRoutine("AppMain"), texts), 0);
  EXPECT_EQ(texts[0], "new");
  named_routine_registry = NamedRoutineRegistry{};
  version_keys = VersionKeys{};
}

TEST(TextOperations, ConversionsAndComparisons) {
  // An all-blank field shrinks to one blank, not to nothing; only an empty field gives an empty
  // string.
  EXPECT_EQ(FtoCStr("        "), " ");
  EXPECT_EQ(FtoCStr(""), "");
  // The explicit length of 5 keeps the NUL and the blank after it in the view. The result ends
  // before the blank that precedes the NUL.
  EXPECT_EQ(FtoCStr(std::string_view("AB \0 ", 5)), "AB");
  std::string target(4, 'x');
  // The target keeps its length of 4. The result is 1 only when text was cut off; an absent source
  // fills the target with blanks and counts as 0.
  EXPECT_EQ(CopyToPadded("ABCDEF", target), 1);
  EXPECT_EQ(target, "ABCD");
  EXPECT_EQ(CopyToPadded(std::nullopt, target), 0);
  EXPECT_EQ(target, "    ");
  EXPECT_EQ(CopyToPadded("AB", target), 0);
  EXPECT_EQ(target, "AB  ");

  struct Prefix {
    const char* text;
    const char* prefix;
    int32_t n;
    int32_t result;
  };
  // At most n characters are compared, and the end of a string counts as a character. So "ab"
  // equals "ab" for n = 5, while "abc" differs from "ab" at the third place.
  const Prefix prefixes[] = {
      {"-l", "-L", 2, 1},      {"-", "-L", 2, 0},  {"-linex", "-LINE", 5, 1},
      {"-LIN", "-LINE", 5, 0}, {"ab", "ab", 5, 1}, {"abc", "ab", 3, 0},
  };
  for (const Prefix& p : prefixes) {
    SCOPED_TRACE(p.text);
    EXPECT_EQ(StrPrefixNoCase(std::string(p.text), std::string(p.prefix), p.n), p.result);
  }
  EXPECT_EQ(StrPrefixNoCase(std::nullopt, "a", 1), 0);

  EXPECT_EQ(StrConcat("ab", std::nullopt), "ab");
  EXPECT_EQ(StrConcat(std::nullopt, std::nullopt), std::nullopt);
  // The slot starts out absent: the first append creates the text, an absent addition leaves it
  // alone, and freeing makes it absent again.
  CText slot;
  StrAppend(slot, "x");
  StrAppend(slot, "y");
  StrAppend(slot, std::nullopt);
  EXPECT_EQ(slot, "xy");
  StrFree(slot);
  EXPECT_EQ(slot, std::nullopt);
  EXPECT_EQ(StrNDup("abcdef", 3), "abc");
  EXPECT_EQ(StrNDup("ab", 3), "ab");
  EXPECT_EQ(StrUpperDup("aB1-"), "AB1-");
  // The two tests differ on an absent string: it counts as empty but not as blank.
  EXPECT_EQ(StrIsEmpty(std::nullopt), 1);
  EXPECT_EQ(StrIsEmpty(" "), 0);
  EXPECT_EQ(StrIsBlank(" \t"), 1);
  EXPECT_EQ(StrIsBlank(""), 1);
  EXPECT_EQ(StrIsBlank(std::nullopt), 0);
  EXPECT_EQ(StrEqualNoCase("Quarn", "QUARN"), 1);
  EXPECT_EQ(StrEqualNoCase("Quarn", std::nullopt), 0);
  EXPECT_EQ(StrEqual("Quarn", "QUARN"), 0);
  EXPECT_EQ(NewPtrArray(3).size(), 3u);
  EXPECT_TRUE(NewPtrArray(-1).empty());
}

}  // namespace
}  // namespace tavik::support

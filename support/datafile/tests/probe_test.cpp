// The check program end to end: files written, appended and read back under
// a small buffer area with write-behind, direct runs and a fill word, their
// control areas word for word, big-endian copies, words beyond 4 GB, and the
// refusals (past the limit, damaged control areas, long names).

#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "platform/process.hpp"
#include "support/datafile/packed_text.hpp"
#include "testing/test_support.hpp"

namespace tavik::support {
namespace {

namespace fs = std::filesystem;

struct Outcome {
  int status = -1;
  std::string out, err;
};

class Probe : public ::testing::Test {
 protected:
  Probe() : wd_("probe") {
    fs::create_directories(wd_.dir() / "tmp");
    ::setenv("TMPDIR", (wd_.dir() / "tmp").c_str(), 1);
  }
  ~Probe() override { ::unsetenv("TMPDIR"); }

  Outcome run(std::vector<std::string> args, const std::string& input = "") {
    testing::write_file("in.txt", input);
    std::vector<std::string> argv{"/bin/sh", "-c", "\"$0\" \"$@\" < in.txt > out.txt 2> err.txt",
                                  DATAFILE_PROBE};
    argv.insert(argv.end(), args.begin(), args.end());
    const platform::SpawnResult r = platform::run_program(argv);
    return {r.exit_status, testing::read_all("out.txt"), testing::read_all("err.txt")};
  }

  std::vector<std::string> settings() {
    return {"LENGT=12000", "LASY=1", "DIRTRA=1024", "LZERO=0", "NWR=256", "IZERO=7"};
  }

  std::vector<int32_t> file_words(const std::string& name) {
    const std::string bytes = testing::read_all(name);
    std::vector<int32_t> w(bytes.size() / 4);
    std::memcpy(w.data(), bytes.data(), w.size() * 4);
    return w;
  }
  void put_words(const std::string& name, const std::vector<int32_t>& w) {
    std::ofstream(name, std::ios::binary)
        .write(reinterpret_cast<const char*>(w.data()), static_cast<std::streamsize>(w.size() * 4));
  }

  testing::TempWorkdir wd_;
};

int32_t chars(const char* four) {
  int32_t v = 0;
  std::memcpy(&v, four, 4);
  return v;
}

// Input lines and the words they leave, as the file must hold them.
struct Batch {
  std::string text;
  std::map<int64_t, int32_t> words;
  void line(int64_t p, int32_t n, int32_t first) {
    text += std::to_string(p) + " " + std::to_string(n);
    for (int32_t k = 0; k < n; ++k) {
      text += " " + std::to_string(first + k);
      words[p + k] = first + k;
    }
    text += "\n";
  }
};

TEST_F(Probe, WrittenAppendedAndReadBackWordForWord) {
  Batch b;
  b.line(300, 3, 1);        // short, inside one sector
  b.line(500, 20, -40);     // across a sector boundary
  b.line(769, 1100, 1000);  // a direct run (from a sector start, at least DIRTRA)
  b.line(4000, 5, 77);      // after a gap
  Outcome w = run(
      [&] {
        auto a = settings();
        a.insert(a.end(), {"write", "probe.QIN"});
        return a;
      }(),
      b.text);
  ASSERT_EQ(w.status, 0) << w.err;
  EXPECT_EQ(w.out, "");
  Batch more;
  more.line(301, 1, 555);      // overwrites a word
  more.line(5200, 300, 9000);  // extends the file
  Outcome a = run(
      [&] {
        auto s = settings();
        s.insert(s.end(), {"append", "probe.QIN"});
        return s;
      }(),
      more.text);
  ASSERT_EQ(a.status, 0) << a.err;
  for (const auto& [p, v] : more.words) b.words[p] = v;
  const int64_t mrc = 5499;

  // The control area (identification, name, account, end) word for word.
  const std::vector<int32_t> f = file_words("probe.QIN");
  ASSERT_GE(f.size(), static_cast<size_t>(mrc));
  const std::vector<int32_t> control{2051, chars("VETR"), chars("AK  "), 5,
                                     static_cast<int32_t>(mrc), 1, 1, 0, 2051, chars("FILE"),
                                     chars("NAME"), 5, 256 * 9 + 4, chars("prob"), chars("e.QI"),
                                     chars("N   "), 2051, chars("ALLO"), chars("CATE"), 11,
                                     // kind 2, ISAV, empty slot, IPL1 past the data, IPL2, IPLU =
                                     // NWR + 1, the free-area record of this run in CD-array 10 (D
                                     // = 254 with NWA = 21, 30 CD-arrays and RL = 253)
                                     2, 21, 0, 0, 257, 2147483641, 257, 254, 0, 0, 2051,
                                     chars("IEND"), chars("    "), 5, 0, 0, 0, 0};
  for (size_t k = 0; k < control.size(); ++k) EXPECT_EQ(f[k], control[k]) << "word " << k + 1;
  for (const auto& [p, v] : b.words) ASSERT_EQ(f[static_cast<size_t>(p - 1)], v) << "word " << p;

  // Read back through the system, OLD and READ.
  for (const char* how : {"", "READ"}) {
    std::vector<std::string> args = settings();
    args.insert(args.end(), {"read", "probe.QIN", "4000", "5"});
    if (*how) args.push_back(how);
    Outcome r = run(args);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "77\n78\n79\n80\n81\n");
  }
  Outcome r = run({"read", "probe.QIN", "5499", "2"});
  EXPECT_EQ(r.status, 2);  // the second word lies past the high-water mark
  EXPECT_EQ(r.out, "");
  EXPECT_NE(r.err.find("Attempt to read outside written data."), std::string::npos) << r.err;

  // A big-endian copy: numbers reversed, characters in storage order.
  std::vector<int32_t> be = f;
  const std::vector<int> text_words{2, 3, 10, 11, 14, 15, 16, 18, 19, 32, 33};
  for (size_t k = 0; k < be.size(); ++k)
    if (std::find(text_words.begin(), text_words.end(), static_cast<int>(k + 1)) ==
        text_words.end())
      be[k] = static_cast<int32_t>(__builtin_bswap32(static_cast<uint32_t>(be[k])));
  put_words("probe_be.QIN", be);
  Outcome rb = run({"read", "probe_be.QIN", "769", "3"});
  ASSERT_EQ(rb.status, 0) << rb.err;
  EXPECT_EQ(rb.out, "1000\n1001\n1002\n");
  EXPECT_NE(rb.err.find(" File is swapped, only read access is allowed."), std::string::npos);
  Outcome ab = run({"append", "probe_be.QIN"}, "600 1 5\n");
  EXPECT_EQ(ab.status, 2);
  EXPECT_NE(ab.err.find("File is protected against writing."), std::string::npos) << ab.err;
  EXPECT_EQ(testing::read_all("probe_be.QIN"), [&] {
    std::string s(be.size() * 4, '\0');
    std::memcpy(s.data(), be.data(), s.size());
    return s;
  }());  // nothing changed

  // No scratch file is left behind.
  EXPECT_TRUE(fs::is_empty(wd_.dir() / "tmp"));
}

TEST_F(Probe, WordsBeyondFourGigabytesAndTheLimit) {
  Outcome w = run({"LZERO=0", "write", "far.QIN"}, "1100000000 3 5 6 7\n");
  ASSERT_EQ(w.status, 0) << w.err;
  EXPECT_GT(fs::file_size("far.QIN"), uint64_t{4} << 30);
  Outcome r = run({"read", "far.QIN", "1100000000", "3"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "5\n6\n7\n");
  fs::remove("far.QIN");

  Outcome past = run({"write", "limit.QIN"}, "2147483638 5 1 2 3 4 5\n");
  EXPECT_EQ(past.status, 2);
  EXPECT_EQ(past.out, "");
  EXPECT_NE(past.err.find("Attempt to write outside file limit."), std::string::npos) << past.err;
}

TEST_F(Probe, AllocationsAndReleases) {
  Outcome a = run({"NWR=256", "alloc", "alloc.QIN"}, "A 10\nA 300\nF 1\nF 1\nA 5\n");
  ASSERT_EQ(a.status, 0) << a.err;
  // Whole sectors from IPLU = 257; the first area given back becomes the slot,
  // a second release of it is refused with the warning, and it is used again.
  EXPECT_EQ(a.out, "257\n513\n0\n1\n257\n");
  // Reopened OLD, the stored account goes on past the high-water mark.
  Outcome b = run({"NWR=256", "alloc", "alloc.QIN", "OLD"}, "A 600\n");
  ASSERT_EQ(b.status, 0) << b.err;
  EXPECT_EQ(b.out, "1025\n");
}

TEST_F(Probe, DamagedFilesAreRefused) {
  Outcome w = run({"write", "good.QIN"}, "1100 2 1 2\n");
  ASSERT_EQ(w.status, 0) << w.err;
  const std::vector<int32_t> good = file_words("good.QIN");
  struct Case {
    const char* what;
    std::function<void(std::vector<int32_t>&)> damage;
    const char* line;
  };
  const std::vector<Case> cases{
      {"a count below 1", [](auto& f) { f[11] = 0; }, "a block count below 1"},
      {"a continuation back to the start",
       [](auto& f) {
         const auto iext = pack_keyword("IEXT");
         std::copy(iext.begin(), iext.end(), f.begin() + 29);  // in place of IEND, word 30
         f[32] = 3;
         f[34] = 1;
       },
       "the chain returns to a block"},
      {"a block past the data", [](auto& f) { f[11] = 100000; }, "a block lies past the data"},
      {"shorter than its high-water mark", [](auto& f) { f.resize(1050); },
       "below its high-water mark"},
      {"a format word of another kind", [](auto& f) { f[6] = 2; }, "Integer data type"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<int32_t> f = good;
    c.damage(f);
    put_words("bad.QIN", f);
    Outcome r = run({"read", "bad.QIN", "1100", "2"});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find(c.line), std::string::npos) << r.err;
  }
  // An account whose words are out of order is not taken over.
  std::vector<int32_t> f = good;
  f[21] = 5000;  // IPSL1 beyond IPL1 (the account is words 20 ... 29)
  f[22] = 6000;
  put_words("account.QIN", f);
  Outcome al = run({"alloc", "account.QIN", "OLD"}, "A 10\n");
  EXPECT_EQ(al.status, 2);
  EXPECT_NE(al.err.find("Allocation not possible"), std::string::npos) << al.err;

  const std::string long_name(261, 'n');
  Outcome ln = run({"write", long_name}, "");
  EXPECT_EQ(ln.status, 2);
  EXPECT_NE(ln.err.find("File name too long."), std::string::npos) << ln.err;
  EXPECT_FALSE(fs::exists(long_name.substr(0, 255)));
}

}  // namespace
}  // namespace tavik::support

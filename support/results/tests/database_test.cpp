// Results databases: pointer tables on the file and in memory, their header
// forms and limits, superelement selection, walks and chains.

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cmath>
#include <functional>
#include <random>

#include "platform/word_file.hpp"
#include "results_test_support.hpp"
#include "support/datafile/buffer_pool.hpp"
#include "support/datafile/cd_storage.hpp"
#include "support/datafile/packed_text.hpp"
#include "support/datafile/word_transfers.hpp"
#include "support/results/pointer_tables.hpp"
#include "support/results/record_access.hpp"
#include "support/results/superelements.hpp"
#include "support/results/table_access.hpp"

namespace tavik::support {
namespace {

using namespace results_testing;

class Database : public ResultsTest {
 protected:
  void SetUp() override { start_database(); }
  void create(const std::string& name = "db.QIN") {
    std::string status = "NEW";
    OPEN73(1, "", path(name), "", status);
    ASSERT_NE(status, "ERROR") << messages();
  }
  void reopen(const std::string& name = "db.QIN") {
    std::string status = "READ";
    OPEN73(1, "", path(name), "", status);
    ASSERT_EQ(status, "RESULTS") << messages();
  }
  void finish(int32_t iref = 1) {
    int32_t flag = 0;
    const DGRDIR& d = results_layer.dir;
    for (int32_t b = 1; b <= d.NGROUP; ++b)
      if (d.entry[static_cast<size_t>(b)].NWALL < 0) PTCL73(d.DGRNAM[static_cast<size_t>(b)], flag);
    PSEL73(iref, flag);
    ASSERT_GE(flag, 0) << messages();
    RSEL73(flag);
    CLOS73(0, flag);
    ASSERT_EQ(flag, 0) << messages();
  }
  const DirectoryEntry& entry(const std::string& name) {
    int32_t IND = 0, NREF = 0, IREC = 0, flag = 0;
    IDGR73(name, IND, NREF, IREC, flag);
    EXPECT_GT(IND, 0) << name;
    return results_layer.dir.entry[static_cast<size_t>(entry_of_index(IND))];
  }
  // FORMLEN of a group's header on the file.
  int32_t formlen(const std::string& name) {
    const DirectoryEntry& e = entry(name);
    int32_t w = 0, ip = e.IPHED + 3;
    MARS02(e.IFTAB, ip, 1, &w);
    return w;
  }
  // The records of a walk in the given order.
  std::vector<std::vector<float>> walk(const std::string& name, int32_t order,
                                       std::vector<int32_t>* flags = nullptr) {
    int32_t flag = 0;
    RWND73(name, order, flag);
    std::vector<std::vector<float>> out;
    for (int guard = 0; guard < 100; ++guard) {
      std::string n = name;
      std::vector<float> rec(64);
      int32_t nwr = 0, lenrec = 64;
      GREC73(n, nwr, rec, lenrec, flag);
      if (flag == rf::END_OF_GROUP || flag < 0) break;
      if (flags) flags->push_back(flag);
      out.emplace_back(rec.begin(), rec.begin() + nwr);
    }
    return out;
  }
};

TEST_F(Database, HeaderFormsChangeAtTheirThresholds) {
  // The packed words hold 5 and 5 decimal digits (two references) or 4, 3
  // and 3 (three) below 2^31.
  EXPECT_EQ(header_form(2, 21473, 99999, 0), 5);
  EXPECT_EQ(header_form(2, 21474, 1, 0), 7);
  EXPECT_EQ(header_form(2, 1, 100000, 0), 7);
  EXPECT_EQ(header_form(3, 2147, 999, 999), 5);
  EXPECT_EQ(header_form(3, 2148, 1, 1), 9);
  create();
  struct Case {
    const char* name;
    int32_t code;
    std::vector<int32_t> extents;
    int32_t formlen;
  };
  // Tables small enough to make: their headers on the file.
  const std::vector<Case> cases = {
      {"TWOA", 2, {200, 99}, 5},       {"TWOB", 2, {21474, 1}, 7},
      {"TWOC", 2, {1, 100000}, 7},     {"THREEA", 3, {2000, 10, 10}, 5},
      {"THREEB", 3, {10, 1000, 1}, 9},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int32_t flag = 0;
    PTAB73(c.name, c.extents, c.code, flag);
    ASSERT_EQ(flag, 0) << messages();
    EXPECT_EQ(formlen(c.name), c.formlen);
  }
  // A product beyond 2147300000 is refused and the directory unchanged.
  const int32_t before = results_layer.dir.NGROUP;
  int32_t flag = 0;
  PTAB73("HUGE", std::vector<int32_t>{60000, 60000}, 2, flag);
  EXPECT_EQ(flag, rf::ERR_MAX_REFERENCE);
  EXPECT_EQ(results_layer.dir.NGROUP, before);
  finish();
}

TEST_F(Database, TheFileHoldsTheLayoutOfItsKeyTableListsHeadersAndRecords) {
  create();
  ASSERT_EQ(put("GCOORD", {5, 2, 1.5f, -2.25f, 0}), 0);
  ASSERT_EQ(put("GCOORD", {5, 1, 3, 4, 5}), 0);
  finish(7301);
  std::string status = "READ";
  std::string file = path("db.QIN");
  MAOP02(1, 1, 12, file, status);
  ASSERT_EQ(dhs.safe.IERR, 0) << messages();
  auto words = [&](int32_t at, int32_t n) {
    std::vector<int32_t> w(static_cast<size_t>(n));
    MARS02(1, at, n, w.data());
    return w;
  };
  // The control area: blocks of a packed 8-character keyword (header 2051)
  // and a counted data part, up to the "RESULTS" block of 7301.
  int32_t at = 1, header = 0;
  for (int guard = 0; guard < 20; ++guard) {
    const auto b = words(at, 8);
    ASSERT_EQ(b[0], 2051);
    if (unpack_text(b, 8) == "RESULTS ") {
      EXPECT_EQ(b[3], 5);
      EXPECT_EQ(b[4], 7301);
      header = b[5];
      break;
    }
    at += 3 + b[3];
  }
  ASSERT_GT(header, 0);
  // The superelement's list: "PTAB", FORMLEN 5, code 1, IPTAB, in use, extent;
  // table word 0 the reference, slot 1 the GCOORD header.
  const auto p = words(header, 8);
  EXPECT_EQ(unpack_text(p, 8), "PTAB    ");
  EXPECT_EQ(p[3], 5);
  EXPECT_EQ(p[4], 1);
  EXPECT_EQ(p[5], header + 8);
  EXPECT_EQ(words(p[5], 1)[0], 7301);
  const int32_t g = words(p[5] + 1, 1)[0];
  // The group: its name, FORMLEN 5, code 21, IPTAB, NWTAB 2, NWALL 2; the
  // table words point at the records, filed under their node number.
  const auto h = words(g, 8);
  EXPECT_EQ(unpack_text(h, 8), "GCOORD  ");
  EXPECT_EQ((std::vector<int32_t>(h.begin() + 3, h.end())),
            (std::vector<int32_t>{5, 21, g + 8, 2, 2}));
  const auto table = words(g + 8, 3);
  EXPECT_EQ(table[0], 0);
  const auto r1 = words(table[1], 5), r2 = words(table[2], 5);
  EXPECT_EQ(bits(static_cast<uint32_t>(r1[0])), 5.0f);
  EXPECT_EQ(bits(static_cast<uint32_t>(r1[1])), 1.0f);
  EXPECT_EQ(bits(static_cast<uint32_t>(r2[2])), 1.5f);
  MACL02(1);
}

// A kept database reaches the storage device once, when it is closed after
// its last write; the flushes of the superelement registration commit
// nothing, and a scratch database (deleted at close) is never committed.
TEST_F(Database, AKeptDatabaseIsCommittedOnceAtItsCloseAndAScratchOneNever) {
  const int64_t before = platform::word_file_state.commits;
  create();
  ASSERT_EQ(put("GCOORD", {5, 1, 3, 4, 5}), 0);
  ASSERT_EQ(put("GCOORD", {5, 2, 1.5f, -2.25f, 0}), 0);
  finish(7301);
  EXPECT_EQ(platform::word_file_state.commits - before, 1);
  reopen();
  int32_t iref = 0, flag = 0;
  CSEL73(iref, flag);
  ASSERT_EQ(iref, 7301) << messages();
  const auto records = walk("GCOORD", 0);
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[1], (std::vector<float>{5, 2, 1.5f, -2.25f, 0}));
  CLOS73(0, flag);
  EXPECT_EQ(platform::word_file_state.commits - before, 1)
      << "a file read only has nothing to commit";

  std::string status = "SCRATCH";
  OPEN73(1, "", path("scratch.QIN"), "", status);
  ASSERT_NE(status, "ERROR") << messages();
  ASSERT_EQ(put("GCOORD", {5, 1, 3, 4, 5}), 0);
  finish(7302);
  EXPECT_EQ(platform::word_file_state.commits - before, 1);
}

// Sectors written back in one gathered write: when that write fails, the
// buffers are written one at a time and the first failure is reported as a
// write of one buffer reports it, once.
TEST_F(Database, AFailedWriteBackIsReportedAsTheWriteOfOneBuffer) {
  create();
  for (int32_t n = 1; n <= 900; ++n) ASSERT_EQ(put("GCOORD", {5, float(n), 1, 2, 3}), 0);
  // The database's descriptor made one that refuses writes, for the flush.
  const int32_t E = entry_of(1);
  const int32_t handle = W(W(E + pkt::INDF) + ue::IUIDNT);
  const int kept = ::dup(handle);
  const int refusing = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
  ASSERT_GE(kept, 0);
  ASSERT_EQ(::dup2(refusing, handle), handle);
  FLSH02(1);
  const int32_t ierr = dhs.safe.IERR;
  ASSERT_EQ(::dup2(kept, handle), handle);
  ::close(kept);
  ::close(refusing);
  EXPECT_EQ(ierr, -2);
  const std::string text = messages();
  size_t reports = 0;
  for (size_t at = text.find("Error detected in IOUT00"); at != std::string::npos;
       at = text.find("Error detected in IOUT00", at + 1))
    ++reports;
  EXPECT_EQ(reports, 1u) << text;
  EXPECT_NE(text.find(" *** ERROR RETURN FROM FLSH02 ***"), std::string::npos) << text;
  // With the descriptor back, the same buffers are written and the file closes whole.
  dhs.safe.IERR = 0;
  finish();
  reopen();
  int32_t iref = 0, flag = 0;
  CSEL73(iref, flag);
  EXPECT_EQ(walk("GCOORD", 0).size(), 100u);  // the walk helper stops at 100
  CLOS73(0, flag);
}

TEST_F(Database, TheTwoHundredAndFirstGroupIsRefused) {
  create();
  int32_t flag = 0;
  for (int k = 1; k <= 200; ++k) {
    PTAB73("G" + std::to_string(k), std::vector<int32_t>{1}, 1, flag);
    ASSERT_EQ(flag, 0) << k;
  }
  PTAB73("G201", std::vector<int32_t>{1}, 1, flag);
  EXPECT_EQ(flag, rf::ERR_TOO_MANY_GROUPS);
  EXPECT_EQ(results_layer.dir.NGROUP, 200);
  CLOS73(0, flag);
}

TEST_F(Database, WalkOrdersOfTwoAndThreeReferences) {
  create();
  int32_t flag = 0;
  PTAB73("PAIR", std::vector<int32_t>{2, 3}, 2, flag);
  ASSERT_EQ(flag, 0);
  ASSERT_EQ(put("PAIR", {3, 1, 2}), 0);
  ASSERT_EQ(put("PAIR", {3, 2, 1}), 0);
  PTAB73("TRIPLE", std::vector<int32_t>{2, 2, 2}, 3, flag);
  ASSERT_EQ(put("TRIPLE", {4, 1, 2, 1}), 0);
  ASSERT_EQ(put("TRIPLE", {4, 2, 1, 1}), 0);
  ASSERT_EQ(put("TRIPLE", {4, 1, 1, 2}), 0);
  finish();
  reopen();
  int32_t iref = 0;
  CSEL73(iref, flag);
  ASSERT_EQ(flag, 0) << messages();
  EXPECT_EQ(iref, 1);
  using R = std::vector<std::vector<float>>;
  EXPECT_EQ(walk("PAIR", 1), (R{{3, 1, 2}, {3, 2, 1}}));
  EXPECT_EQ(walk("PAIR", 2), (R{{3, 2, 1}, {3, 1, 2}}));
  // After a pass ended with 7303 the next call starts again.
  EXPECT_EQ(walk("PAIR", 0), (R{{3, 2, 1}, {3, 1, 2}}));
  EXPECT_EQ(walk("TRIPLE", 1), (R{{4, 1, 1, 2}, {4, 1, 2, 1}, {4, 2, 1, 1}}));  // k fastest, then j
  EXPECT_EQ(walk("TRIPLE", 2), (R{{4, 1, 1, 2}, {4, 2, 1, 1}, {4, 1, 2, 1}}));  // k, then i
  EXPECT_EQ(walk("TRIPLE", 3), (R{{4, 2, 1, 1}, {4, 1, 2, 1}, {4, 1, 1, 2}}));  // i, then j
  // Walk orders outside the group's range are refused, not walked.
  RWND73("PAIR", 3, flag);
  EXPECT_EQ(flag, rf::ERR_FILE_TYPE);
  RWND73("TRIPLE", 4, flag);
  EXPECT_EQ(flag, rf::ERR_FILE_TYPE);
  CLOS73(0, flag);
}

TEST_F(Database, ChainedRecordsComeBackInTheirSequence) {
  create();
  ASSERT_EQ(put("BNLOAD", {7, 1, 0, 0, 0, 2, 10}), 0);
  ASSERT_EQ(put("BNLOAD", {7, 1, 0, 0, 0, 2, 20}), 0);
  ASSERT_EQ(put("BNLOAD", {7, 1, 0, 0, 0, 2, 30}), 0);
  ASSERT_EQ(put("BNLOAD", {7, 2, 0, 0, 0, 1, 40}), 0);
  finish();
  reopen();
  int32_t iref = 0, flag = 0;
  CSEL73(iref, flag);
  std::vector<int32_t> flags;
  const auto recs = walk("BNLOAD", 1, &flags);
  ASSERT_EQ(recs.size(), 4u);
  EXPECT_EQ(recs[0][6], 10);
  EXPECT_EQ(recs[1][6], 20);
  EXPECT_EQ(recs[2][6], 30);
  EXPECT_EQ(recs[3][6], 40);
  EXPECT_EQ(flags,
            (std::vector<int32_t>{rf::CHAIN_MORE, rf::CHAIN_MORE, rf::CHAIN_LAST, rf::CHAIN_LAST}));
  int32_t nrec = 0, nref = 0;
  std::array<int32_t, 3> highest{};
  GNRC73("BNLOAD", nrec, highest, nref, flag);
  EXPECT_EQ(nrec, 4);
  EXPECT_EQ(highest[0], 2);
  CLOS73(0, flag);
}

// A read refused because a transfer failed (the data handling's error flag
// negative) delivers nothing and moves no walk: once the flag is cleared the
// walk delivers every record of the straight walk, the one it was refused
// included. Each case refuses one read after k records of a walk: the next
// GREC73 of the walk, or a GREM73 or GRES73 of another record, on groups of
// one and two references and a chained group (refused inside a chain).
TEST_F(Database, ARefusedReadLeavesTheWalkWhereItWas) {
  create();
  for (int32_t n = 1; n <= 6; ++n) ASSERT_EQ(put("GCOORD", {5, float(n), 1, 2, 3}), 0);
  int32_t flag = 0;
  PTAB73("PAIR", std::vector<int32_t>{2, 3}, 2, flag);
  ASSERT_EQ(flag, 0);
  for (const auto& [i, j] : std::vector<std::pair<float, float>>{{1, 1}, {1, 2}, {2, 1}, {2, 3}})
    ASSERT_EQ(put("PAIR", {3, i, j}), 0);
  for (float v : {10.0f, 20.0f, 30.0f}) ASSERT_EQ(put("BNLOAD", {7, 1, 0, 0, 0, 2, v}), 0);
  ASSERT_EQ(put("BNLOAD", {7, 2, 0, 0, 0, 1, 40}), 0);
  finish();
  reopen();
  int32_t iref = 0;
  CSEL73(iref, flag);
  ASSERT_EQ(flag, 0) << messages();
  using Records = std::vector<std::vector<float>>;
  const auto next = [](const std::string& group, int32_t& f) {
    std::string n = group;
    std::vector<float> rec(16, -1.0f);
    int32_t nwr = 0, lenrec = 16;
    GREC73(n, nwr, rec, lenrec, f);
    return std::vector<float>(rec.begin(), rec.begin() + std::max(nwr, 0));
  };
  enum class Refused { next, by_reference_in_parts, by_reference };
  struct Case {
    const char* group;
    int32_t k;                 // records read before the refused one
    Refused read;              // the refused read
    std::vector<int32_t> ref;  // the references of GREM73 or GRES73
    int32_t flag;              // its flag
  };
  const std::vector<Case> cases{
      {"GCOORD", 2, Refused::next, {}, rf::ERR_READ_TABLE},
      {"GCOORD", 0, Refused::next, {}, rf::ERR_READ_TABLE},
      {"GCOORD", 2, Refused::by_reference_in_parts, {5}, rf::ERR_READ_TABLE},
      {"GCOORD", 2, Refused::by_reference, {5}, rf::ERR_READ_TABLE},
      {"PAIR", 1, Refused::next, {}, rf::ERR_READ_TABLE},
      {"PAIR", 1, Refused::by_reference_in_parts, {2, 3}, rf::ERR_READ_TABLE},
      {"PAIR", 1, Refused::by_reference, {2, 3}, rf::ERR_READ_TABLE},
      {"BNLOAD", 1, Refused::next, {}, rf::ERR_READ_QIN},
      {"BNLOAD", 3, Refused::next, {}, rf::ERR_READ_TABLE},
      {"BNLOAD", 1, Refused::by_reference, {2, 1}, rf::ERR_READ_TABLE},
      {"BNLOAD", 2, Refused::by_reference_in_parts, {2, 1}, rf::ERR_READ_TABLE},
  };
  for (const Case& c : cases) {
    const char* routine[] = {"GREC73", "GREM73", "GRES73"};
    SCOPED_TRACE(std::string(routine[static_cast<int>(c.read)]) + " of " + c.group + " after " +
                 std::to_string(c.k) + " records");
    const Records straight = walk(c.group, 1);
    ASSERT_GT(straight.size(), static_cast<size_t>(c.k));
    RWND73(c.group, 1, flag);
    Records got;
    for (int32_t r = 0; r < c.k; ++r) got.push_back(next(c.group, flag));
    dhs.safe.IERR = -1;
    std::string name = c.group;
    std::vector<float> rec(16);
    int32_t nwr = 0, lenrec = 16;
    if (c.read == Refused::next) {
      next(c.group, flag);
    } else if (c.read == Refused::by_reference_in_parts) {
      GREM73(name, nwr, c.ref, static_cast<int32_t>(c.ref.size()), 1, rec, lenrec, flag);
    } else {
      GRES73(name, nwr, c.ref, static_cast<int32_t>(c.ref.size()), rec, 16, flag);
    }
    dhs.safe.IERR = 0;
    EXPECT_EQ(flag, c.flag) << messages();
    for (int guard = 0; guard < 20; ++guard) {
      std::vector<float> r = next(c.group, flag);
      if (flag == rf::END_OF_GROUP) break;
      ASSERT_GE(flag, 0) << messages();
      got.push_back(r);
    }
    EXPECT_EQ(got, straight);
  }
  CLOS73(0, flag);
}

TEST_F(Database, RecordsByReferenceInPartsGiveTheWordsOfTheWholeRecord) {
  create();
  std::vector<float> rec{20};
  for (int k = 2; k <= 20; ++k) rec.push_back(static_cast<float>(k));
  rec[2] = 5;  // GNODE is filed under word 3
  ASSERT_EQ(put("GNODE", rec), 0);
  finish();
  reopen();
  int32_t iref = 0, flag = 0, nwg = 0;
  CSEL73(iref, flag);
  std::vector<float> out(8);
  GRES73("GNODE", nwg, std::vector<int32_t>{5}, 1, out, 8, flag);
  EXPECT_EQ(flag, rf::RECORD_CUT);
  EXPECT_EQ(nwg, 8);
  EXPECT_EQ(out[0], 20);
  std::string name = "GNODE";
  std::vector<float> rest(20);
  int32_t lenrec = 20;
  GREM73(name, nwg, std::vector<int32_t>{5}, 1, 9, rest, lenrec, flag);
  EXPECT_EQ(flag, 0);
  ASSERT_EQ(nwg, 12);
  EXPECT_EQ(rest[11], 20);
  GREM73(name, nwg, std::vector<int32_t>{5}, 1, 21, rest, lenrec, flag);
  EXPECT_EQ(flag, rf::POINTER_OUTSIDE);
  // Calls that would read before the record are refused.
  GREM73(name, nwg, std::vector<int32_t>{5}, 1, 0, rest, lenrec, flag);
  EXPECT_EQ(flag, rf::POINTER_OUTSIDE);
  GREM73(name, nwg, std::vector<int32_t>{5, 1, 1, 1}, 4, 1, rest, lenrec, flag);
  EXPECT_EQ(flag, rf::OUTSIDE_TABLE);
  GRES73("GNODE", nwg, std::vector<int32_t>{6}, 1, out, 8, flag);
  EXPECT_EQ(flag, rf::OUTSIDE_TABLE);
  CLOS73(0, flag);
}

TEST_F(Database, ASecondRegistrationOfAReferenceReplacesItsList) {
  create();
  ASSERT_EQ(put("GCOORD", {5, 1, 1, 2, 3}), 0);
  finish(7301);
  std::string status = "OLD";
  OPEN73(1, "", path("db.QIN"), "", status);
  int32_t zero = 0, one = 1, flag = 0;
  SRES73(zero, "DEFAULT", one, "VETRAK", 0, flag);
  ASSERT_EQ(put("GCOORD", {5, 1, 9, 9, 9}), 0);
  int32_t f = 0;
  PTCL73("GCOORD", f);
  PSEL73(7301, f);
  EXPECT_EQ(f, rf::REFERENCE_REPLACED);
  RSEL73(f);
  CLOS73(0, f);
  reopen();
  int32_t iref = 7301;
  CSEL73(iref, flag);
  ASSERT_EQ(flag, 0) << messages();
  const auto recs = walk("GCOORD", 1);
  ASSERT_EQ(recs.size(), 1u);
  EXPECT_EQ(recs[0][2], 9);
  iref = 7302;
  CSEL73(iref, flag);
  EXPECT_EQ(flag, rf::REFERENCE_NOT_FOUND);
  CLOS73(0, flag);
}

TEST_F(Database, RecordsAreFilledInPiecesAndMovedWhenTheyGrow) {
  create();
  // A record of 100 words put with its first 40: the space is 100 words.
  std::vector<float> rec(100);
  rec[0] = 100;
  rec[1] = 1;
  rec[2] = 7;  // GNODE is filed under word 3
  for (int k = 3; k < 100; ++k) rec[static_cast<size_t>(k)] = static_cast<float>(k + 1);
  int32_t nrec = 40, flag = 0;
  PRES73("GNODE", 40, rec, nrec, flag);
  ASSERT_EQ(flag, 0) << messages();
  const std::vector<int32_t> ref{7};
  std::vector<float> rest(rec.begin() + 40, rec.end());
  nrec = 60;
  PREM73("GNODE", 100, ref, 1, 41, rest, nrec, flag);
  EXPECT_EQ(flag, 0) << messages();
  nrec = 1;
  PREM73("GNODE", 100, ref, 1, 101, rest, nrec, flag);
  EXPECT_EQ(flag, rf::POINTER_OUTSIDE);
  // Growing to 120 words moves the record: word 1 becomes 120, words 2-100
  // come along, the new words follow.
  std::vector<float> tail(20, 0.5f);
  nrec = 20;
  PREM73("GNODE", 120, ref, 1, 101, tail, nrec, flag);
  EXPECT_EQ(flag, 0) << messages();
  // A type-5 record cannot grow.
  ASSERT_EQ(put("BNLOAD", {7, 1, 0, 0, 0, 2, 10}), 0);
  nrec = 1;
  PREM73("BNLOAD", 9, std::vector<int32_t>{1, 2}, 2, 8, tail, nrec, flag);
  EXPECT_EQ(flag, rf::ERR_TYPE5_GROW);
  finish();
  reopen();
  int32_t iref = 0, nwg = 0;
  CSEL73(iref, flag);
  std::vector<float> got(200);
  GRES73("GNODE", nwg, ref, 1, got, 200, flag);
  ASSERT_EQ(flag, 0) << messages();
  ASSERT_EQ(nwg, 120);
  std::vector<float> want = rec;
  want[0] = 120;
  want.insert(want.end(), tail.begin(), tail.end());
  got.resize(120);
  EXPECT_EQ(got, want);
  CLOS73(0, flag);
}

// A walk keeps the table words it has read ahead only while its file is
// unchanged: a record put into the table, a record moved by growing, and
// another database opened under the same file number are all seen.
TEST_F(Database, AWalkSeesEveryWriteAndReopenOfItsFile) {
  create("a.QIN");
  for (float n : {1, 2, 3}) ASSERT_EQ(put("GCOORD", {5, n, 1, 1, 1}), 0);
  finish();
  // b's table lies where a's does, its records elsewhere.
  create("b.QIN");
  ASSERT_EQ(put("GCOORD", {6, 1, 2, 2, 2, 2}), 0);
  ASSERT_EQ(put("GCOORD", {5, 3, 2, 2, 2}), 0);
  finish();
  // (node, x, length) of each record of a walk.
  auto nodes = [&] {
    std::vector<std::array<float, 3>> out;
    for (const auto& r : walk("GCOORD", 1)) out.push_back({r[1], r[2], r[0]});
    return out;
  };
  using Got = std::vector<std::array<float, 3>>;
  int32_t iref = 0, flag = 0;
  reopen("a.QIN");
  CSEL73(iref, flag);
  EXPECT_EQ(nodes(), (Got{{1, 1, 5}, {2, 1, 5}, {3, 1, 5}}));
  CLOS73(0, flag);
  reopen("b.QIN");
  CSEL73(iref, flag);
  EXPECT_EQ(nodes(), (Got{{1, 2, 6}, {3, 2, 5}}));
  // The same database written between two walks.
  CLOS73(0, flag);
  std::string status = "OLD";
  OPEN73(1, "", path("b.QIN"), "", status);
  CSEL73(iref, flag);
  ASSERT_EQ(flag, 0) << messages();
  EXPECT_EQ(nodes(), (Got{{1, 2, 6}, {3, 2, 5}}));
  int32_t zero = 0, one = 1;
  SRES73(zero, "DEFAULT", one, "VETRAK", 0, flag);
  ASSERT_EQ(put("GCOORD", {5, 2, 7, 7, 7}), 0) << messages();
  EXPECT_EQ(nodes(), (Got{{1, 2, 6}, {2, 7, 5}, {3, 2, 5}}));
  // Node 1 grown to 8 words is moved: its table word changes.
  std::vector<float> tail{8, 8};
  int32_t nrec = 2;
  PREM73("GCOORD", 8, std::vector<int32_t>{1}, 1, 7, tail, nrec, flag);
  ASSERT_EQ(flag, 0) << messages();
  EXPECT_EQ(nodes(), (Got{{1, 2, 8}, {2, 7, 5}, {3, 2, 5}}));
  CLOS73(0, flag);
}

// The records of a walk trusted between two reads follow every change made
// between them: other records read into the buffers the walk was reading
// from (a pool of some fifteen buffers), words written into the next
// record, and the file closed and another opened in its slot.
TEST_F(Database, AChangeBetweenTwoReadsOfAWalkIsSeen) {
  dhs.safe.IERR = 0;
  if (dhs.fil.HTAB > 0) MACL02(0);
  dhs = DataHandling{};
  results_layer = ResultsLayer{};
  toolkit_registry = ToolkitRegistry{};
  dhs.safe.IW = message_unit;
  dhs.fil.LENGT = 20000;
  start_database();
  auto gcoord = [](int32_t n, float scale) {
    const float x = static_cast<float>(n);
    return std::vector<float>{5, x, scale * x, -x, 1.0f / x};
  };
  for (const auto& [file, scale] : {std::pair{"a.QIN", 0.5f}, std::pair{"b.QIN", 3.0f}}) {
    create(file);
    for (int32_t n = 1; n <= 3000; ++n) {
      ASSERT_EQ(put("GCOORD", gcoord(n, scale)), 0);
      std::vector<float> node(9, static_cast<float>(n));
      node[0] = 9;
      ASSERT_EQ(put("GNODE", node), 0);
    }
    finish();
  }
  int32_t iref = 0, flag = 0;
  auto next = [&] {
    std::string n = "GCOORD";
    std::vector<float> rec(8);
    int32_t nwr = 0, lenrec = 8;
    GREC73(n, nwr, rec, lenrec, flag);
    EXPECT_EQ(flag, 0) << messages();
    return std::vector<float>(rec.begin(), rec.begin() + std::max(nwr, 0));
  };
  std::string status = "OLD";
  OPEN73(1, "", path("a.QIN"), "", status);
  CSEL73(iref, flag);
  ASSERT_EQ(flag, 0) << messages();
  int32_t node = 0;
  for (; node < 300; ++node) ASSERT_EQ(next(), gcoord(node + 1, 0.5f));
  // Nodes far away of another group: every buffer gets another sector.
  for (int32_t far = 1000; far <= 3000; far += 25) {
    std::string n = "GNODE";
    std::vector<float> rec(16);
    int32_t nwr = 0, lenrec = 16;
    GREM73(n, nwr, std::vector<int32_t>{far}, 1, 1, rec, lenrec, flag);
    ASSERT_EQ(flag, 0) << messages();
    ASSERT_EQ(rec[1], static_cast<float>(far));
  }
  for (; node < 600; ++node) ASSERT_EQ(next(), gcoord(node + 1, 0.5f));
  // The next record's third word written between two reads (a write of the
  // file's words, which leaves the walk where it is).
  const DirectoryEntry& e = entry("GCOORD");
  int32_t address = 0, at = e.IPTAB + node + 1;
  MARS02(e.IFTAB, at, 1, &address);
  std::vector<float> written = gcoord(node + 1, 0.5f);
  written[2] = -77.0f;
  at = address + 2;
  MAWS02(e.IFTAB, at, 1, reinterpret_cast<const int32_t*>(&written[2]));
  ASSERT_EQ(dhs.safe.IERR, 0) << messages();
  EXPECT_EQ(next(), written);
  ++node;
  EXPECT_EQ(next(), gcoord(node + 1, 0.5f));
  // Another database in the slot: its walk starts at its first record.
  CLOS73(0, flag);
  reopen("b.QIN");
  CSEL73(iref, flag);
  ASSERT_EQ(flag, 0) << messages();
  EXPECT_EQ(next(), gcoord(1, 3.0f));
  EXPECT_EQ(next(), gcoord(2, 3.0f));
  CLOS73(0, flag);
}

// Each word a walk trusted between two reads depends on, changed between
// them by plain assignment as a caller or a test sets it: the state counter
// moves, so the next read leaves the trusted path and gives what the
// general steps give for the changed word (a record out of the walk's
// order, the end of the group, a refusal, a trace). The word is then set
// back and the walk goes on.
TEST_F(Database, EachWordAWalkDependsOnChangedBetweenTwoReadsIsSeen) {
  create();
  for (int32_t n = 1; n <= 40; ++n) {
    const float x = static_cast<float>(n);
    ASSERT_EQ(put("GCOORD", {5, x, 0.5f * x, -x, 1.0f / x}), 0);
  }
  finish();
  struct Case {
    const char* word;
    std::function<void(DirectoryEntry&)> change, undo;
    int32_t flag;           // the next read's flag
    float node;             // and its record's node (0: no record)
    float resume;           // the node of the read after the word is set back
    const char* line = "";  // a line the read writes
  };
  int32_t saved = 0;
  const std::vector<Case> cases{
      // A refused table read leaves the walk where it was: its record comes next.
      {"IERR", [](DirectoryEntry&) { dhs.safe.IERR = -1; },
       [](DirectoryEntry&) { dhs.safe.IERR = 0; }, rf::ERR_READ_TABLE, 0, 11},
      {"IPSWMD", [](DirectoryEntry&) { dhs.safe.IPSWMD = 1; },
       [](DirectoryEntry&) { dhs.safe.IPSWMD = -1; }, 0, 11, 12},
      {"LASY", [](DirectoryEntry&) { dhs.buf.LASY = true; },
       [](DirectoryEntry&) { dhs.buf.LASY = false; }, 0, 11, 12},
      {"IPRSW", [](DirectoryEntry&) { results_layer.dir.IPRSW = 4; },
       [](DirectoryEntry&) { results_layer.dir.IPRSW = 0; }, 0, 11, 12, "GREC73, IDGR: GCOORD"},
      {"ISLIN",
       [&](DirectoryEntry&) {
         saved = results_layer.slots.ISLIN;
         results_layer.slots.ISLIN = 0;
       },
       [&](DirectoryEntry&) { results_layer.slots.ISLIN = saved; }, rf::ERR_FILE_TYPE, 0, 11},
      {"NUMSL",
       [&](DirectoryEntry&) {
         auto& file = results_layer.slots.NUMSL[static_cast<size_t>(results_layer.slots.ISLIN)];
         saved = file;
         file = saved + 1;
       },
       [&](DirectoryEntry&) {
         results_layer.slots.NUMSL[static_cast<size_t>(results_layer.slots.ISLIN)] = saved;
       },
       rf::PREDEFINED_ABSENT, 0, 11},
      {"IDSEQ", [](DirectoryEntry& e) { e.IDSEQ = 0; }, [](DirectoryEntry&) {}, 0, 1, 2},
      {"IPTAB", [](DirectoryEntry& e) { e.IPTAB = e.IPTAB + 1; },
       [](DirectoryEntry& e) { e.IPTAB = e.IPTAB - 1; }, 0, 12, 12},
      {"NWTAB",
       [&](DirectoryEntry& e) {
         saved = e.NWTAB;
         e.NWTAB = 10;
       },
       [&](DirectoryEntry& e) { e.NWTAB = saved; }, rf::END_OF_GROUP, 0, 1},
      {"IFTAB",
       [&](DirectoryEntry& e) {
         saved = e.IFTAB;
         e.IFTAB = 0;
       },
       [&](DirectoryEntry& e) { e.IFTAB = saved; }, rf::PREDEFINED_ABSENT, 0, 11},
      {"NRTAB",
       [&](DirectoryEntry& e) {
         saved = e.NRTAB;
         // IREC 5: a chained record, whose link (here the word in front of
         // it, the last word of record 10) is read with it.
         e.NRTAB = saved - (saved / 10 % 10) * 10 + 50;
       },
       [&](DirectoryEntry& e) { e.NRTAB = saved; }, rf::CHAIN_MORE, 11, 12},
      {"arena",
       [](DirectoryEntry&) {
         int64_t distance = 0;
         ASSERT_EQ(MEMALC(int64_t{1} << 24, distance), 0);
       },
       [](DirectoryEntry&) {}, 0, 11, 12},
  };
  auto run = [&](const Case& c) {
    reopen();
    int32_t iref = 0, flag = 0;
    CSEL73(iref, flag);
    ASSERT_EQ(flag, 0) << messages();
    auto next = [&](float& node) {
      std::string n = "GCOORD";
      std::vector<float> rec(8);
      int32_t nwr = 0, lenrec = 8;
      GREC73(n, nwr, rec, lenrec, flag);
      node = nwr == 5 ? rec[1] : 0.0f;
      return flag;
    };
    float node = 0;
    for (int32_t n = 1; n <= 10; ++n) {
      ASSERT_EQ(next(node), 0) << messages();
      ASSERT_EQ(node, static_cast<float>(n));
    }
    ASSERT_EQ(results_layer.walk.data_state, dhs.state) << "the walk is not trusted";
    DirectoryEntry& e = const_cast<DirectoryEntry&>(entry("GCOORD"));
    const size_t lines = messages().size();
    c.change(e);
    EXPECT_NE(results_layer.walk.data_state, dhs.state) << "the change left the counter standing";
    const int32_t got = next(node);
    c.undo(e);
    dhs.safe.IERR = 0;
    EXPECT_EQ(got, c.flag) << messages().substr(lines);
    EXPECT_EQ(node, c.node);
    EXPECT_NE(messages().find(c.line, lines), std::string::npos) << messages().substr(lines);
    // Set back, the walk goes on from where the read left it.
    for (float n = c.resume; n <= 40; ++n) {
      ASSERT_EQ(next(node), 0) << messages();
      ASSERT_EQ(node, n);
    }
    EXPECT_EQ(next(node), rf::END_OF_GROUP);
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.word);
    run(c);
    int32_t flag = 0;
    CLOS73(0, flag);
  }
}

// The records of a trusted walk handed out without storing what each read
// from the pool leaves (the trace state, the access clock, the buffers'
// stamps, the walk position, the record's address), and whatever looks at
// or changes that state next: each sees, and leaves, what the same reads
// storing their state record by record give. The two runs of each case
// must agree in that state after the look, in every record and flag of the
// rest of the walk, in the state at its end and in the lines written.
TEST_F(Database, WhatTheWalkLeftUnstoredIsSeenAsEachReadWouldHaveStoredIt) {
  create();
  for (int32_t n = 1; n <= 40; ++n) {
    const float x = static_cast<float>(n);
    ASSERT_EQ(put("GCOORD", {5, x, 0.5f * x, -x, 1.0f / x}), 0);
    ASSERT_EQ(put("GNODE", {4, x, 2 * x, 3 * x}), 0);
  }
  finish();
  struct Case {
    const char* look;
    std::function<void(DirectoryEntry&)> act;
  };
  const std::vector<Case> cases{
      {"the words read", [](DirectoryEntry&) {}},
      {"a trace line with the file's buffers",
       [](DirectoryEntry&) {
         dhs.safe.IPSWMD = 4;
         IBTRAC("LOOK");
         dhs.safe.IPSWMD = 0;
       }},
      {"a read of the layer's CD-array",
       [](DirectoryEntry&) {
         int32_t ip = 1, word = 0;
         NCDR01(results_layer.dir.ICDPT, ip, 1, &word);
         dhs.safe.IERR = 0;
       }},
      {"a pool read of the group's header",
       [](DirectoryEntry& e) {
         int32_t w = 0, ip = e.IPHED + 3;
         MARS02(e.IFTAB, ip, 1, &w);
       }},
      {"a record of another group",
       [](DirectoryEntry&) {
         std::string n = "GNODE";
         std::vector<float> rec(8);
         int32_t nwr = 0, lenrec = 8, flag = 0;
         GREC73(n, nwr, rec, lenrec, flag);
       }},
      {"a record into a shorter array",
       [](DirectoryEntry&) {
         std::string n = "GCOORD";
         std::vector<float> rec(3);
         int32_t nwr = 0, lenrec = 3, flag = 0;
         GREC73(n, nwr, rec, lenrec, flag);
       }},
      {"a rewind",
       [](DirectoryEntry&) {
         int32_t flag = 0;
         RWND73("GCOORD", 0, flag);
       }},
      {"the walk position set", [](DirectoryEntry& e) { e.IDSEQ = 3; }},
      {"the arena grown",
       [](DirectoryEntry&) {
         int64_t distance = 0;
         ASSERT_EQ(MEMALC(int64_t{1} << 20, distance), 0);
       }},
      {"the file closed",
       [](DirectoryEntry&) {
         int32_t flag = 0;
         CLOS73(0, flag);
       }},
  };
  // What a read from the pool leaves, as anyone reads it.
  auto state = [](const DirectoryEntry& e) {
    const DHSBUF& b = dhs.buf;
    std::vector<int64_t> s{b.OP, b.INDX, b.N, b.IP, b.IACCL, b.direction, e.IDSEQ, e.last_record};
    const int32_t E = entry_of(e.IFTAB);
    if (e.IFTAB >= 1 && e.IFTAB <= dhs.fil.NMDF)
      for (int32_t x = W(E), k = 0; x != E && x > 0 && ++k <= dhs.fil.NBUF; x = W(x)) {
        s.push_back(x);
        s.push_back(node_stamp(x));
      }
    return s;
  };
  struct Run {
    std::vector<int64_t> after_look, at_end;
    std::vector<std::vector<float>> records;
    std::string lines;
  };
  // Each run from the same state: the data handling and the layer made
  // afresh, the database opened.
  auto run = [&](const Case& c, bool defer) {
    Run r;
    if (dhs.fil.HTAB > 0) MACL02(0);
    dhs = DataHandling{};
    results_layer = ResultsLayer{};
    dhs.safe.IW = message_unit;
    int32_t in = 5, out = message_unit;
    UNITPR(1, in, out);
    start_database();
    reopen();
    results_layer.walk.defer = defer;
    int32_t iref = 0, flag = 0;
    CSEL73(iref, flag);
    EXPECT_EQ(flag, 0) << messages();
    const size_t lines = messages().size();
    auto next = [&]() {
      std::string n = "GCOORD";
      std::vector<float> rec(8);
      int32_t nwr = 0, lenrec = 8;
      GREC73(n, nwr, rec, lenrec, flag);
      rec.resize(static_cast<size_t>(std::clamp(nwr, 0, 8)));
      rec.push_back(static_cast<float>(flag));
      r.records.push_back(rec);
      return flag;
    };
    for (int32_t n = 1; n <= 10; ++n) EXPECT_EQ(next(), 0) << messages();
    // The deferred run has records whose state is not stored yet.
    EXPECT_EQ(dhs.deferred_reads != nullptr, defer);
    DirectoryEntry& e = const_cast<DirectoryEntry&>(entry("GCOORD"));
    c.act(e);
    r.after_look = state(e);
    for (int guard = 0; guard < 50 && next() == 0; ++guard) {
    }
    r.at_end = state(e);
    r.lines = messages().substr(lines);
    CLOS73(0, flag);
    return r;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.look);
    const Run deferred = run(c, true), stored = run(c, false);
    EXPECT_EQ(deferred.after_look, stored.after_look);
    EXPECT_EQ(deferred.records, stored.records);
    EXPECT_EQ(deferred.at_end, stored.at_end);
    EXPECT_EQ(deferred.lines, stored.lines);
    EXPECT_GE(deferred.records.size(), 11u);
  }
}

// A walk of a database opened afresh reads its records' sectors ahead of
// it; words written into a record of those sectors, still ahead of the
// walk, between two of its reads (through the pool, and then again after a
// far read of another group that moves the buffers), are the words the walk
// delivers for that record.
TEST_F(Database, AWalkSeesWordsWrittenIntoTheSectorsItReadAhead) {
  auto gcoord = [](int32_t n) {
    const float x = static_cast<float>(n);
    return std::vector<float>{5, x, 0.5f * x, -x, 1.0f / x};
  };
  create("ahead.QIN");
  for (int32_t n = 1; n <= 3000; ++n) {
    ASSERT_EQ(put("GCOORD", gcoord(n)), 0);
    std::vector<float> node(9, static_cast<float>(n));
    node[0] = 9;
    ASSERT_EQ(put("GNODE", node), 0);
  }
  finish();
  std::string status = "OLD";
  OPEN73(1, "", path("ahead.QIN"), "", status);
  int32_t iref = 0, flag = 0;
  CSEL73(iref, flag);
  ASSERT_EQ(flag, 0) << messages();
  const DirectoryEntry& e = entry("GCOORD");
  const int32_t E = entry_of(e.IFTAB);
  std::vector<std::vector<float>> expected;
  for (int32_t n = 1; n <= 3000; ++n) expected.push_back(gcoord(n));
  // The address of node n's record, and whether its sector was read ahead:
  // in the pool, and not one of the two sectors the walk last read.
  auto address = [&](int32_t n) {
    int32_t a = 0, at = e.IPTAB + n;
    MARS02(e.IFTAB, at, 1, &a);
    return a;
  };
  auto read_ahead = [&](int32_t a) {
    const int64_t sector = (a - 1) / dhs.fil.NWR * int64_t{dhs.fil.NWR};
    return held_sector(E, sector) != 0 && recent_buffer(E, sector) == 0;
  };
  auto write_third_word = [&](int32_t n, float value) {
    int32_t at = address(n) + 2;
    MAWS02(e.IFTAB, at, 1, reinterpret_cast<const int32_t*>(&value));
    ASSERT_EQ(dhs.safe.IERR, 0) << messages();
    expected[static_cast<size_t>(n - 1)][2] = value;
  };
  std::vector<std::vector<float>> got;
  for (int32_t n = 1; n <= 3000; ++n) {
    std::string name = "GCOORD";
    std::vector<float> rec(8);
    int32_t nwr = 0, lenrec = 8;
    GREC73(name, nwr, rec, lenrec, flag);
    ASSERT_EQ(flag, 0) << messages();
    got.emplace_back(rec.begin(), rec.begin() + nwr);
    if (n == 400) {
      // Node 800 lies sectors ahead of the walk, in a sector read with
      // the walk's last one.
      const int32_t ahead = 800;
      ASSERT_TRUE(read_ahead(address(ahead))) << "node " << ahead << " was not read ahead";
      write_third_word(ahead, -77.0f);
      write_third_word(ahead + 1, -78.0f);
    }
    if (n == 1200) {
      const int32_t ahead = 1600;
      ASSERT_TRUE(read_ahead(address(ahead))) << "node " << ahead << " was not read ahead";
      for (int32_t far = 2900; far <= 3000; far += 50) {
        std::string g = "GNODE";
        std::vector<float> r(16);
        int32_t nw = 0, len = 16;
        GREM73(g, nw, std::vector<int32_t>{far}, 1, 1, r, len, flag);
        ASSERT_EQ(flag, 0) << messages();
      }
      write_third_word(ahead, -79.0f);
    }
  }
  EXPECT_EQ(got, expected);
  CLOS73(0, flag);
}

// Two groups whose names differ in one character only, walked in turn:
// each call names the other group, so a walk trusted for one must not hand
// out its records under the other's name. For every length and every place
// of the differing character.
TEST_F(Database, InterleavedWalksOfNamesThatDifferInOneCharacterKeepTheirGroups) {
  for (size_t length = 1; length <= 8; ++length) {
    for (size_t at = 0; at < length; ++at) {
      const std::string a = std::string("GCOORDXY").substr(0, length);
      std::string b = a;
      b[at] = b[at] == 'Q' ? 'R' : 'Q';
      SCOPED_TRACE(a + " / " + b);
      create();
      for (int32_t n = 1; n <= 40; ++n) {
        const float x = static_cast<float>(n);
        ASSERT_EQ(put(a, {5, x, 1, 1, 1}), 0);
        ASSERT_EQ(put(b, {5, x, 2, 2, 2}), 0);
      }
      finish();
      reopen();
      int32_t iref = 0, flag = 0;
      CSEL73(iref, flag);
      ASSERT_EQ(flag, 0) << messages();
      for (int32_t n = 1; n <= 40; ++n) {
        for (const auto& [name, mark] : {std::pair{a, 1.0f}, std::pair{b, 2.0f}}) {
          std::string asked = name;
          std::vector<float> rec(8);
          int32_t nwr = 0, lenrec = 8;
          GREC73(asked, nwr, rec, lenrec, flag);
          ASSERT_EQ(flag, 0) << messages();
          ASSERT_EQ(std::vector<float>(rec.begin(), rec.begin() + nwr),
                    (std::vector<float>{5, static_cast<float>(n), mark, mark, mark}))
              << name << " record " << n;
        }
      }
      CLOS73(0, flag);
    }
  }
}

// A group is found under its name of any length from one to eight
// characters, padded or not, and under a longer name cut to eight.
TEST_F(Database, GroupsAreFoundByTheirNamesOfEveryLength) {
  create();
  const std::vector<std::string> names{"A",     "AB",     "ABC",     "ABCD",
                                       "ABCDE", "ABCDEF", "ABCDEFG", "ABCDEFGH"};
  for (const std::string& n : names) {
    int32_t flag = 0;
    PTAB73(n, std::vector<int32_t>{3}, 1, flag);
    ASSERT_EQ(flag, 0) << n << messages();
  }
  for (size_t k = 0; k < names.size(); ++k) {
    for (const std::string& asked : {names[k], names[k] + std::string(8 - names[k].size(), ' '),
                                     names[k] + std::string(8 - names[k].size(), ' ') + "XYZ"}) {
      int32_t IND = 0, NREF = 0, IREC = 0, flag = 0;
      IDGR73(asked, IND, NREF, IREC, flag);
      EXPECT_EQ(flag, 0) << "'" << asked << "'";
      EXPECT_EQ(IND, index_of_entry(static_cast<int32_t>(k) + 1)) << "'" << asked << "'";
      IDGO73(asked, IND, NREF, IREC, flag);
      EXPECT_EQ(IND, index_of_entry(static_cast<int32_t>(k) + 1)) << "'" << asked << "'";
    }
  }
  // A name that is another's with a character more or less is not it.
  int32_t IND = 0, NREF = 0, IREC = 0, flag = 0;
  IDGR73("ABCDEFGX", IND, NREF, IREC, flag);
  EXPECT_EQ(IND, 0);
  IDGR73("ABCDEF G", IND, NREF, IREC, flag);
  EXPECT_EQ(IND, 0);
  finish();
}

// Record words used as integers round as lround does, halves away from
// zero, up to the saturation at two thousand million.
TEST(RecordWords, RoundAsLround) {
  std::vector<float> cases{0.0f,        -0.0f,       0.5f,         -0.5f,      1.5f,
                           -2.5f,       0.49999997f, -0.49999997f, 8388607.5f, -8388608.5f,
                           16777215.0f, 1.999e9f,    -1.999e9f};
  std::mt19937 gen(7);
  std::uniform_real_distribution<float> near(-1000.0f, 1000.0f), far(-1.9e9f, 1.9e9f);
  for (int k = 0; k < 20000; ++k) cases.push_back(k % 2 ? near(gen) : far(gen));
  for (float v : cases) EXPECT_EQ(nearest(v), std::lround(v)) << v;
  EXPECT_EQ(nearest(3.0e9f), 2000000000);
  EXPECT_EQ(nearest(-3.0e9f), -2000000000);
  EXPECT_EQ(nearest(std::nanf("")), 0);
}

TEST_F(Database, TablesGrowButNeverShrinkAndAReadOnlyFileRefusesWrites) {
  create();
  int32_t flag = 0;
  PTAB73("PAIR", std::vector<int32_t>{100, 5}, 2, flag);
  ASSERT_EQ(flag, 0);
  PTAB73("PAIR", std::vector<int32_t>{100, 5}, 2, flag);
  EXPECT_EQ(flag, rf::TABLE_EXISTS);
  for (int i = 1; i <= 80; ++i) ASSERT_EQ(put("PAIR", {3, static_cast<float>(i), 1}), 0);
  PTAB73("PAIR", std::vector<int32_t>{50, 5}, 2, flag);
  EXPECT_EQ(flag, rf::REDUCE_IGNORED);
  // A record beyond the second extent grows the table (7305) and keeps
  // the records already put.
  EXPECT_EQ(put("PAIR", {3, 2, 9}), rf::OUTSIDE_TABLE);
  EXPECT_EQ(entry("PAIR").NWALL2, 9);
  finish();
  reopen();
  int32_t iref = 0, nrec = 0, nref = 0;
  CSEL73(iref, flag);
  std::array<int32_t, 3> highest{};
  GNRC73("PAIR", nrec, highest, nref, flag);
  EXPECT_EQ(nrec, 81);
  EXPECT_EQ(highest[0], 80);
  EXPECT_EQ(highest[1], 9);
  // Writing to the file opened for reading only.
  int32_t zero = 0, one = 1;
  SRES73(zero, "DEFAULT", one, "VETRAK", 0, flag);
  EXPECT_EQ(put("PAIR", {3, 3, 2}), rf::ERR_READ_ONLY);
  EXPECT_EQ(dhs.safe.IERR, 0);
  CLOS73(0, flag);
}

// A record refused for want of space leaves its new table slot empty: the
// same record asked for again is refused the same way, not as a damaged table.
TEST_F(Database, ARefusedRecordLeavesItsTableSlotEmpty) {
  create();
  ASSERT_EQ(put("GNODE", {5, 1, 1, 2, 3}), 0);
  finish();
  reopen();
  int32_t zero = 0, one = 1, flag = 0;
  SRES73(zero, "DEFAULT", one, "VETRAK", 0, flag);
  for (int attempt = 0; attempt < 2; ++attempt) {
    SCOPED_TRACE(attempt);
    EXPECT_EQ(put("GCOORD", {5, 3, 1, 1, 1}), rf::ERR_READ_ONLY) << messages();
    EXPECT_EQ(dhs.safe.IERR, 0);
  }
  EXPECT_EQ(put("GCOORD", {5, 2, 1, 1, 1}), rf::ERR_READ_ONLY);
  EXPECT_EQ(put("GCOORD", {5, 3, 1, 1, 1}), rf::ERR_READ_ONLY);
  CLOS73(0, flag);
}

TEST_F(Database, ADamagedControlAreaIsRefusedWithoutEnd) {
  create();
  ASSERT_EQ(put("GCOORD", {5, 1, 1, 2, 3}), 0);
  finish();
  // An "IEXT" block that points back to word 1 makes a loop.
  {
    std::string status = "OLD";
    OPEN73(1, "", path("db.QIN"), "", status);
    int32_t iext[8] = {0, 0, 0, 5, 0, 1, 0, 0};
    const std::array<int32_t, 3> kw = pack_keyword("IEXT    ");
    std::copy(kw.begin(), kw.end(), iext);
    // Find the "RESULTS" block and put the loop in its place.
    int32_t ip = 1, head[6] = {};
    for (int guard = 0; guard < 100; ++guard) {
      int32_t at = ip;
      MARS02(1, at, 6, head);
      if (unpack_text(head, 8) == "RESULTS ") break;
      ip += 3 + head[3];
    }
    int32_t at = ip;
    MAWS02(1, at, 8, iext);
    int32_t flag = 0;
    CLOS73(0, flag);
  }
  std::string status = "READ";
  OPEN73(1, "", path("db.QIN"), "", status);
  EXPECT_EQ(status, "ERROR");
  EXPECT_NE(messages().find("returns to a block"), std::string::npos) << messages();
}

// FNV-1a over a file's bytes.
uint64_t file_digest(const std::string& file, size_t& size) {
  const std::string bytes = testing::read_all(file);
  size = bytes.size();
  uint64_t h = 14695981039346656037ULL;
  for (unsigned char c : bytes) h = (h ^ c) * 1099511628211ULL;
  return h;
}

// A database of every kind of group, written as a program writes one, holds
// the bytes it held before the write path was made quicker: tables under
// construction grown over several sectors and completed, tables of two and
// three references, chained records, records grown in place and moved.
// Records put and walked straight through the buffer pool (the same group
// record after record) against the general steps, which a print switch of 4
// takes for every record: the same file bytes, flags and words, with groups
// taking turns, a gap in the references, a record put twice, a record
// longer than a chunk, records across sectors, cut records continued by
// reference, a pool small enough to evict, and a reopen in mid-walk.
TEST_F(Database, RecordsTakenStraightFromThePoolAreThoseOfTheGeneralSteps) {
  auto restart = [&] {
    dhs.safe.IERR = 0;
    if (dhs.fil.HTAB > 0) MACL02(0);
    dhs = DataHandling{};
    results_layer = ResultsLayer{};
    toolkit_registry = ToolkitRegistry{};
    dhs.safe.IW = message_unit;
    dhs.fil.LENGT = 20000;  // some fifteen buffers for the file and the tables in memory
    start_database();
  };
  auto write = [&](bool general) {
    restart();
    create();
    if (general) results_layer.dir.IPRSW = 4;
    std::vector<int32_t> flags;
    auto node = [&](int32_t n) {
      const float x = static_cast<float>(n);
      flags.push_back(put("GCOORD", {5, x, 0.5f * x, -x, 1.0f / x}));
      std::vector<float> rec(9, x);
      rec[0] = 9;
      flags.push_back(put("GNODE", rec));  // filed under word 3
    };
    for (int32_t n = 1; n <= 1500; ++n) node(n);
    for (int32_t n = 1600; n <= 2400; ++n) node(n);
    flags.push_back(put("GCOORD", {5, 7, 0, 0, 0}));
    std::vector<float> longer(1100, 3.0f);
    longer[0] = 1100;
    longer[1] = 2401;
    flags.push_back(put("GCOORD", longer));
    for (int32_t n = 2402; n <= 2600; ++n) flags.push_back(put("GCOORD", {5, float(n), 1, 2, 3}));
    finish();
    return flags;
  };
  auto read = [&](bool general) {
    std::vector<Record> out;
    int32_t iref = 0, flag = 0;
    reopen();
    CSEL73(iref, flag);
    EXPECT_EQ(flag, 0) << messages();
    if (general) results_layer.dir.IPRSW = 4;
    auto next = [&](const std::string& name, int32_t lenrec) {
      std::string n = name;
      std::vector<float> rec(static_cast<size_t>(lenrec));
      int32_t nwr = 0;
      GREC73(n, nwr, rec, lenrec, flag);
      out.push_back({name, std::vector<float>(rec.begin(), rec.begin() + std::max(nwr, 0)), flag});
      return flag;
    };
    for (int32_t k = 0; k < 1000; ++k) {
      next("GCOORD", 8);
      next("GNODE", k % 7 == 0 ? 3 : 16);
    }
    // A cut record continued by reference moves the walk to it.
    std::vector<float> rest(16);
    int32_t nwr = 0, lenrec = 16;
    std::string gnode = "GNODE";
    GREM73(gnode, nwr, std::vector<int32_t>{1700}, 1, 4, rest, lenrec, flag);
    out.push_back({"GREM73", std::vector<float>(rest.begin(), rest.begin() + nwr), flag});
    for (int32_t k = 0; k < 50; ++k) next("GNODE", 16);
    CLOS73(0, flag);
    reopen();
    CSEL73(iref, flag);
    if (general) results_layer.dir.IPRSW = 4;
    RWND73("GCOORD", 0, flag);
    while (next("GCOORD", 8) != rf::END_OF_GROUP && out.size() < 10000) {
    }
    CLOS73(0, flag);
    return out;
  };
  const std::vector<int32_t> put_in_place = write(false);
  const std::string bytes_in_place = testing::read_all(path("db.QIN"));
  const std::vector<Record> got_in_place = read(false);
  const std::vector<int32_t> put_generally = write(true);
  EXPECT_EQ(put_in_place, put_generally);
  EXPECT_TRUE(testing::read_all(path("db.QIN")) == bytes_in_place);
  const std::vector<Record> got_generally = read(true);
  ASSERT_EQ(got_in_place.size(), got_generally.size());
  for (size_t k = 0; k < got_in_place.size(); ++k) {
    SCOPED_TRACE("record " + std::to_string(k) + " of " + got_in_place[k].name);
    EXPECT_EQ(got_in_place[k].flag, got_generally[k].flag);
    EXPECT_EQ(got_in_place[k].words, got_generally[k].words);
  }
  EXPECT_EQ(got_in_place.back().flag, rf::END_OF_GROUP);
}

TEST_F(Database, AWrittenDatabaseKeepsItsBytes) {
  std::string status = "NEW";
  // The name as given is stored in the file: a name without a folder.
  OPEN73(1, "", "bytes.QIN", "", status);
  ASSERT_NE(status, "ERROR") << messages();
  // Nodes out of order: the table grows by doubling and by the reference.
  for (int32_t n = 1; n <= 3000; ++n) {
    const float node = static_cast<float>((n * 7919) % 3001);
    ASSERT_EQ(put("GCOORD", {5, node, 0.25f * node, -1.5f * node, 1.0f / node}), 0);
  }
  for (int32_t n = 1; n <= 400; ++n) {
    std::vector<float> rec(12, static_cast<float>(n));
    rec[0] = 12;
    rec[2] = static_cast<float>(n);  // GNODE is filed under word 3
    ASSERT_EQ(put("GNODE", rec), 0);
  }
  int32_t flag = 0;
  const std::vector<int32_t> ref{7};
  std::vector<float> tail(30, 0.75f);
  int32_t nrec = 30;
  PREM73("GNODE", 42, ref, 1, 13, tail, nrec, flag);
  ASSERT_EQ(flag, 0) << messages();
  PTAB73("PAIR", std::vector<int32_t>{40, 7}, 2, flag);
  ASSERT_EQ(flag, 0);
  for (int32_t i = 1; i <= 50; ++i)
    for (int32_t j = 1; j <= 7; j += 2) ASSERT_GE(put("PAIR", {3, float(i), float(j)}), 0);
  PTAB73("TRIPLE", std::vector<int32_t>{6, 5, 4}, 3, flag);
  for (int32_t i = 1; i <= 6; ++i)
    for (int32_t k = 1; k <= 4; ++k)
      ASSERT_EQ(put("TRIPLE", {5, float(i), float(k), float(k), float(i * k)}), 0);
  for (int32_t n = 1; n <= 300; ++n)
    ASSERT_EQ(put("BNLOAD", {7, float(1 + n % 11), 0, 0, 0, float(1 + n % 3), float(n)}), 0);
  finish(7301);
  size_t size = 0;
  const uint64_t digest = file_digest(path("bytes.QIN"), size);
  // Size and digest of the file as written on a machine of native little-endian words.
  EXPECT_EQ(size, 172032u);
  EXPECT_EQ(digest, 6974761791526792480ULL);
}

}  // namespace
}  // namespace tavik::support

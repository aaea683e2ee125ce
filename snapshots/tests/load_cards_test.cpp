// The load cards of one snapshot written from the picked records.

#include <gtest/gtest.h>

#include "runtime/units.hpp"
#include "snapshots/snapshot_qif.hpp"
#include "snapshots/snapshot_run_data.hpp"
#include "snapshots/tests/snapshot_runs.hpp"
#include "support/results/results_state.hpp"

namespace tavik::snapshots {
namespace {

using namespace testing;

TEST(LoadCards, OnlyPrescribedAuxiliaryForcesPassTheMorisonModel) {
  tavik::testing::TempWorkdir wd("snap_aux_only");
  snapshot_run_data = SnapshotRunData{};
  SnapshotRunData& d = snapshot_run_data;
  d.SC_LEN = 2.0f;
  d.SC_MAS = 8.0f;
  d.inp.MOR_TOPSEL = 1;
  d.aux_only_via_morison = true;
  // The Morison geometry's counts with no tables behind them: no element
  // or node card may read them.
  d.morison.n_mor_elem = 3;
  d.morison.n_mor_node = 2;
  d.morison.mor_elem_kind = 1;
  d.aux_force_on = true;
  d.aux_points.count = 1;
  d.aux_points.nodes.allocate(1);
  d.aux_points.nodes(1) = 42;
  d.aux_force.picked.values = {1, 2, 3, 4, 5, 6};

  support::results_layer = support::ResultsLayer{};
  rt::OpenSpec spec;
  spec.file = "cards.QIF";
  spec.status = rt::FileStatus::Replace;
  ASSERT_TRUE(rt::open_unit(qif_unit, spec).ok());
  int32_t status = 0;
  write_snapshot_cards(1, status);
  EXPECT_EQ(status, 0);
  ASSERT_TRUE(rt::close_unit(qif_unit).ok());

  const std::vector<Card> cards = read_cards("cards.QIF");
  ASSERT_EQ(cards.size(), 1u);
  EXPECT_EQ(cards[0].name, "BNLOAD");
  // Forces times SC_MAS SC_LEN, moments times SC_MAS SC_LEN^2.
  EXPECT_EQ(cards[0].values, (std::vector<float>{1, 1, 0, 0, 42, 6, 16, 32, 48, 128, 160, 192}));
}

}  // namespace
}  // namespace tavik::snapshots

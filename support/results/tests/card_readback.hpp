#pragma once
// The cards of a card-image interface file read back through the results
// layer (SRES73 and GREC73), for the tests of the programs that write them.

#include <cstdint>
#include <string>
#include <vector>

#include "runtime/text.hpp"
#include "runtime/units.hpp"
#include "support/results/record_readers.hpp"
#include "support/results/result_files.hpp"
#include "support/results/results_state.hpp"

namespace tavik::support::card_readback {

// One card as read back: its name and values (the count word left out).
struct Card {
  std::string name;
  std::vector<float> values;
};

// Every card of the file up to and with "IEND"; a fresh results layer before
// and after.
inline std::vector<Card> read_cards(const std::string& file) {
  constexpr int32_t unit = 77;
  results_layer = ResultsLayer{};
  rt::OpenSpec spec;
  spec.file = file;
  spec.status = rt::FileStatus::Old;
  spec.action = rt::Action::Read;
  std::vector<Card> cards;
  if (!rt::open_unit(unit, spec).ok()) return cards;
  int32_t in = unit, zero = 0, flag = 0;
  SRES73(in, "FORMATTED", zero, "DEFAULT", 0, flag);
  for (;;) {
    std::vector<float> rec(4096);
    std::string name;
    int32_t nwr = 0, lenrec = static_cast<int32_t>(rec.size());
    flag = 0;
    GREC73(name, nwr, rec, lenrec, flag);
    // Positive flags tell what kind of group the card belongs to.
    if (flag < 0 || nwr <= 0 || rt::trim_right(name) == "ENDFILE") break;
    Card c{std::string(rt::trim_right(name)), {}};
    for (int32_t k = 1; k < nwr; ++k) c.values.push_back(rec[static_cast<size_t>(k)]);
    cards.push_back(c);
    if (c.name == "IEND") break;
  }
  int32_t close = -unit;
  SRES73(close, "FORMATTED", zero, "DEFAULT", 0, flag);
  (void)rt::close_unit(unit);
  results_layer = ResultsLayer{};
  return cards;
}

inline std::vector<Card> cards_named(const std::vector<Card>& cards, const std::string& name) {
  std::vector<Card> found;
  for (const Card& c : cards)
    if (c.name == name) found.push_back(c);
  return found;
}

}  // namespace tavik::support::card_readback

#pragma once
// The forward search of a time series for the record nearest a snapshot
// time, shared by the snapshot and load-transfer programs: one forward pass,
// the nearer of the two records around the time, the earlier on a tie.

#include <cstdint>
#include <functional>

namespace tavik::support {

// The most records one search reads.
inline constexpr int64_t max_search_steps = 10'000'000;
// Two times closer than this are the same record time [s].
inline constexpr float same_record_time = 1.0e-6f;

struct NearestRecordSteps {
  std::function<void()> keep_current;  // picked := current record
  std::function<void()>
      current_to_picked;  // picked takes the current record, which the next step overwrites whole
  std::function<bool()> read_step;  // the next record into current; false when it cannot be read
  std::function<float()> current_time;  // time of the current record
};

// From the record in hand at time X to snapshot time Y with half the record
// spacing as tolerance: the picked record is the nearer of the records at
// the last two times read; a snapshot within same_time of the record in hand
// takes it unread. False when a step could not be read.
bool pick_nearest_record(const NearestRecordSteps& s, float X, float Y, float tolerance,
                         float same_time = same_record_time);

}  // namespace tavik::support

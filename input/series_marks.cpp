#include "input/series_marks.hpp"

#include <algorithm>
#include <charconv>
#include <filesystem>

#include "input/input_files.hpp"
#include "runtime/text.hpp"
#include "runtime/units.hpp"
#include "support/run/run_outputs.hpp"

namespace tavik::input {

namespace {

template <class T>
bool number(std::string_view& text, T& value) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end == text.data()) return false;
  text.remove_prefix(static_cast<size_t>(end - text.data()));
  return true;
}

}  // namespace

std::string series_marks_name(std::string_view restart_name) {
  return std::string(rt::trim_right(restart_name)) + ".series";
}

void register_series(int32_t unit, const std::string& name) {
  SeriesMarksState& s = series_marks;
  std::erase_if(s.open, [&](const auto& e) { return e.first == unit; });
  s.open.emplace_back(unit, name);
  s.opened_names.insert(name);
}

std::string format_series_marks(const std::vector<SeriesMarkBlock>& blocks) {
  std::string text;
  for (const SeriesMarkBlock& b : blocks) {
    text += "step " + std::to_string(b.step) + " series " + std::to_string(b.marks.size());
    if (b.values) text += " values " + std::to_string(b.values->size());
    text += "\n";
    for (const SeriesMark& m : b.marks) text += std::to_string(m.bytes) + " " + m.name + "\n";
    if (b.values)
      for (const RunValue& v : *b.values) text += format_run_value(v) + "\n";
  }
  return text;
}

std::vector<SeriesMarkBlock> parse_series_marks(std::string_view text) {
  std::vector<SeriesMarkBlock> blocks;
  size_t left = 0;         // marks still to read in the current block
  size_t values_left = 0;  // then its values
  while (!text.empty()) {
    const size_t eol = text.find('\n');
    std::string_view line = text.substr(0, eol);
    text.remove_prefix(eol == std::string_view::npos ? text.size() : eol + 1);
    if (left == 0 && values_left > 0) {
      std::optional<RunValue> v = parse_run_value(line);
      if (!v) return {};
      blocks.back().values->push_back(std::move(*v));
      --values_left;
      continue;
    }
    if (left == 0) {
      SeriesMarkBlock b;
      size_t count = 0;
      if (!line.starts_with("step ")) return {};
      line.remove_prefix(5);
      if (!number(line, b.step)) return {};
      while (!line.empty() && line.front() == ' ') line.remove_prefix(1);
      if (!line.starts_with("series ")) return {};
      line.remove_prefix(7);
      if (!number(line, count)) return {};
      while (!line.empty() && line.front() == ' ') line.remove_prefix(1);
      if (line.starts_with("values ")) {
        line.remove_prefix(7);
        if (!number(line, values_left)) return {};
        b.values.emplace();
      }
      blocks.push_back(std::move(b));
      left = count;
      continue;
    }
    SeriesMark m;
    if (!number(line, m.bytes) || line.size() < 2 || line.front() != ' ') return {};
    m.name = std::string(line.substr(1));
    blocks.back().marks.push_back(std::move(m));
    --left;
  }
  if (left != 0 || values_left != 0) return {};
  return blocks;
}

std::optional<std::vector<SeriesMarkBlock>> read_series_marks(std::string_view restart_name) {
  const std::string file = series_marks_name(restart_name);
  if (rt::file_kind(file) != "a regular file") return std::nullopt;
  const int32_t unit = get_free_unit();
  if (!open_existing_for_reading(unit, file).ok()) return std::nullopt;
  std::string text, line;
  while (rt::read_text_record(unit, line).ok()) text += line + "\n";
  (void)rt::close_unit(unit);
  return parse_series_marks(text);
}

void load_series_marks(std::string_view restart_name, int32_t step) {
  SeriesMarksState& s = series_marks;
  s.in_force = true;
  s.file = series_marks_name(restart_name);
  s.restart_step = step;
  s.restart.reset();
  s.previous.reset();
  if (auto blocks = read_series_marks(restart_name))
    for (SeriesMarkBlock& b : *blocks)
      if (b.step == step) s.restart = std::move(b);
  s.previous = s.restart;
}

void forget_series_marks(std::string_view restart_name) {
  const std::string name = series_marks_name(restart_name);
  std::error_code ec;
  if (std::filesystem::is_regular_file(name, ec)) std::filesystem::remove(name, ec);
  series_marks.previous.reset();
}

rt::IoStatus save_series_marks(std::string_view restart_name, int32_t step,
                               std::string_view restart_fingerprint) {
  SeriesMarksState& s = series_marks;
  SeriesMarkBlock now;
  now.step = step;
  now.values = s.run_values;
  add_value(*now.values, restart_file_value, std::string(restart_fingerprint));
  for (const auto& [unit, name] : s.open) {
    if (!rt::is_open(unit) || rt::inquire_file(name).unit != unit) continue;
    if (const rt::IoStatus st = rt::flush_unit(unit); !st.ok()) return st;
    SeriesMark m;
    m.name = name;
    m.bytes = rt::unit_position(unit);
    if (m.bytes < 0) continue;
    now.marks.push_back(std::move(m));
  }
  std::vector<SeriesMarkBlock> blocks{now};
  if (s.previous && s.previous->step != step) blocks.push_back(*s.previous);
  const std::string file = series_marks_name(restart_name);
  const int32_t unit = get_free_unit();
  if (rt::IoStatus st = support::open_output(unit, file); !st.ok()) return st;
  const std::string text = format_series_marks(blocks);
  rt::IoStatus st;
  size_t at = 0;
  while (st.ok() && at < text.size()) {
    const size_t eol = text.find('\n', at);
    st = rt::write_text_record(unit, std::string_view(text).substr(at, eol - at));
    at = eol + 1;
  }
  if (!st.ok()) {
    support::drop_output(unit);
    return st;
  }
  if (st = rt::commit_output_in_background(unit); !st.ok()) return st;
  s.previous = std::move(now);
  return rt::IoStatus::success();
}

}  // namespace tavik::input

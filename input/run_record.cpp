#include "input/run_record.hpp"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "input/input_files.hpp"
#include "runtime/text.hpp"
#include "runtime/units.hpp"

namespace tavik::input {

namespace {

std::vector<std::string_view> items_of(std::string_view text) {
  std::vector<std::string_view> out;
  size_t at = 0;
  while (at < text.size()) {
    while (at < text.size() && text[at] == ' ') ++at;
    if (at == text.size()) break;
    const size_t end = std::min(text.find(' ', at), text.size());
    out.push_back(text.substr(at, end - at));
    at = end;
  }
  return out;
}

template <class T>
void add_items(RunValues& values, std::string name, std::span<const T> items) {
  std::string text;
  for (const T& v : items) {
    if (!text.empty()) text += ' ';
    text += value_text(v);
  }
  add_value(values, std::move(name), std::move(text));
  values.back().array = true;
}

}  // namespace

std::string value_text(float v) {
  char buffer[32];
  const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, v);
  return ec == std::errc() ? std::string(buffer, end) : std::string("?");
}
std::string value_text(int32_t v) {
  return std::to_string(v);
}
std::string value_text(bool v) {
  return v ? "T" : "F";
}

void add_value(RunValues& values, std::string name, std::string value) {
  values.push_back({std::move(name), std::move(value)});
}
void add_values(RunValues& values, std::string name, std::span<const float> items) {
  add_items(values, std::move(name), items);
}
void add_values(RunValues& values, std::string name, std::span<const int32_t> items) {
  add_items(values, std::move(name), items);
}

const RunValue* find_value(const RunValues& values, std::string_view name) {
  for (const RunValue& v : values)
    if (v.name == name) return &v;
  return nullptr;
}

std::string format_run_value(const RunValue& v) {
  return v.name + " " + v.value;
}

std::optional<RunValue> parse_run_value(std::string_view line) {
  const size_t blank = line.find(' ');
  const std::string_view name = line.substr(0, blank);
  if (name.empty()) return std::nullopt;
  RunValue v;
  v.name = std::string(name);
  if (blank != std::string_view::npos) v.value = std::string(line.substr(blank + 1));
  return v;
}

std::optional<ValueDifference> first_difference(const RunValues& recorded, const RunValues& now) {
  for (const RunValue& v : now) {
    const RunValue* r = find_value(recorded, v.name);
    if (!r || r->value == v.value) continue;
    const auto a = items_of(r->value), b = items_of(v.value);
    if (!v.array) return ValueDifference{v.name, r->value, v.value};
    for (size_t i = 0; i < std::max(a.size(), b.size()); ++i) {
      const std::string_view x = i < a.size() ? a[i] : "(none)", y = i < b.size() ? b[i] : "(none)";
      if (x != y)
        return ValueDifference{v.name + "(" + std::to_string(i + 1) + ")", std::string(x),
                               std::string(y)};
    }
  }
  return std::nullopt;
}

void ContentFingerprint::add(std::span<const std::byte> bytes) {
  for (const std::byte b : bytes) hash_ = (hash_ ^ static_cast<uint64_t>(b)) * 1099511628211ull;
  bytes_ += bytes.size();
}

void ContentFingerprint::add_record(std::span<const std::byte> bytes) {
  std::byte length[8];
  uint64_t n = bytes.size();
  for (std::byte& b : length) b = static_cast<std::byte>(n & 0xffu), n >>= 8;
  add(length);
  add(bytes);
}

std::string ContentFingerprint::text() const {
  char hex[17];
  std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(hash_));
  return std::to_string(bytes_) + " " + hex;
}

std::optional<std::string> file_fingerprint(std::string_view name) {
  const std::string file(rt::trim_right(name));
  if (rt::file_kind(file) != "a regular file") return std::nullopt;
  std::error_code ec;
  const uintmax_t size = std::filesystem::file_size(file, ec);
  if (ec) return std::nullopt;
  const int32_t unit = get_free_unit();
  rt::OpenSpec spec;
  spec.file = file;
  spec.status = rt::FileStatus::Old;
  spec.form = rt::Form::Unformatted;
  spec.access = rt::Access::Stream;
  spec.action = rt::Action::Read;
  if (!rt::open_unit(unit, spec).ok()) return std::nullopt;
  ContentFingerprint f;
  std::vector<std::byte> chunk;
  bool ok = true;
  for (uintmax_t at = 0; ok && at < size;) {
    chunk.resize(static_cast<size_t>(std::min<uintmax_t>(size - at, 1u << 20)));
    ok = rt::read_stream_bytes(unit, chunk, static_cast<int64_t>(at + 1)).ok();
    if (ok) f.add(chunk);
    at += chunk.size();
  }
  (void)rt::close_unit(unit);
  if (!ok) return std::nullopt;
  return f.text();
}

}  // namespace tavik::input

#include "solve/output/continuation_state.hpp"

#include <array>
#include <cstring>
#include <tuple>
#include <type_traits>

#include "runtime/farray.hpp"
#include "solve/forces/forces.hpp"
#include "solve/greenwater/greenwater_state.hpp"
#include "solve/pressures/pressures.hpp"
#include "solve/slamming/slamming_step.hpp"
#include "solve/state/array_sizing.hpp"
#include "solve/steering/steering_state.hpp"

namespace tavik::solve {

namespace {

// A fixed-size value (a scalar, a std::array, a struct of such) as its bytes.
template <class T>
requires std::is_trivially_copyable_v<T> ContinuationItem value(std::string name, T& v) {
  return {std::move(name),
          [&v] {
            std::vector<std::byte> b(sizeof(T));
            std::memcpy(b.data(), &v, sizeof(T));
            return b;
          },
          [&v](std::span<const std::byte> b) {
            if (b.size() != sizeof(T)) return false;
            std::memcpy(&v, b.data(), sizeof(T));
            return true;
          }};
}

// An array with its bounds: restored into the same bounds, or allocated with
// the saved ones when this run has not formed it yet (it is formed in a step
// the restarted run does not repeat).
template <class T, int R>
ContinuationItem array(std::string name, rt::FArray<T, R>& a) {
  static_assert(std::is_trivially_copyable_v<T>);
  return {std::move(name),
          [&a] {
            std::vector<std::byte> b(sizeof(rt::Bounds) * R + sizeof(T) * a.size());
            std::memcpy(b.data(), a.bounds().data(), sizeof(rt::Bounds) * R);
            if (a.size())
              std::memcpy(b.data() + sizeof(rt::Bounds) * R, a.data(), sizeof(T) * a.size());
            return b;
          },
          [&a](std::span<const std::byte> b) {
            std::array<rt::Bounds, R> bounds;
            if (b.size() < sizeof bounds) return false;
            std::memcpy(bounds.data(), b.data(), sizeof bounds);
            size_t n = 1;
            for (const rt::Bounds& d : bounds) n *= static_cast<size_t>(d.extent());
            if (b.size() != sizeof bounds + sizeof(T) * n) return false;
            if (n == 0) return true;  // nothing was formed: this run's own stays
            if (a.allocated())
              for (int d = 0; d < R; ++d)
                if (a.bounds()[d].lo != bounds[d].lo || a.bounds()[d].hi != bounds[d].hi)
                  return false;
            if (!a.allocated()) std::apply([&](auto... d) { a.allocate(d...); }, bounds);
            std::memcpy(a.data(), b.data() + sizeof bounds, sizeof(T) * n);
            return true;
          }};
}

// A list of doubles formed and taken by the state's own functions.
ContinuationItem doubles(std::string name, std::function<std::vector<double>()> get,
                         std::function<bool(std::vector<double>)> set) {
  return {std::move(name),
          [get] {
            const std::vector<double> v = get();
            std::vector<std::byte> b(sizeof(double) * v.size());
            if (!v.empty()) std::memcpy(b.data(), v.data(), b.size());
            return b;
          },
          [set](std::span<const std::byte> b) {
            if (b.size() % sizeof(double) != 0) return false;
            std::vector<double> v(b.size() / sizeof(double));
            if (!v.empty()) std::memcpy(v.data(), b.data(), b.size());
            return set(std::move(v));
          }};
}

// A list of trivially copyable values, restored to the saved length.
template <class T>
ContinuationItem list(std::string name, std::vector<T>& v) {
  static_assert(std::is_trivially_copyable_v<T>);
  return {std::move(name),
          [&v] {
            std::vector<std::byte> b(sizeof(T) * v.size());
            if (!v.empty()) std::memcpy(b.data(), v.data(), b.size());
            return b;
          },
          [&v](std::span<const std::byte> b) {
            if (b.size() % sizeof(T) != 0) return false;
            v.resize(b.size() / sizeof(T));
            if (!v.empty()) std::memcpy(v.data(), b.data(), b.size());
            return true;
          }};
}

// An item whose state is sized by `size` before it is restored (a group
// that its owner sizes at once at its first use).
ContinuationItem sized_first(ContinuationItem item, std::function<void()> size) {
  item.restore = [restore = std::move(item.restore),
                  size = std::move(size)](std::span<const std::byte> b) {
    size();
    return restore(b);
  };
  return item;
}

}  // namespace

std::vector<ContinuationItem> continuation_items(const input::TavikInp& inp, const RunState& run,
                                                 ContinuedStates states) {
  (void)inp;
  SteeringState& steering = states.steering;
  GREENWATER_DATA& gw = states.greenwater.greenwater_data;
  slamming::SLAMMING_DATA& slam = states.slamming.data;
  std::vector<ContinuationItem> items;
  items.push_back(value(layout_item, states.forces.mooring_lines.count));
  // The pressure step's point states of the last pass: the wet test and the
  // slamming pressures per unit mode acceleration, which the added mass of
  // the restarted run's first step sums.
  {
    PressureVectors& pv = states.pressures.vectors;
    const auto size = [&pv, &run] { size_pressure_vectors(pv, run.dims.nmot, run.dims.npan); };
    items.push_back(sized_first(array("wet test of the pressure points", pv.panel_wet_flag), size));
    items.push_back(
        sized_first(array("wet depth of the pressure points", pv.panel_wet_depth), size));
    items.push_back(
        sized_first(array("slamming pressures of the points", pv.panel_slam_pressure), size));
    items.push_back(sized_first(array("slamming modal pressures", pv.panel_slam_modal), size));
  }
  // The deck water as the last step left it, which the next step starts
  // from (an empty deck in a run without green water).
  {
    DeckStepStart& d = gw.step_start;
    items.push_back(array("green-water deck depths", d.depth));
    items.push_back(array("green-water deck velocities u", d.u));
    items.push_back(array("green-water deck velocities v", d.v));
    items.push_back(array("green-water deck pressures", d.press_old));
    items.push_back(value("green-water sweep sign", d.grn_sweep_sign));
    items.push_back(value("green-water largest depth", d.grn_max_depth));
    items.push_back(value("green-water random sequence", d.random));
    ContinuationItem saved = value("green-water step start", d.saved);
    saved.restore = [&d, &grid = gw.grn_depth,
                     restore = std::move(saved.restore)](std::span<const std::byte> b) {
      return restore(b) && (!d.saved || (grid.allocated() && d.depth.size() == grid.size()));
    };
    items.push_back(std::move(saved));
  }
  // The geometry pressures' previous step: the panel positions, the vector
  // a and the elevations of the dry panels.
  {
    OFFBODY_ARRAYS& o = states.offbody.arrays;
    items.push_back(array("geometry-pressure panel positions", o.panel_pos_prev));
    items.push_back(array("geometry-pressure vectors a", o.wetgeo_vec));
    items.push_back(array("geometry-pressure elevations", o.wetgeo_val));
  }
  // The zig-zag manoeuvre's leg, and the adaptive autopilot's log of the
  // track, its fitted intervals and the commands held at the step's start.
  items.push_back(value("zig-zag leg of the autopilot", steering.rudder_state.zigzag_first_leg));
  // The rudders' commands and the law's filtered states: the adaptive
  // autopilot holds its command between fits, which the restart file's
  // angles do not tell.
  {
    RudderState& r = steering.rudder_state;
    items.push_back(array("rudder commands", r.command));
    items.push_back(array("rudder angles at the law's update", r.angle_old));
    items.push_back(array("rudder rates", r.rate));
    items.push_back(value("autopilot filtered yaw", r.dyaw));
    items.push_back(value("autopilot initial yaw", r.dyaw0));
    items.push_back(value("autopilot filtered sway", r.dsway));
    items.push_back(value("autopilot yaw-rate estimate", r.vyaw));
    items.push_back(value("autopilot yaw integral", r.yaw_integral));
  }
  {
    AdaptiveRudderState& a = steering.adaptive_rudder;
    items.push_back(value("adaptive autopilot log count", a.log.count));
    items.push_back(list("adaptive autopilot log times", a.log.tlog));
    items.push_back(list("adaptive autopilot log drifts", a.log.drift));
    items.push_back(list("adaptive autopilot log headings", a.log.dir));
    items.push_back(value("adaptive autopilot fit count", a.lmot.nfit));
    items.push_back(value("adaptive autopilot fitted rows", a.lmot.nexp));
    items.push_back(value("adaptive autopilot current fit", a.lmot.cur));
    items.push_back(value("adaptive autopilot end drift", a.lmot.drift_end));
    items.push_back(value("adaptive autopilot end drift velocity", a.lmot.drift_end_vel));
    items.push_back(value("adaptive autopilot end heading", a.lmot.yaw_end));
    items.push_back(value("adaptive autopilot end heading velocity", a.lmot.yaw_end_vel));
    items.push_back(list("adaptive autopilot held commands", a.held));
    // The fitted rows: the record is sized for this run's length, so the
    // saved rows are put at its start.
    items.push_back({"adaptive autopilot fit rows",
                     [&a] {
                       const size_t n = std::min(a.lmot.exp.size(),
                                                 static_cast<size_t>(std::max(a.lmot.nexp, 0)));
                       std::vector<std::byte> b(sizeof(FIT_ROW) * n);
                       if (n) std::memcpy(b.data(), a.lmot.exp.data(), b.size());
                       return b;
                     },
                     [&a](std::span<const std::byte> b) {
                       if (b.size() % sizeof(FIT_ROW) != 0) return false;
                       const size_t n = b.size() / sizeof(FIT_ROW);
                       if (n > a.lmot.exp.size()) a.lmot.exp.resize(n);
                       if (n) std::memcpy(a.lmot.exp.data(), b.data(), b.size());
                       return true;
                     }});
  }
  // The labels of the regulation systems' listed variables, which their
  // models give at the run's first evaluation only.
  items.push_back({"regulation variable labels",
                   [&rs = steering.regulation_systems] {
                     std::vector<std::byte> b;
                     for (const std::string& l : rs.listed_labels) {
                       const int32_t n = static_cast<int32_t>(l.size());
                       const auto* nb = reinterpret_cast<const std::byte*>(&n);
                       b.insert(b.end(), nb, nb + sizeof n);
                       for (char c : l) b.push_back(static_cast<std::byte>(c));
                     }
                     return b;
                   },
                   [&rs = steering.regulation_systems](std::span<const std::byte> b) {
                     std::vector<std::string> labels;
                     for (size_t at = 0; at < b.size();) {
                       int32_t n = 0;
                       if (b.size() - at < sizeof n) return false;
                       std::memcpy(&n, b.data() + at, sizeof n);
                       at += sizeof n;
                       if (n < 0 || b.size() - at < static_cast<size_t>(n)) return false;
                       labels.emplace_back(reinterpret_cast<const char*>(b.data() + at),
                                           static_cast<size_t>(n));
                       at += static_cast<size_t>(n);
                     }
                     rs.listed_labels = std::move(labels);
                     return true;
                   }});
  // The slamming sections are prepared at the first slamming step; their
  // histories wait for it.
  items.push_back(doubles(
      "slamming section histories", [&slam] { return slamming::section_histories(slam); },
      [&slam](std::vector<double> h) {
        if (slam.nslamsec >= 0) return slamming::set_section_histories(slam, h);
        slam.restored_histories = std::move(h);
        return true;
      }));
  return items;
}

}  // namespace tavik::solve

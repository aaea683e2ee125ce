#include "solve/waves/check/kinematics_check.hpp"

#include <cmath>

#include "runtime/format.hpp"
#include "runtime/list_directed.hpp"
#include "support/run/run_outputs.hpp"

namespace tavik::waves {
namespace {

const std::string h1 =
    "  time=     elev=       vel-x=     vel-y=      vel-z=      acc-x=      acc-y=      acc-z=     "
    "dphidt=     ";
const std::string h1_file = h1.substr(0, h1.size() - 12) + "dphidt=      ";
const std::string h2 =
    "  time=     elev=       vel-x=     vel-y=      vel-z=      acc-x=      acc-y=      acc-z=     "
    "    "
    "dphidt=           gradEtaX=          gradEtaY=          ";

}  // namespace

KinematicsCheckWriter::KinematicsCheckWriter(int32_t check_unit, int32_t listing_unit,
                                             int32_t motion_unit, float g, float L,
                                             std::string routine)
    : check_unit_(check_unit),
      listing_unit_(listing_unit),
      motion_unit_(motion_unit),
      time_(std::sqrt(L / g)),
      length_(L),
      velocity_(std::sqrt(g * L)),
      acceleration_(g),
      dphidt_(g * L),
      routine_(std::move(routine)) {}

void KinematicsCheckWriter::text(int32_t unit, const std::string& s) {
  const rt::IoStatus st = rt::write_fmt(unit, "(A)", s);
  if (!st.ok()) support::stop_write_failure(listing_unit_, routine_, unit, st);
}

void KinematicsCheckWriter::reference_point(float x, float y, float z) {
  const rt::IoStatus st = rt::write_list(listing_unit_, "xmtn= ", x, "ymtn= ", y, "zmtn= ", z);
  if (!st.ok()) support::stop_write_failure(listing_unit_, routine_, listing_unit_, st);
}

void KinematicsCheckWriter::labels(bool surface) {
  text(listing_unit_, surface ? h2 : h1);
  text(check_unit_, surface ? h2 : h1_file);
}

void KinematicsCheckWriter::row(const KinematicsRecord& r, bool surface) {
  const float t = r.t * time_;
  put(check_unit_, surface, t, r, 1.0f, 1.0f, 1.0f, 1.0f);
  put(listing_unit_, surface, t, r, length_, velocity_, acceleration_, dphidt_);
}

void KinematicsCheckWriter::motion(const KinematicsRecord& r) {
  if (motion_unit_ == 0) return;
  const float zero = 0.0f;
  const rt::IoStatus st = rt::write_fmt(motion_unit_, "(F14.6,7ES14.6)", r.t * time_, zero, zero,
                                        zero, zero, zero, zero, r.eta * length_);
  if (!st.ok()) support::stop_write_failure(listing_unit_, routine_, motion_unit_, st);
}

void KinematicsCheckWriter::put(int32_t unit, bool surface, float t, const KinematicsRecord& r,
                                float l, float v, float a, float d) {
  const rt::IoStatus st =
      surface
          ? rt::write_fmt(unit, "(F14.6,7F12.5,3G18.5)", t, r.eta * l, r.vel[0] * v, r.vel[1] * v,
                          r.vel[2] * v, r.acc[0] * a, r.acc[1] * a, r.acc[2] * a, r.dphidt * d,
                          r.grad[0], r.grad[1])
          : rt::write_fmt(unit, "(F14.6,7F12.5,G18.5)", t, r.eta * l, r.vel[0] * v, r.vel[1] * v,
                          r.vel[2] * v, r.acc[0] * a, r.acc[1] * a, r.acc[2] * a, r.dphidt * d);
  if (!st.ok()) support::stop_write_failure(listing_unit_, routine_, unit, st);
}

}  // namespace tavik::waves

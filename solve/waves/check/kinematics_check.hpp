#pragma once
// The writer of the wave-kinematics check runs: the check file (values
// non-dimensional), the listing (dimensional) and the motion output file's
// lines of zero motions with the elevation, in the layouts every wave
// model's check run shares.

#include <cstdint>
#include <string>

namespace tavik::waves {

// The kinematics of one record, non-dimensional.
struct KinematicsRecord {
  float t = 0, eta = 0, vel[3] = {0, 0, 0}, acc[3] = {0, 0, 0}, dphidt = 0, grad[2] = {0, 0};
};

class KinematicsCheckWriter {
 public:
  // g [m/s^2] and L [m] give the listing's scales; motion_unit 0: no motion lines.
  KinematicsCheckWriter(int32_t check_unit, int32_t listing_unit, int32_t motion_unit, float g,
                        float L, std::string routine);
  void text(int32_t unit, const std::string& s);
  // "xmtn= ... ymtn= ... zmtn= ..." on the listing.
  void reference_point(float x, float y, float z);
  // Label lines of the first pass (below the surface allowed) and of the
  // surface pass, to the listing and the check file.
  void labels(bool surface);
  // One record to the check file and the listing.
  void row(const KinematicsRecord& r, bool surface);
  // Motion record: the time, six zero displacements and the elevation [m].
  void motion(const KinematicsRecord& r);

 private:
  void put(int32_t unit, bool surface, float t, const KinematicsRecord& r, float l, float v,
           float a, float d);
  int32_t check_unit_, listing_unit_, motion_unit_;
  float time_, length_, velocity_, acceleration_, dphidt_;
  std::string routine_;
};

}  // namespace tavik::waves

// swd_probe [KEY=VALUE ...] FILE: constructs a wave field through the factory
// and answers commands read from standard input, one a line, so that files
// of any writer can be checked from outside:
//   t T | eval X Y Z | int KEY | real KEY | logical KEY | chr KEY |
//   strip TMIN TMAX NAME | convergence X Y Z NAME | clear | close
// With hosm=1 the HOSM factory builds the field (impl passed on) and the
// commands are: t T | eval X Y Z (slots 1 to 8) | info |
//   convergence X Y Z NAME | state2init NAME | dump [J | IX IY] | close;
// a stop of the field ends the probe with its lines and status.
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "solve/waves/swd/hosm_swd_1d.hpp"
#include "solve/waves/swd/hosm_swd_2d.hpp"
#include "solve/waves/swd/hosm_swd_allocate.hpp"
#include "solve/waves/swd/spectral_wave_data_allocate.hpp"
#include "support/run/exit_program.hpp"

using namespace tavik::waves::swd;

namespace {

void error_block(const SPECTRAL_WAVE_DATA& f) {
  std::vector<std::string> lines;
  std::stringstream ss(f.error_message());
  for (std::string l; std::getline(ss, l);) lines.push_back(l);
  std::printf("error %d %zu\n", f.error_id(), lines.size());
  for (const std::string& l : lines) std::printf("%s\n", l.c_str());
}

void answer(const SPECTRAL_WAVE_DATA& f, const char* ok_word) {
  if (f.error_raised())
    error_block(f);
  else
    std::printf("%s\n", ok_word);
}

bool parse_int(const std::string& v, int32_t& out) {
  char* end = nullptr;
  const long x = std::strtol(v.c_str(), &end, 10);
  if (end == v.c_str() || *end != '\0') return false;
  out = static_cast<int32_t>(x);
  return true;
}

bool parse_float(const std::string& v, float& out) {
  char* end = nullptr;
  out = std::strtof(v.c_str(), &end);
  return end != v.c_str() && *end == '\0';
}

int run_hosm(const std::string& file, float x0, float y0, float t0, float beta,
             const SwdAllocateOptions& o) {
  try {
    HosmAllocateOptions h;
    h.rho = o.rho;
    h.nsumx = o.nsumx;
    h.nsumy = o.nsumy;
    h.impl = o.impl;
    auto f = hosm_swd_allocate(file, x0, y0, t0, beta, h);
    std::string name = f->class_name();
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    std::printf("class %s\n", name.c_str());
    std::fflush(stdout);
    auto* one = dynamic_cast<HOSM_SWD_1D*>(f.get());
    auto* two = dynamic_cast<HOSM_SWD_2D*>(f.get());
    for (std::string line; std::getline(std::cin, line);) {
      std::istringstream in(line);
      std::string cmd;
      in >> cmd;
      if (cmd.empty()) continue;
      if (cmd == "t") {
        float t = 0;
        in >> t;
        f->update_time(t);
        std::printf("ok\n");
      } else if (cmd == "eval") {
        float x = 0, y = 0, z = 0;
        in >> x >> y >> z;
        std::vector<float> v{f->potential(x, y, z), f->potential_dt(x, y, z)};
        for (float a : f->velocity(x, y, z)) v.push_back(a);
        for (float a : f->acceleration(x, y, z)) v.push_back(a);
        v.push_back(f->elevation(x, y));
        v.push_back(f->elevation_dt(x, y));
        for (float a : f->elevation_gradient(x, y)) v.push_back(a);
        v.push_back(f->pressure(x, y, z));
        std::printf("eval");
        for (float a : v) std::printf(" %.9g", a);
        std::printf("\n");
      } else if (cmd == "info") {
        const HosmInfo i = f->get_info();
        std::printf("info %.9g %.9g %d %d %d %d %.9g %.9g %.9g %d\n", i.tmax, i.dt, i.nx, i.ny,
                    i.nsumx, i.nsumy, i.depth, i.lmin, i.lmax, i.order);
      } else if (cmd == "convergence") {
        float x = 0, y = 0, z = 0;
        std::string target;
        in >> x >> y >> z >> target;
        std::fflush(stdout);
        f->convergence(x, y, z, target);
        std::printf("ok\n");
      } else if (cmd == "state2init") {
        std::string target;
        in >> target;
        f->state2init(target);
        std::printf("ok\n");
      } else if (cmd == "dump") {
        std::vector<int32_t> idx;
        for (int32_t j; in >> j;) idx.push_back(j);
        std::fflush(stdout);
        if (one != nullptr && idx.empty())
          one->dump_state(6);
        else if (one != nullptr && idx.size() == 1)
          one->dump_component(idx[0], 6);
        else if (two != nullptr && idx.size() == 2)
          two->dump_component(idx[0], idx[1], 6);
        else
          std::printf("unknown command %s\n", line.c_str());
      } else if (cmd == "close") {
        f->close();
        std::printf("ok\n");
      } else {
        std::printf("unknown command %s\n", cmd.c_str());
      }
      std::fflush(stdout);
    }
    return 0;
  } catch (const tavik::support::ProgramExit& e) {
    std::fflush(stdout);
    return e.status;
  }
}

}  // namespace

int main(int argc, char** argv) {
  float x0 = 0, y0 = 0, t0 = 0, beta = 0;
  SwdAllocateOptions o;
  std::string file;
  bool hosm = false;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    const auto eq = a.find('=');
    if (eq == std::string::npos) {
      file = a;
      continue;
    }
    const std::string k = a.substr(0, eq), v = a.substr(eq + 1);
    bool ok = true;
    float fv = 0;
    int32_t iv = 0;
    if (k == "x0")
      ok = parse_float(v, x0);
    else if (k == "y0")
      ok = parse_float(v, y0);
    else if (k == "t0")
      ok = parse_float(v, t0);
    else if (k == "beta")
      ok = parse_float(v, beta);
    else if (k == "rho") {
      ok = parse_float(v, fv);
      o.rho = fv;
    } else if (k == "nsumx") {
      ok = parse_int(v, iv);
      o.nsumx = iv;
    } else if (k == "nsumy") {
      ok = parse_int(v, iv);
      o.nsumy = iv;
    } else if (k == "hosm") {
      ok = parse_int(v, iv) && (iv == 0 || iv == 1);
      hosm = iv == 1;
    } else if (k == "impl") {
      ok = parse_int(v, iv);
      o.impl = iv;
    } else if (k == "ipol") {
      ok = parse_int(v, iv);
      o.ipol = iv;
    } else if (k == "norder") {
      ok = parse_int(v, iv);
      o.norder = iv;
    } else if (k == "dc_bias") {
      ok = parse_int(v, iv) && (iv == 0 || iv == 1);
      o.dc_bias = iv == 1;
    } else
      ok = false;
    if (!ok) {
      std::fprintf(stderr, "ERROR: swd_probe: bad argument %s\n", a.c_str());
      return 2;
    }
  }
  if (file.empty()) {
    std::fprintf(stderr, "usage: swd_probe [KEY=VALUE ...] FILE\n");
    return 2;
  }
  if (hosm) return run_hosm(file, x0, y0, t0, beta, o);
  auto f = spectral_wave_data_allocate(file, x0, y0, t0, beta, o);
  if (f->error_raised())
    error_block(*f);
  else
    std::printf("class %s\n", f->get_chr("class").c_str());
  std::fflush(stdout);
  for (std::string line; std::getline(std::cin, line);) {
    std::istringstream in(line);
    std::string cmd;
    in >> cmd;
    const std::string rest = line.size() > cmd.size() + 1 ? line.substr(cmd.size() + 1) : "";
    if (cmd.empty()) continue;
    if (cmd == "t") {
      float t = 0;
      in >> t;
      f->update_time(t);
      answer(*f, "ok");
    } else if (cmd == "eval") {
      float x = 0, y = 0, z = 0;
      in >> x >> y >> z;
      std::vector<float> v;
      v.push_back(f->potential(x, y, z));
      v.push_back(f->stream_function(x, y, z));
      v.push_back(f->potential_dt(x, y, z));
      for (float a : f->velocity(x, y, z)) v.push_back(a);
      for (float a : f->velocity_gradient(x, y, z)) v.push_back(a);
      for (float a : f->local_acceleration(x, y, z)) v.push_back(a);
      for (float a : f->particle_acceleration(x, y, z)) v.push_back(a);
      v.push_back(f->elevation(x, y));
      v.push_back(f->elevation_dt(x, y));
      for (float a : f->elevation_gradient(x, y)) v.push_back(a);
      for (float a : f->elevation_hessian(x, y)) v.push_back(a);
      v.push_back(f->pressure(x, y, z));
      v.push_back(f->depth(x, y));
      for (float a : f->bottom_normal(x, y)) v.push_back(a);
      std::printf("eval");
      for (float a : v) std::printf(" %.9g", a);
      std::printf("\n");
    } else if (cmd == "int") {
      const int32_t v = f->get_int(rest);
      std::printf("value %d %d\n", v, f->error_id());
    } else if (cmd == "real") {
      const float v = f->get_real(rest);
      std::printf("value %.9g %d\n", v, f->error_id());
    } else if (cmd == "logical") {
      const bool v = f->get_logical(rest);
      std::printf("value %s %d\n", v ? "T" : "F", f->error_id());
    } else if (cmd == "chr") {
      const std::string v = f->get_chr(rest);
      std::printf("value \"%s\" %d\n", v.c_str(), f->error_id());
    } else if (cmd == "strip") {
      float a = 0, b = 0;
      std::string name;
      in >> a >> b >> name;
      std::fflush(stdout);
      f->strip(a, b, name);
      answer(*f, "ok");
    } else if (cmd == "convergence") {
      float x = 0, y = 0, z = 0;
      std::string name;
      in >> x >> y >> z >> name;
      std::fflush(stdout);
      f->convergence(x, y, z, name);
      answer(*f, "ok");
    } else if (cmd == "clear") {
      f->error_clear();
      std::printf("ok\n");
    } else if (cmd == "close") {
      f->close();
      std::printf("ok\n");
    } else {
      std::printf("unknown command %s\n", cmd.c_str());
    }
    std::fflush(stdout);
  }
  return 0;
}

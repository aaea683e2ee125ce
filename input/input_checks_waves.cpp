// Wave-model and free-surface checks of the solver input: the wave model
// against the analysis, the free-surface condition, the sea state and FFT
// window, and the wave input files against the model and each other.

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <string_view>

#include "input/input_checks.hpp"
#include "runtime/format.hpp"
#include "runtime/text.hpp"
#include "support/run/text_utils.hpp"

namespace tavik::input {

namespace {

// The last three characters of a name without trailing blanks; a shorter
// name has none.
bool last_three_are(std::string_view name, std::string_view ext, bool upper_case_first) {
  const std::string_view t = rt::trim_right(name);
  // Stops the subtraction below from wrapping on a short name.
  if (t.size() < 3) return false;
  std::string tail(t.substr(t.size() - 3));
  // Raising the case makes "run.swd" match "SWD"; without the flag the comparison is exact and
  // "run.sea" does not match "SEA". No dot is looked for in either case.
  if (upper_case_first) support::TXTFMT(tail, "Upper");
  return tail == ext;
}

[[noreturn]] void wave_option_error(std::string_view first, std::string_view second,
                                    int32_t model) {
  listing_line(first);
  // An empty second line is left out, so callers with a single message line pass "" for it.
  if (!second.empty()) listing_line(second);
  listing_line("       The current wave option is: iwave_model=", model);
  stop_after_error();
}

void check_fft_wave(const TavikInp& inp) {
  // The sign of the model is dropped for this first test, so 10 and -10 meet the same limits; the
  // animation test further down applies to +10 alone.
  const int32_t a = std::abs(inp.IWAVE_MODEL);
  if (a == 10 && (inp.ILIN != 0 || inp.SPEEDX > 0.0f)) {
    listing_line("ERROR: Only linear and zero speed can be used.");
    stop_after_error();
  }
  // All three conditions must hold: an auxiliary force file without FILEWP, or FILEWP without a
  // force file, passes.
  if (inp.IWAVE_MODEL == 10 && any_force_file_given(inp) && given(inp.FILEWP)) {
    listing_line(
        "ERROR: For FFT wave, animation is not supported if node load transfer is desired through "
        "Morison model. ");
    stop_after_error();
  }
}

void check_stream_function(const TavikInp& inp) {
  if (std::abs(inp.IWAVE_MODEL) != 7) return;
  // A negative SEA_DEPTH stands for infinite depth, as the message says, so the remaining tests
  // deal with finite depth only.
  if (solver_input_scalars.SEA_DEPTH < 0.0f) {
    listing_line("ERROR: Stream function not allowed in infinite water depth.");
    listing_line("       Please modify the water depth for example through Extra Parameter.");
    wave_option_error("       Airy wave or Stokes 5 wave is suggested for deep water.", "",
                      inp.IWAVE_MODEL);
  }
  if (inp.NOMEGA > 1) {
    wave_option_error("ERROR: Only a single wave for this wave model (Stream Function) is allowed.",
                      "", inp.IWAVE_MODEL);
  }
  // ILIN 0 is the linear option: refused here, yet the only value that check_fft_wave accepts for
  // model 10.
  if (inp.ILIN == 0) {
    wave_option_error(
        "ERROR: Only nonlinear option is allowed for this wave model (Stream Function).", "",
        inp.IWAVE_MODEL);
  }
}

void check_free_surface_condition(const TavikInp& inp) {
  const int32_t a = std::abs(inp.IWAVE_MODEL);
  // Condition 6 needs kind 7 or 9, while condition 5 refuses only kinds up to 5. Model 8 is
  // therefore stopped with ILIN_SURF 6 but passes with 5.
  const bool six_fails = inp.ILIN_SURF == 6 && a != 7 && a != 9;
  const bool five_fails = inp.ILIN_SURF == 5 && a <= 5;
  if (!six_fails && !five_fails) return;
  // ILIN_SURF holds one value, so the two failures exclude each other and the other branch here
  // means condition 5.
  listing_line(
      six_fails
          ? "ERROR: Only Stream Function and SWD wave are allowed for this free surface condition."
          : "ERROR: Only stream function and swd wave are allowed for this free surface "
            "condition.");
  listing_line("       The current wave model is: iwave_model=", inp.IWAVE_MODEL);
  listing_line("       The current fs condition is: ilin_surf=", inp.ILIN_SURF);
  stop_after_error();
}

void check_drift_force(const TavikInp& inp) {
  if (inp.INFWADD != 1) return;
  // Exactly one component is needed, so a count of 0 or a negative one is refused as well.
  if (inp.NOMEGA != 1) {
    listing_line();
    listing_line("ERROR: only single wave component is allowed");
    listing_line("       for drift force calculation!");
    stop_after_error();
  }
  if (std::abs(inp.IWAVE_MODEL) > 3) {
    listing_line();
    listing_line("ERROR: drift force computation only can be");
    listing_line("       applied with airy wave model!");
    stop_after_error();
  }
}

void check_constant_memory_flow(const TavikInp& inp) {
  // The file name alone triggers the test; without one, every IFSBC value passes.
  if (given(inp.FILE_CSTMF) && inp.IFSBC != 1 && inp.IFSBC != 4) {
    listing_line();
    listing_line("ERROR: Considering the constant memory flow");
    listing_line("       is only relevant when basis flow is");
    listing_line("       double body solution!");
    stop_after_error();
  }
}

void check_sea_state(const TavikInp& inp) {
  // Only negative values stop the run; a zero TZ or HS goes through.
  if (inp.TZ < 0.0f || inp.HS < 0.0f) {
    listing_line("ERROR: Seastate information such as Hs or Tp should be larger than zero.");
    stop_after_error();
  }
  // Both ends are allowed: 0 and 1 pass.
  if (inp.R_TUKEY_WINDOW < 0.0f || inp.R_TUKEY_WINDOW > 1.0f) {
    listing_line();
    listing_line("ERROR: Parameter of r_tukey_window needs to be within [0,1]");
    stop_after_error();
  }
  if (inp.N_ZEROPADDING < 0) {
    listing_line();
    listing_line("ERROR: NUmber od zero padding should not be less than zero");
    stop_after_error();
  }
  // The extension must be in capitals, unlike that of the SWD file in check_swd_file.
  if (given(inp.IROTAVOSEA_FILE) && !last_three_are(inp.IROTAVOSEA_FILE, "SEA", false)) {
    listing_line("ERROR: Rotavo wave component file should have a file extension of SEA.");
    stop_after_error();
  }
}

// The run input's wave components: an amplitude that is no number, or one
// above the length of its own wave in deep water (fourteen times the
// breaking limit H/lambda = 1/7) and above the reference length, is no sea:
// it would only end in a floating-point halt or in series of absurd waves.
void check_wave_components(const TavikInp& inp) {
  // NOMEGA is capped by the length of both arrays, so a large count cannot read past either of
  // them. A negative NOMEGA gives no pass through the loop.
  const int32_t n = std::min<int32_t>(inp.NOMEGA, static_cast<int32_t>(inp.AMPLTD.size()));
  for (int32_t i = 1; i <= n && i <= static_cast<int32_t>(inp.PERIOD.size()); ++i) {
    const float a = inp.AMPLTD(i);
    // With GRAV 9.81 and ALENGTH 100, a period of 10 s gives a wave length of about 156 m, which
    // is the bound; a period of 2 s gives only about 6.2 m, so the bound is 100 m.
    const float bound = largest_wave_amplitude(inp.GRAV, inp.PERIOD(i), inp.ALENGTH);
    // The finite test is needed beside the comparison: an extreme GRAV could make the bound
    // infinite, and an infinite amplitude would then pass. The sign of the amplitude does not
    // matter.
    if (std::isfinite(a) && std::fabs(a) <= bound) continue;
    listing_line("ERROR: The wave component " + std::to_string(i) + " has the amplitude AMPLTD(" +
                 std::to_string(i) + ") = " + std::string(rt::trim(rt::format("(1PE12.4)", a))) +
                 " m,");
    listing_line(
        "       beyond its bound of " + std::string(rt::trim(rt::format("(1PE12.4)", bound))) +
        " m (the larger of its deep-water wave length and ALENGTH): no sea holds such a wave.");
    stop_after_error();
  }
}

void check_wave_files_against_model(const TavikInp& inp) {
  const int32_t a = std::abs(inp.IWAVE_MODEL);
  // Model 8 is listed with its sign, the others by absolute value, so -8 goes on to the file tests
  // below. Models such as 0, 1, 4, 5 and 6 are tested too.
  if (inp.IWAVE_MODEL == 8 || a == 2 || a == 3 || a == 7 || a == 9 || a == 10) return;
  constexpr std::string_view airy_only =
      "ERROR: Only airy wave, iwave_model=2,3,or 10, is allowed ";
  // The extreme-wave file is the only input of kind 6.
  if (given(inp.IWAVE_FILE) && a != 6) {
    wave_option_error(airy_only, "       if user specified wave components.", inp.IWAVE_MODEL);
  }
  // Kind 6 has no exception here: it may read IWAVE_FILE but is stopped when an elevation file is
  // given.
  if (given(inp.IWAVELEV_FILE) || given(inp.IWAVELEVVREM_FILE)) {
    wave_option_error(airy_only, "       if user specified wave elevation.", inp.IWAVE_MODEL);
  }
  if (given(inp.IROTAVOSEA_FILE)) {
    wave_option_error("ERROR: Only airy wave, iwave_model=2,3,10, is allowed ",
                      "       if user specified Rotavo wave component.", inp.IWAVE_MODEL);
  }
}

void check_wave_files_together(const TavikInp& inp) {
  const bool components = given(inp.IWAVE_FILE);
  const bool elevation = given(inp.IWAVELEV_FILE);
  const bool vrem = given(inp.IWAVELEVVREM_FILE);
  const bool rotavo = given(inp.IROTAVOSEA_FILE);
  // Every call ends the run, so only the first conflicting pair is reported even when three files
  // are given.
  auto fail = [](std::string_view l1, std::string_view l2, std::string_view l3 = {}) {
    listing_line(l1);
    listing_line(l2);
    if (!l3.empty()) listing_line(l3);
    stop_after_error();
  };
  // Four sources make six pairs, and each pair has its test in this function, so a run that passes
  // has at most one wave file. A new source needs a test against each of the others.
  if (vrem && elevation) {
    fail("ERROR: User specified wave elevation can either be prescribed by  ",
         "       iwavelev_file (general format) or iwavelevVrem_file (Vrem (old) format).",
         "       They can not be specifield at the same time.");
  }
  constexpr std::string_view components_first =
      "ERROR: User specified wave components can not be used ";
  constexpr std::string_view rotavo_first =
      "ERROR: User specified Rotavo wave components can not be used ";
  if (components && elevation)
    fail(components_first, "       at the same time with user specified wave elevation.");
  if (components && rotavo) {
    fail(components_first,
         "       at the same time with user specified wave components from Rotavo.");
  }
  if (components && vrem)
    fail(components_first, "       at the same time with user specified wave elevation from Vrem.");
  if (rotavo && elevation)
    fail(rotavo_first, "       at the same time with user specified wave elevation.");
  if (rotavo && vrem)
    fail(rotavo_first, "       at the same time with user specified wave elevation from Vrem.");
}

}  // namespace

float largest_wave_amplitude(float GRAV, float T, float ALENGTH) {
  constexpr float two_pi = 6.2831855f;
  // The limit on T keeps its square below 1e30, well inside the float range for an ordinary GRAV.
  // A period or gravity that is not finite gives length 0, which leaves the bound to ALENGTH.
  const float wave_length = std::isfinite(T) && std::fabs(T) < 1.0e15f && std::isfinite(GRAV)
                                ? std::fabs(GRAV) * T * T / two_pi
                                : 0.0f;
  // ALENGTH is screened before the comparison because std::max gives no dependable answer with a
  // NaN. If both terms fall back to 0, only a zero amplitude stays within the bound.
  return std::max(wave_length, std::isfinite(ALENGTH) ? std::fabs(ALENGTH) : 0.0f);
}

void check_wave_input(const TavikInp& inp) {
  // None of these groups changes a member, so their order decides only which error is reported
  // when several apply.
  check_fft_wave(inp);
  check_stream_function(inp);
  check_free_surface_condition(inp);
  check_drift_force(inp);
  check_constant_memory_flow(inp);
  check_sea_state(inp);
  check_wave_components(inp);
  check_wave_files_against_model(inp);
  check_wave_files_together(inp);
}

void check_swd_file(const TavikInp& inp) {
  const int32_t a = std::abs(inp.IWAVE_MODEL);
  // Kinds 8 and 9 of either sign may read an SWD file. The test is needed because
  // check_wave_files_against_model returns early for models such as 2, so "sea.swd" with model 2
  // would otherwise get through.
  if (given(inp.IWAVE_FILE) && last_three_are(inp.IWAVE_FILE, "SWD", true) && a != 8 && a != 9) {
    listing_line("ERROR: SWD file can only be used if iwave_model = 9.");
    stop_after_error();
  }
}

}  // namespace tavik::input

#include "stru/save_file.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <ctime>
#include <string>

#include "runtime/format.hpp"
#include "stru/save_file_words.hpp"
#include "support/datafile/accounts.hpp"
#include "support/datafile/cd_storage.hpp"
#include "support/datafile/dhs_state.hpp"
#include "support/datafile/transfers.hpp"
#include "support/datafile/word_transfers.hpp"

namespace tavik::stru {

using namespace save_file_words;

double clock_seconds(int64_t count, int64_t rate) {
  if (rate <= 0) return 0.0;
  return static_cast<double>(count % (rate * 86400)) / static_cast<double>(rate);
}

double elapsed_clock(double start, double now) {
  // A start kept in single precision may lie a little after the reading
  // that follows it: only a step back of more than a second is midnight.
  const double d = now - start;
  if (d < -1.0) return d + 86400.0;
  return std::max(d, 0.0);
}

namespace {

std::string marks_line(std::span<const int32_t> m, int32_t n) {
  std::string out;
  for (int32_t k = 0; k < n && k < static_cast<int32_t>(m.size()); ++k) {
    if (k % 10 == 0) {
      if (!out.empty()) dhs_print(out);
      out = "     ";
    }
    out += I(m[static_cast<size_t>(k)], 10);
  }
  return out;
}

double CLKSEC() {
  const auto now = std::chrono::system_clock::now();
  const std::time_t t = std::chrono::system_clock::to_time_t(now);
  std::tm local{};
  localtime_r(&t, &local);
  const int64_t us =
      std::chrono::duration_cast<std::chrono::microseconds>(now.time_since_epoch()).count() %
      1000000;
  const int64_t rate = 1000000;
  const int64_t count =
      (static_cast<int64_t>(local.tm_hour) * 3600 + local.tm_min * 60 + local.tm_sec) * rate + us;
  return clock_seconds(count, rate);
}

double CPUSEC(double x) {
  const double cpu = static_cast<double>(std::clock()) / CLOCKS_PER_SEC;
  return std::round(cpu * 100.0) / 100.0 - x;
}

// No channel-time source: the channel time is -X.
double CHNSEC(double x) {
  return -x;
}

}  // namespace

void SaveFileLoader::TIMUSE(float& CLOCK, float& CPU, float& CHANNEL, int32_t MODE) {
  const bool print = MODE > 1;
  const int32_t M = print ? MODE - 2 : MODE;
  if (M == 0 || M == 1) {
    double clock = CLKSEC();
    if (previous_clock_ >= 0.0 && clock < previous_clock_) day_offset_ += 86400.0;
    previous_clock_ = clock;
    clock += day_offset_;
    double cpu = CPUSEC(0.0), channel = CHNSEC(0.0);
    if (M == 1) {
      clock = elapsed_clock(CLOCK, clock);
      cpu -= CPU;
      channel -= CHANNEL;
    }
    CLOCK = static_cast<float>(clock);
    CPU = static_cast<float>(cpu);
    CHANNEL = static_cast<float>(channel);
    const bool with_channel = channel > 2.0;
    if (!print) return;
    if (M == 0) {
      const int64_t s = std::llround(clock);
      const int64_t r = std::llabs(s % 86400);
      dhs_print("");
      dhs_print("     REAL-CLOCK TIME:" + std::string(12, ' ') + I(s / 86400, 2) + " " +
                I(r / 36000, 1) + I((r % 36000) / 3600, 1) + ":" + I((r % 3600) / 600, 1) +
                I((r % 600) / 60, 1) + ":" + I((r % 60) / 10, 1) + I(r % 10, 1));
      if (with_channel) {
        dhs_print("     TOTAL CAU TIME IN SECONDS    :   " + rt::format("(F10.3)", CPU));
        dhs_print("     TOTAL CHANNEL TIME IN SECONDS:   " + rt::format("(F10.3)", CHANNEL));
      } else {
        dhs_print("     TOTAL CPU TIME IN SECONDS:   " + rt::format("(F10.3)", CPU));
      }
      return;
    }
    dhs_print("");
    dhs_print("     TIME USED  (IN SECONDS)");
    if (with_channel) {
      dhs_print(std::string(12, ' ') + " CAU TIME        :" + rt::format("(F10.3)", CPU));
      dhs_print(std::string(12, ' ') + " CHANNEL TIME    :" + rt::format("(F10.3)", CHANNEL));
    } else {
      dhs_print(std::string(12, ' ') + " CPU TIME        :" + rt::format("(F10.3)", CPU));
    }
    dhs_print(std::string(12, ' ') + " REAL-CLOCK TIME :" + rt::format("(F10.3)", CLOCK));
    return;
  }
  if (M == -1) {
    dhs_print("");
    dhs_print("     TIME USED  (IN SECONDS)");
    dhs_print(std::string(12, ' ') + " CAU TIME        :" + rt::format("(F10.3)", CPU));
    dhs_print(std::string(12, ' ') + " CHANNEL TIME    :" + rt::format("(F10.3)", CHANNEL));
    dhs_print(std::string(12, ' ') + " REAL-CLOCK TIME :" + rt::format("(F10.3)", CLOCK));
    return;
  }
  dhs_print(std::string(46, ' ') + "CPU Time:" + rt::format("(F10.2)", CPU) + "   Clock Time:" +
            rt::format("(F10.2)", CLOCK) + "   Channel Time:" + rt::format("(F10.2)", CHANNEL));
}

void SaveFileLoader::ADDF04(int32_t IFLAG, int32_t NPMARK, std::span<const int32_t> MPMARK,
                            int32_t NNMARK, std::span<const int32_t> MNMARK, int32_t IARR,
                            int32_t IFILE, int32_t IAF, int32_t IAFREE, int32_t& IPFREE,
                            int32_t& LDSTOP) {
  if (ierr() < 0) return;
  auto entry_lines = [&] {
    dhs_print("");
    dhs_print("  ENTERING ADDF04 : IFLAG=" + I(IFLAG, 3) + " IARR=" + I(IARR, 3) +
              " IFILE=" + I(IFILE, 3) + " IAF=" + I(IAF, 3) + " IAFREE=" + I(IAFREE, 3) +
              " NPMARK=" + I(NPMARK, 4) + " NNMARK=" + I(NNMARK, 4));
    dhs_print("  -LDSTOP" + I(LDSTOP, 7));
    dhs_print("");
    dhs_print("      MPMARK=");
    const std::string p = marks_line(MPMARK, 2 * std::max(NPMARK, 0));
    if (!p.empty()) dhs_print(p);
    if (NNMARK > 0) {
      dhs_print("");
      dhs_print("      MNMARK=");
      const std::string n = marks_line(MNMARK, 2 * NNMARK);
      if (!n.empty()) dhs_print(n);
    }
  };
  auto abandon = [&](int32_t code) {
    ierr() = 0;
    for (int k = 0; k < 3; ++k) dhs_print("");
    dhs_print(" *** ERROR RETURN FROM ADDF04 ***");
    dhs_print("");
    dhs_print("     ERROR FLAG =" + I(code, 3));
    entry_lines();
    ierr() = code;
  };
  float clock = 0, cpu = 0, channel = 0;
  if (ipsw() >= 1) {
    entry_lines();
    TIMUSE(clock, cpu, channel, 2);
  }
  int32_t loaded = 0, ignored = 0, in_error = 0, status = 0;
  const int32_t ISFILE = std::abs(IFLAG);
  int32_t ISTYP = 1, IMDF = std::abs(IFILE);
  if (IFLAG < 0) {
    ISTYP = LDSTOP < 0 ? -4 : -3;
    if (LDSTOP >= 0) IMDF = std::abs(IFILE) + 4;
  }
  const int32_t NCDA = dhs.safe.NCDA;
  if (IFLAG == 0 || ISFILE > dhs.fil.NSF || NPMARK < 1 || NNMARK < 0 || IAFREE == 0 ||
      std::abs(IAFREE) > NCDA || IARR > NCDA || std::abs(IAFREE) == IARR || IMDF > dhs.fil.NMDF ||
      static_cast<int32_t>(MPMARK.size()) < 2 * NPMARK ||
      static_cast<int32_t>(MNMARK.size()) < 2 * NNMARK)
    return abandon(-2);
  const int32_t directory_array = std::abs(IAFREE);
  if (IAFREE > 0) {
    IPFREE = support::IACD03(directory_array, 0);
    if (ierr() < 0) return abandon(-1);
  }
  int32_t dir_pointer = IPFREE;
  SADM04(ISFILE);
  if (ierr() < 0) return abandon(ierr() == -2 ? -2 : -1);
  TPRW04(ISFILE);
  if (ierr() < 0) return abandon(-1);
  int32_t ICON = 0;
  int32_t MARK[2] = {0, 0};
  LCON04(ICON, MARK);
  if (ierr() < 0) return abandon(-1);
  auto matches = [&](std::span<const int32_t> list, int32_t n) {
    for (int32_t k = 0; k < n; ++k) {
      const int32_t a = list[static_cast<size_t>(2 * k)], b = list[static_cast<size_t>(2 * k + 1)];
      if ((a == 0 || a == MARK[0]) && (b == 0 || b == MARK[1])) return true;
    }
    return false;
  };
  auto mark_text = [&] { return I(MARK[0], 10) + I(MARK[1], 10); };
  // A record that could not be loaded: counted in error, the walk goes on
  // with the next control record (next_icon 2: the one the loader stopped at).
  auto record_error = [&](int32_t next_icon) {
    ierr() = 0;
    dhs_print(" *** WARNING FROM ADDF04 ***");
    dhs_print("     ERROR FLAG =" + I(2, 3));
    dhs_print("     ERROR WHEN PROCESSING RECORD WITH ID. MARK" + mark_text());
    status = 2;
    ++in_error;
    ICON = next_icon;
  };
  while (ierr() >= 0) {
    if (ICON == -1 || ICON > 0) break;
    if (ICON <= -2) {
      dhs_print(" *** WARNING FROM ADDF04 ***");
      dhs_print("     ERROR FLAG =" + I(1, 3));
      dhs_print("     ERROR WHEN PROCESSING RECORD WITH ID. MARK" + mark_text());
      status = std::max(status, 1);
    }
    if (!matches(MPMARK, NPMARK) || matches(MNMARK, NNMARK)) {
      if (ipsw() >= 2) dhs_print("     SAVE RECORD WITH ID. MARK" + mark_text() + " IGNORED");
      ++ignored;
      ICON = 1;
      LCON04(ICON, MARK);
      continue;
    }
    if (ipsw() >= 2) dhs_print("     SAVE RECORD WITH ID. MARK" + mark_text() + " ACCEPTED");
    int32_t next_icon = 0;  // 0: loaded
    bool fatal = false;
    if (MARK[0] != 0) {
      LTYP04(MARK[0], IAF, IMDF, ISTYP);
      if (ierr() == -2)
        next_icon = 2;
      else if (ierr() <= -3 && ierr() >= -7)
        next_icon = 1;
      else if (ierr() < 0)
        fatal = true;
    } else {
      const int32_t n = IWORK(1);
      std::vector<int32_t> items(static_cast<size_t>(n));
      for (int32_t k = 0; k < n; ++k) items[static_cast<size_t>(k)] = IWORK(2 + k);
      int32_t k = 0;
      auto put_directory = [&](int32_t words) {
        support::NCDW01(directory_array, dir_pointer, words, items.data() + k);
        return ierr() >= 0;
      };
      while (n - k >= 5 && next_icon == 0 && !fatal) {
        int32_t* item = items.data() + k;
        const int32_t code = item[0];
        if (code == 111 || code == 13) {
          if (code == 111) {
            int32_t ipa = item[4], nwa = item[5];
            LCMD09(item[3], 1, ipa, nwa, ISTYP);
          } else {
            LMAC04(ISTYP);
          }
          if (ierr() == -3)
            next_icon = 2;
          else if (ierr() == -2)
            next_icon = 1;
          else if (ierr() < 0)
            fatal = true;
          if (next_icon != 0 || fatal) break;
          if (ipsw() >= 3) {
            std::string m;
            for (int32_t j = 0; j < 6 && k + j < n; ++j) m += I(item[j], 7);
            dhs_print("     LOADED FREE DATA TYPE 111" + std::string(14, ' ') + "WITH MASK=" + m);
          }
          k += 6;
          continue;
        }
        if (code <= 10) {
          int32_t a = 0, p = 0;
          LSPM04(a, p, IMDF);
          if (ierr() == -2)
            next_icon = 2;
          else if (ierr() <= -3)
            next_icon = 1;
          if (next_icon != 0) break;
          item[3] = a;
          item[4] = p;
          if (!put_directory(5)) {
            fatal = true;
            break;
          }
          if (ipsw() >= 3) {
            std::string m;
            for (int32_t j = 0; j < 5; ++j) m += I(item[j], 7);
            dhs_print("     LOADED FREE SUPERMATRIX" + std::string(16, ' ') + "WITH MASK=" + m);
          }
          k += 5;
          continue;
        }
        if (n - k < 6) break;
        const int32_t first = load_word();
        if (ierr() < 0) {
          next_icon = ierr() == -3 ? 2 : 1;
          break;
        }
        if (first != code) {
          next_icon = 2;
          break;
        }
        const int32_t kind = code - 10, nw = item[5];
        int32_t target = item[3], pointer = item[4];
        if (kind == 1) {
          if (IARR >= 0) {
            target = IARR;
            pointer = support::IACD03(IARR, nw);
          }
        } else {
          if (ISTYP < 0) {
            dhs_print(" *** ERROR IN CODE ADDF04, SAVE FILE CONTAINS MD DATA");
            dhs_print(" IDATYP=" + I(code, 6) + " IFIL=" + I(IFILE, 6) + " IFLAG=" + I(ISTYP, 6));
            fatal = true;
            break;
          }
          if (IFILE >= 0) {
            target = IMDF;
            pointer = support::IAMD03(target, nw);
          }
        }
        if (ierr() < 0) {
          fatal = true;
          break;
        }
        LOAD04(nw, target, pointer, nullptr, kind == 1 ? 1 : 2);
        if (ierr() < 0) {
          next_icon = ierr() == -3 ? 2 : 1;
          break;
        }
        if (kind == 1 && target == directory_array) return abandon(-2);
        item[3] = target;
        item[4] = pointer;
        if (!put_directory(6)) {
          fatal = true;
          break;
        }
        if (ipsw() >= 3) {
          std::string m;
          for (int32_t j = 0; j < 6; ++j) m += I(item[j], 7);
          dhs_print("     LOADED FREE CD OR MD" + std::string(19, ' ') + "WITH MASK=" + m);
        }
        k += 6;
      }
    }
    if (fatal) return abandon(-1);
    if (next_icon != 0) {
      record_error(next_icon);
      if (in_error > max_records_in_error) return abandon(-6);
      LCON04(ICON, MARK);
      continue;
    }
    if (ipsw() >= 2) dhs_print("     SAVE RECORD WITH ID. MARK" + mark_text() + " LOADED");
    ++loaded;
    ICON = 0;
    LCON04(ICON, MARK);
  }
  if (ierr() < 0) return abandon(-1);
  ierr() = status;
  const int32_t NFREE = dir_pointer - IPFREE;
  LDSTOP = NFREE;
  if (IAFREE > 0 && NFREE > 0) {
    const int32_t saved = ierr();
    ierr() = 0;
    const int32_t at = support::IACD03(directory_array, NFREE);
    if (ierr() < 0 || at != IPFREE) return abandon(-1);
    ierr() = saved;
  }
  {
    const int32_t saved = ierr();
    ierr() = 0;
    TPMB04(ISFILE);
    if (ierr() < 0) return abandon(-1);
    ierr() = saved;
  }
  if (ipsw() >= 1) {
    dhs_print("");
    dhs_print("     FINISHED LOADING OF FILE" + I(ISFILE, 3));
    dhs_print("     NO. OF RECORDS LOADED   :" + I(loaded, 5));
    dhs_print("     NO. OF RECORDS IGNORED  :" + I(ignored, 5));
    dhs_print("     NO. OF RECORDS IN ERROR :" + I(in_error, 5));
    dhs_print("");
    dhs_print("     LEAVING ADDF04 : IPFREE=" + I(IPFREE, 8) + " NFREE=" + I(NFREE, 6));
    TIMUSE(clock, cpu, channel, 3);
  }
}

}  // namespace tavik::stru

#include "support/toolkit/toolkit_start.hpp"

#include <cstdlib>
#include <string>
#include <vector>

#include "support/datafile/dhs_state.hpp"
#include "support/datafile/md_files.hpp"
#include "support/results/toolkit_registry.hpp"
#include "support/run/message.hpp"
#include "support/run/named_values.hpp"
#include "support/toolkit/toolkit_records.hpp"

namespace tavik::support {

namespace {

void report_error_flag(int32_t ierr) {
  MSGPUT("ERROR RETURN FROM QIFTOL, ERROR FLAG = $$$$$$ ");
  MSGFLI(ierr);
  MSGUSE(2);
}

}  // namespace

void QIFTOL(int32_t IUNIT, int32_t IPRINT, int32_t& NSCR, std::span<const int32_t, 2> IUCD,
            int32_t NMD, std::span<const int32_t> IMD, int32_t& IERR) {
  if (INICNT() > 0 && (SCROPT() & 1) == 0) {
    if (IERR != 0) report_error_flag(IERR);
    return;
  }
  INIINC();
  int32_t in = 5, out = IUNIT;
  UNITPR(1, in, out);
  std::string name(7, ' '), title(100, ' '), version(10, ' '), text1(10, ' '), text2(100, ' '),
      date(11, ' ');
  QIFTOOLD(name, title, version, text1, text2, date);
  if (IPRINT != -1) {
    MSGPUT("Qiftool    version $$$$$$$$ $$$$$$$$$$$");
    MSGFLT(version);
    MSGFLT(date);
    MSGUSE(0);
    MSGPUT(" ");
    MSGUSE(0);
  }
  if (NMD > max_md_files) {
    MSGPUT("*****    QIFTOOL ACCESS IS REFUSED      *****");
    MSGPUT("*****   TOO MANY MD-FILES SPECIFIED     *****");
    MSGPUT("*****      NMD= $$$$$$$, MAX= $$$$$     *****");
    MSGFLI(NMD);
    MSGFLI(max_md_files);
    MSGUSE(0);
    IERR = -1;
    report_error_flag(IERR);
    return;
  }
  IERR = 0;
  SAFE& safe = dhs.safe;
  safe.IW = IPRINT;
  if (IPRINT == -1) {
    safe.IW = IUNIT;
    safe.IPSWCD = safe.IPSWMD = safe.IPSWAL = safe.IPSWSA = -1;
  }
  if (NSCR == 10) NSCR = 30;
  setup_scratch_registry(NSCR);
  const int32_t nmd = std::max(NMD, 0);
  auto& mdunit = toolkit_registry.MDUNIT;
  mdunit[0] = nmd;
  std::vector<int32_t> units(static_cast<size_t>(nmd)), sectors(static_cast<size_t>(nmd), 1);
  for (int32_t i = 1; i <= nmd && static_cast<size_t>(i) <= IMD.size(); ++i) {
    mdunit[static_cast<size_t>(i)] = std::max(IMD[i - 1], 0);
    units[static_cast<size_t>(i - 1)] = mdunit[static_cast<size_t>(i)];
  }
  int32_t nsf = 0, nwr = 0;
  const int32_t mcdfu[2] = {IUCD[0], IUCD[1]};
  OPEN00(NSCR, nmd, nsf, nwr, nullptr, sectors.data(), mcdfu, units.data(), nullptr);
  safe.IW = IUNIT;
  for (int32_t i = 1; i <= nmd && static_cast<size_t>(i) <= IMD.size(); ++i)
    mdunit[static_cast<size_t>(i)] = std::abs(IMD[i - 1]);
  if (safe.IERR < 0) {
    MSGPUT("*****    QIFTOOL ACCESS IS REFUSED      *****");
    MSGPUT("*****    CANNOT INITIATE I/O SYSTEM     *****");
    MSGPUT("*****        (  VETRAK/DHS  )           *****");
    MSGUSE(0);
    IERR = safe.IERR;
  }
  if (IERR != 0) report_error_flag(IERR);
}

}  // namespace tavik::support

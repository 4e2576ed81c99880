// Generated operands for the floating-point routines and their comparison
// with the decimal model.

#include "helpers/fp_cases.h"

#include <optional>

#include "helpers/fp_model.h"

namespace kvl::test {

namespace {

constexpr std::uint16_t kFr0 = RuntimeRoutines::kFr0;
constexpr std::uint16_t kFr1 = RuntimeRoutines::kFr1;
constexpr std::uint16_t kFre = 0xDA;
constexpr std::uint16_t kZtemp4 = 0xF7;

}  // namespace

const char* runtimeLabel(FpRoutine routine) {
  switch (routine) {
    case FpRoutine::Fmul: return "FMUL";
    case FpRoutine::Fmulk: return "FMULK";
    case FpRoutine::Fdiv: return "FDIV";
    case FpRoutine::Ifp: return "IFP";
    case FpRoutine::Fpi: return "FPI";
    case FpRoutine::FpiSmall: return "rt_fpi_small";
  }
  return "";
}

const char* romLabel(FpRoutine routine) {
  switch (routine) {
    case FpRoutine::Fmul:
    case FpRoutine::Fmulk: return "ROMFMUL";
    case FpRoutine::Fdiv: return "ROMFDIV";
    case FpRoutine::Ifp: return "ROMIFP";
    case FpRoutine::Fpi:
    case FpRoutine::FpiSmall: return "ROMFPI";
  }
  return "";
}

std::uint8_t FpCaseMaker::bcd(int value) const {
  return static_cast<std::uint8_t>((value / 10) << 4 | (value % 10));
}

std::uint8_t FpCaseMaker::exponent() {
  const int roll = below(100);
  int e;
  if (roll < 55)
    e = 0x3C + below(9);
  else if (roll < 80)
    e = 1 + below(0x7F);
  else if (roll < 90)
    e = below(2) ? 0x0D + below(7) : 0x6C + below(7);  // the ends of the range
  else
    e = 0x3F + below(4);
  return static_cast<std::uint8_t>(e | (below(4) == 0 ? 0x80 : 0));
}

FpBytes FpCaseMaker::mantissa() {
  FpBytes m{};
  const int roll = below(100);
  if (roll < 40) {
    m[1] = bcd(1 + below(99));
    for (int i = 2; i <= 5; ++i) m[i] = digitByte();
  } else if (roll < 58) {  // runs of 9s and 0s
    m[1] = below(2) ? 0x99 : bcd(1 + below(99));
    for (int i = 2; i <= 5; ++i) {
      const int kind = below(3);
      m[i] = kind == 0 ? 0x99 : kind == 1 ? 0x00 : digitByte();
    }
  } else if (roll < 66) {
    for (int i = 1; i <= 5; ++i) m[i] = 0x99;
  } else if (roll < 76) {  // few digits, as most numbers of a program
    m[1] = bcd(1 + below(99));
    m[2] = below(2) ? digitByte() : 0;
  } else if (roll < 84) {  // whole powers of ten
    m[1] = below(2) ? 0x01 : 0x10;
  } else if (roll < 92) {
    m[1] = bcd(1 + below(9));
    for (int i = 2; i <= 5; ++i) m[i] = digitByte();
  } else {
    m[1] = 0x99;
    for (int i = 2; i <= 5; ++i) m[i] = digitByte();
  }
  return m;
}

FpBytes FpCaseMaker::number() {
  if (below(100) < 4) {
    FpBytes zero{};
    if (below(4) == 0) zero[1] = digitByte();  // an exponent of 0 under leftovers
    return zero;
  }
  FpBytes n = mantissa();
  n[0] = exponent();
  return n;
}

// Exponents whose product or quotient lands next to a limit: bit 7 of the
// sum, the smallest and the largest exponent.
void FpCaseMaker::aimExponent(FpCase& c) {
  static const int kTargets[] = {-2, -1, 0, 1, 0x0D, 0x0E, 0x0F, 0x10, 0x11,
                                 0x6F, 0x70, 0x71, 0x72, 0x7E, 0x7F, 0x80, 0x81};
  const int target = kTargets[below(sizeof kTargets / sizeof kTargets[0])];
  if (c.fr1[1] == 0) return;  // (a mantissa of 0 hangs the ROM's FDIV)
  const int e0 = c.fr0[0] & 0x7F;
  const int e1 = c.routine == FpRoutine::Fdiv ? e0 + 64 - target : target - e0 + 63;
  if (e1 < 1 || e1 > 0x7F) return;
  c.fr1[0] = static_cast<std::uint8_t>((c.fr1[0] & 0x80) | e1);
}

// Digits above 9 in FR0's mantissa after its first byte, FR0 the
// multiplier (both last bytes not 0, so that FR1 is the multiplicand). A
// digit above 9 stands in the units of a byte whose tens digit is 8 or
// less: a byte worth more than 99 would carry past the six bytes the
// method adds for it, where the definition says nothing.
void FpCaseMaker::digitsAboveNine(FpCase& c) {
  for (int i = 1; i <= 5; ++i)
    if ((c.fr1[i] >> 4) > 9 || (c.fr1[i] & 15) > 9) c.fr1[i] = 0x11;
  if (c.fr1[1] == 0) c.fr1[1] = 0x12;
  if (c.fr1[5] == 0) c.fr1[5] = 0x01;
  if (c.fr1[0] == 0) c.fr1[0] = 0x40;
  if (c.fr0[0] == 0) c.fr0[0] = 0x40;
  if (c.fr0[1] == 0) c.fr0[1] = 0x34;
  const int count = 1 + below(3);
  for (int k = 0; k < count; ++k) {
    const int byte = 2 + below(4);
    const int high = below(9);
    c.fr0[byte] = static_cast<std::uint8_t>(high << 4 | (10 + below(6)));
  }
  if (c.fr0[5] == 0) c.fr0[5] = 0x0B;
}

// A number for FPI: around the range of whole words, with any digit from
// 0 to 15 now and then.
FpBytes FpCaseMaker::wholeNumber() {
  static const FpBytes kEdges[] = {
      {0x42, 0x06, 0x55, 0x35, 0x40, 0x00},  // 65535.4
      {0x42, 0x06, 0x55, 0x35, 0x50, 0x00},  // 65535.5
      {0x42, 0x06, 0x55, 0x36, 0x00, 0x00},  // 65536
      {0x3F, 0x50, 0x00, 0x00, 0x00, 0x00},  // 0.5
      {0x3F, 0x49, 0x00, 0x00, 0x00, 0x00},  // 0.49
      {0xBF, 0x40, 0x00, 0x00, 0x00, 0x00},  // -0.4
      {0x3D, 0x50, 0x00, 0x00, 0x00, 0x00},  // 0.00005
      {0x42, 0x07, 0x00, 0x00, 0x00, 0x00},  // 70000
  };
  if (below(10) == 0) return kEdges[below(sizeof kEdges / sizeof kEdges[0])];
  FpBytes n = mantissa();
  n[0] = static_cast<std::uint8_t>(0x3D + below(7));
  if (n[0] == 0x42 && below(2)) n[1] = bcd(below(7));
  if (below(10) == 0) n[0] |= 0x80;
  if (below(5) == 0)
    for (int i = 1; i <= 5; ++i) n[i] = static_cast<std::uint8_t>(rng_());
  if (below(30) == 0) n[0] = static_cast<std::uint8_t>(rng_());
  return n;
}

FpCase FpCaseMaker::next(FpRoutine routine) {
  FpCase c;
  c.routine = routine;
  if (routine == FpRoutine::Ifp) {
    const int roll = below(10);
    const std::uint16_t word = roll < 3   ? static_cast<std::uint16_t>(below(300))
                               : roll < 4 ? static_cast<std::uint16_t>((1u << below(16)) - below(2))
                                          : static_cast<std::uint16_t>(rng_());
    c.fr0[0] = static_cast<std::uint8_t>(word);
    c.fr0[1] = static_cast<std::uint8_t>(word >> 8);
    return c;
  }
  if (routine == FpRoutine::Fpi || routine == FpRoutine::FpiSmall) {
    c.fr0 = wholeNumber();
    return c;
  }
  c.fr0 = number();
  c.fr1 = number();
  const int roll = below(100);
  if (roll < 25)
    c.fr1 = last1_;  // the same divisor or multiplicand again
  else if (roll < 30)
    c.fr1 = last0_;
  else if (roll < 35)
    c.fr0 = last1_;
  if (below(8) == 0) aimExponent(c);
  if (below(40) == 0) {  // a first mantissa byte of 0, as only POKE makes one
    FpBytes& poked = below(2) ? c.fr0 : c.fr1;
    poked[0] = poked[0] ? poked[0] : 0x40;
    poked[1] = 0;
    if (poked[2] == 0) poked[2] = 0x25;  // (smaller ones make the ROM's FDIV count for long)
  } else if (routine == FpRoutine::Fmul && below(25) == 0) {
    digitsAboveNine(c);
  }
  if (routine == FpRoutine::Fmulk) {  // the compiler's constants: normal, not 0
    if (c.fr1[0] == 0 || c.fr1[1] == 0 || fpmodel::hasDigitAboveNine(c.fr1)) c.fr1 = last1_;
    if (c.fr1[0] == 0 || c.fr1[1] == 0) c.fr1 = {0x3F, 0x12, 0x50};
  }
  // Only normal numbers of decimal digits come again, as either operand.
  auto normal = [](const FpBytes& n) {
    return n[0] != 0 && n[1] != 0 && !fpmodel::hasDigitAboveNine(n);
  };
  if (normal(c.fr0)) last0_ = c.fr0;
  if (normal(c.fr1)) last1_ = c.fr1;
  return c;
}

std::string describe(const FpMismatch& m) {
  std::string text = std::string(runtimeLabel(m.input.routine)) + " " + hexBytes(m.input.fr0);
  if (m.input.routine != FpRoutine::Ifp && m.input.routine != FpRoutine::Fpi &&
      m.input.routine != FpRoutine::FpiSmall)
    text += " , " + hexBytes(m.input.fr1);
  text += ": got " + hexBytes(m.got) + (m.gotCarry ? " C" : " -") + ", want " + hexBytes(m.want) +
          (m.wantCarry ? " C" : " -");
  if (!m.what.empty()) text += " (" + m.what + ")";
  return text;
}

namespace {

// The model's answer, or none when the case is left to the ROM. FPI
// rounds as `rounding` says.
std::optional<fpmodel::Outcome> modelAnswer(const FpCase& c, fpmodel::Rounding rounding) {
  switch (c.routine) {
    case FpRoutine::Fmul:
    case FpRoutine::Fmulk: return fpmodel::multiply(c.fr0, c.fr1);
    case FpRoutine::Fdiv: return fpmodel::divide(c.fr0, c.fr1);
    case FpRoutine::Ifp:
      return fpmodel::fromWord(static_cast<std::uint16_t>(c.fr0[0] | c.fr0[1] << 8));
    case FpRoutine::Fpi:
    case FpRoutine::FpiSmall: return fpmodel::toWord(c.fr0, rounding);
  }
  return std::nullopt;
}

struct Ran {
  FpBytes fr0{};
  RoutineCall call;
};

Ran runCase(RuntimeRoutines& routines, const FpCase& c, const char* label, std::uint8_t x) {
  routines.setNumber(kFr0, c.fr0);
  routines.setNumber(kFr1, c.fr1);
  Ran ran;
  ran.call = routines.call(label, 0, x, 0);
  ran.fr0 = routines.number(kFr0);
  return ran;
}

// What of FR0 counts: FPI's two result bytes when it succeeds.
bool sameResult(FpRoutine routine, const FpBytes& got, const FpBytes& want, bool carry) {
  if ((routine == FpRoutine::Fpi || routine == FpRoutine::FpiSmall) && !carry)
    return got[0] == want[0] && got[1] == want[1];
  return got == want;
}

}  // namespace

FpComparison compareWithModel(RuntimeRoutines& routines, FpRoutine routine, std::size_t count,
                              std::uint64_t seed, bool rom) {
  FpCaseMaker maker(seed);
  FpComparison result;
  const char* label = rom ? romLabel(routine) : runtimeLabel(routine);
  // The ROM's FPI wraps; the runtime's rounds as the program's dialect does.
  const fpmodel::Rounding rounding = !rom && routines.variant().turbo
                                         ? fpmodel::Rounding::PastWord
                                         : fpmodel::Rounding::Wraps;
  for (std::size_t i = 0; i < count; ++i) {
    const FpCase c = maker.next(routine);
    std::optional<fpmodel::Outcome> want = modelAnswer(c, rounding);
    if (!want) {
      ++result.againstRom;
      if (rom) continue;
      const Ran romRun = runCase(routines, c, romLabel(routine), 0);
      want = fpmodel::Outcome{romRun.fr0, romRun.call.carry};
    }
    const std::uint8_t x = static_cast<std::uint8_t>(0x5A + i);
    const Ran ran = runCase(routines, c, label, x);
    ++result.cases;
    result.instructions += ran.call.instructions;
    if (want->carry) ++result.carrySet;

    FpMismatch m{c, ran.fr0, ran.call.carry, want->fr0, want->carry, {}};
    if (!ran.call.returned)
      m.what = "did not return: " + ran.call.message;
    else if (ran.call.carry != want->carry || !sameResult(routine, ran.fr0, want->fr0, want->carry))
      m.what = "result";
    else if (!rom && ran.call.decimal)
      m.what = "decimal flag left set";
    else if (!rom && (routine == FpRoutine::Fpi || routine == FpRoutine::FpiSmall) && ran.call.x != x)
      m.what = "X not kept";
    else if (!rom && routine == FpRoutine::Ifp &&
             (routines.peek(kFre) != 0 || routines.peek(kZtemp4) != 0 ||
              routines.peek(kZtemp4 + 1) != 0))
      m.what = "FRE or ZTEMP4 not 0";
    if (!m.what.empty()) result.mismatches.push_back(m);
  }
  return result;
}

}  // namespace kvl::test

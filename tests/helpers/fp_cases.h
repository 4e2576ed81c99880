#pragma once
// Generated operands for the floating-point routines and their comparison
// with the decimal model (helpers/fp_model.h): random mantissas and
// exponents, runs of 9s and 0s, whole powers, exponents at the ends of the
// range and products and quotients that leave it, the same divisor or
// multiplicand again and again, mantissas that begin with a 0 byte and
// digits above 9, as POKE can make them.

#include <cstdint>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "helpers/hex_bytes.h"
#include "helpers/runtime_routines.h"

namespace kvl::test {

enum class FpRoutine { Fmul, Fmulk, Fdiv, Ifp, Fpi, FpiSmall };

// The runtime's label of a routine, and the ROM's routine it stands for.
const char* runtimeLabel(FpRoutine routine);
const char* romLabel(FpRoutine routine);

// A case of a suite over the routines shows the runtime's label.
inline void PrintTo(FpRoutine routine, std::ostream* os) { *os << runtimeLabel(routine); }

struct FpCase {
  FpRoutine routine = FpRoutine::Fmul;
  FpBytes fr0{};
  FpBytes fr1{};
};

class FpCaseMaker {
 public:
  explicit FpCaseMaker(std::uint64_t seed) : rng_(seed) {}
  // The next case for the routine; FMUL, FMULK and FDIV share the operands
  // they repeat, so cases of the three in turn reuse each other's tables.
  FpCase next(FpRoutine routine);

 private:
  int below(int n) { return static_cast<int>(rng_() % static_cast<std::uint64_t>(n)); }
  std::uint8_t bcd(int value) const;
  std::uint8_t digitByte() { return bcd(below(100)); }
  std::uint8_t exponent();
  FpBytes number();
  FpBytes mantissa();
  void aimExponent(FpCase& c);
  void digitsAboveNine(FpCase& c);
  FpBytes wholeNumber();

  std::mt19937_64 rng_;
  FpBytes last0_{0x40, 0x02};
  FpBytes last1_{0x40, 0x03};
};

struct FpMismatch {
  FpCase input;
  FpBytes got{};
  bool gotCarry = false;
  FpBytes want{};
  bool wantCarry = false;
  std::string what;  // which check failed
};

struct FpComparison {
  std::size_t cases = 0;
  std::size_t againstRom = 0;  // cases the model leaves to the ROM's routine
  std::size_t carrySet = 0;    // cases whose answer has the carry set
  std::vector<FpMismatch> mismatches;
  std::uint64_t instructions = 0;
};

// Runs `count` cases of the routine through the routines' machine and
// compares each with the model: FR0's six bytes and the carry (for FPI the
// two result bytes, or FR0 unchanged with the carry), the decimal flag
// clear, FPI's X kept, IFP's FRE and ZTEMP4 nought. A case the model does
// not cover (a first mantissa byte of 0) is compared with the ROM's own
// routine run on the same operands. With `rom` the ROM's routine is run in
// place of the runtime's, to see whether the ROM agrees with the model.
// FPI rounds as the routines' dialect does (the ROM's as Atari BASIC's).
FpComparison compareWithModel(RuntimeRoutines& routines, FpRoutine routine, std::size_t count,
                              std::uint64_t seed, bool rom = false);

// A mismatch as text, for failure messages.
std::string describe(const FpMismatch& mismatch);

}  // namespace kvl::test

#pragma once
// Single runtime routines on the simulated Atari: the runtime text
// assembled on its own at $2000 with nothing left out, the generator's
// equates set as a program of the chosen kind would set them, and loaded
// into a machine with the OS ROM, so that a test or a benchmark can call
// FMUL, SQR's routine or any other label as the runtime calls it.

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "sim/atari_sim.h"

namespace kvl::test {

// A floating-point number as its six bytes.
using FpBytes = std::array<std::uint8_t, 6>;

// The kind of program whose equates the runtime is assembled with.
struct RuntimeVariant {
  bool turbo = true;     // Turbo-BASIC XL (kvl_exp is rt_tb_exp); else Atari BASIC
  bool romFp = false;    // --rom-fp: the ROM's FMUL, FDIV, IFP, FPI and transcendentals
  bool smallFpi = false; // kvl_fpi is rt_fpi_small (below -O2)
};

// What a call left.
struct RoutineCall {
  bool returned = false;          // it came back with RTS
  bool carry = false;
  bool decimal = false;           // the decimal flag was still set
  std::uint8_t a = 0, x = 0, y = 0;
  std::uint64_t instructions = 0; // instructions the call ran
  std::string message;            // why it stopped, when it did not return
};

class RuntimeRoutines {
 public:
  // Assembles the runtime and loads it with the ROM; check ready().
  RuntimeRoutines(const std::filesystem::path& rom, RuntimeVariant variant = {});

  bool ready() const { return error_.empty(); }
  const RuntimeVariant& variant() const { return variant_; }
  const std::string& error() const { return error_; }

  // The address of a label of the runtime (or of the ROM's equates); none
  // when there is no such label.
  std::optional<std::uint16_t> address(std::string_view label) const;

  // Calls the routine at the label or address as JSR would, with the
  // registers given, until it returns.
  RoutineCall call(std::string_view label, std::uint8_t a = 0, std::uint8_t x = 0,
                   std::uint8_t y = 0, std::uint64_t limit = 2000000);
  RoutineCall callAt(std::uint16_t address, std::uint8_t a = 0, std::uint8_t x = 0,
                     std::uint8_t y = 0, std::uint64_t limit = 2000000);

  // Six bytes at an address (FR0 is $D4, FR1 $E0) or at a label.
  FpBytes number(std::uint16_t at) const;
  void setNumber(std::uint16_t at, const FpBytes& value);
  FpBytes number(std::string_view label) const;
  void setNumber(std::string_view label, const FpBytes& value);

  std::uint8_t peek(std::uint16_t at) const { return sim_->peek(at); }
  void poke(std::uint16_t at, std::uint8_t value) { sim_->poke(at, value); }

  sim::AtariSim& machine() { return *sim_; }

  static constexpr std::uint16_t kFr0 = 0xD4;
  static constexpr std::uint16_t kFr1 = 0xE0;
  static constexpr std::uint16_t kOrigin = 0x2000;

 private:
  std::unique_ptr<sim::AtariSim> sim_;
  RuntimeVariant variant_;
  std::string error_;
  struct Labels;
  std::shared_ptr<const Labels> labels_;
};

}  // namespace kvl::test

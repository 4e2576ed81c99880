// The hooks a program with XBANK or XANTIC, or with player/missile
// graphics, puts into DOSVEC: the way back to DOS (an error's end, RESET,
// --exit-to-dos) first switches the players off and gives back PORTB, then
// goes on to where DOSVEC pointed before. Called routine by routine on a
// 130XE.

#include <gtest/gtest.h>

#include <cstdint>

#include "codegen/runtime_harness.h"
#include "sim/atari_sim.h"

namespace kvl::test {
namespace {

constexpr uint16_t kDosvec = 0x000A;
constexpr uint16_t kPortb = 0xD301;
constexpr uint16_t kSdmctl = 0x022F;
constexpr uint16_t kDos = 0x1234;  // where DOSVEC points when the program starts

TEST(ExitHooks, GiveBackPortbAndDosvecThroughTheChain) {
  if (sharedRom().empty()) KVL_SKIP_WITHOUT_SHARED(kNoRomMessage);
  RuntimeHarness h("10 XBANK 1:XBANK 0:PMGRAPHICS 1\n", "prog.tbas",
                   {"--xmem", "--modern", "--reserve", "$4000-$7FFF"});
  ASSERT_TRUE(h.ok()) << h.problem();
  sim::AtariSim& sim = h.sim();
  sim.setMemory(sim::AtariSim::Memory::Xe130);
  sim.pokeWord(kDosvec, kDos);
  sim.poke(kPortb, 0xFF);
  bool reachedDos = false;
  sim.cpu.setTrap(kDos, [&reachedDos](sim::Cpu6502&) {
    reachedDos = true;
    return false;
  });

  // The start-up order: the extended-memory hook first, then the players'.
  ASSERT_TRUE(h.call("rt_xm_hook").returned);
  EXPECT_EQ(sim.peekWord(kDosvec), h.address("rt_xm_exit_dos"));
  EXPECT_EQ(sim.peek(h.address("rt_xm_count")), 4);
  ASSERT_TRUE(h.call("rt_pm_hook").returned);
  EXPECT_EQ(sim.peekWord(kDosvec), h.address("rt_pm_exit_dos"));

  // A bank in the window and the players on.
  sim.pokeWord(h.address("rt_to"), 1);
  ASSERT_TRUE(h.call("rt_xbank").returned);
  EXPECT_EQ(sim.peek(kPortb) & 0x10, 0);
  sim.pokeWord(h.address("rt_from"), 1);
  ASSERT_TRUE(h.call("rt_pm_graphics").returned);
  EXPECT_EQ(sim.peek(kSdmctl) & 0x1C, 0x1C);

  // The way to DOS: through both hooks to the DOS the program found.
  h.call("rt_pm_exit_dos");
  EXPECT_TRUE(reachedDos);
  EXPECT_EQ(sim.peek(kPortb), 0xFF);
  EXPECT_EQ(sim.peekWord(kDosvec), kDos);
  EXPECT_EQ(sim.peek(kSdmctl) & 0x1C, 0);
}

}  // namespace
}  // namespace kvl::test

// The whole-number road against the floating-point road. The runtime's
// rt_iv_ and rt_ia_ operations and its binary division must give, for
// every value, the six bytes, the error and the answer that the floating-
// point package gives for the same values in the same order. Both roads
// run in the simulator on a few thousand generated operands (nought,
// negative, whole and fractional values, values near 255/256 and
// 65535/65536, the edge exponents and numbers only POKE makes): the
// whole road through the runtime's operations, the floating-point road
// through the OS ROM's FADD and FSUB and the FMUL, FDIV, IFP and FPI that
// the program's floating-point operations call (kvl_fmul and the rest).

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "codegen/runtime_harness.h"
#include "helpers/fp_model.h"

namespace kvl::test {
namespace {

constexpr uint16_t kOperands = 0x0600;   // the byte code the operations read
constexpr uint16_t kPokeCell = 0x0680;   // where POKE writes
constexpr uint16_t kLongWay = 0x0700;    // a whole division's target
constexpr int64_t kWholeLimit = 8388607;  // what the compiler lets whole arithmetic reach

// What a road gives: the six bytes, or the error it raised (and then
// nothing else counts).
struct Outcome {
  AtariFloat value;
  int error = 0;
  bool operator==(const Outcome& o) const {
    return error == o.error && (error != 0 || value == o.value);
  }
};

std::string describe(const Outcome& o) {
  return o.error ? "error " + std::to_string(o.error) : hexBytes(o.value);
}

// ---- Host arithmetic on the six bytes, for choosing cases -----------------

// The exact value when the number is a whole number below 10^10 in size.
std::optional<int64_t> wholeValue(const AtariFloat& f) {
  if (f[0] == 0) return 0;
  const int places = (f[0] & 0x7F) - 0x40 + 1;  // mantissa bytes before the point
  if (places < 1 || places > 5) return std::nullopt;
  int64_t v = 0;
  for (int i = 1; i <= 5; ++i) {
    const int hi = f[i] >> 4, lo = f[i] & 15;
    if (hi > 9 || lo > 9) return std::nullopt;
    if (i <= places)
      v = v * 100 + hi * 10 + lo;
    else if (f[i] != 0)
      return std::nullopt;
  }
  return (f[0] & 0x80) ? -v : v;
}

// Whether rt_iv_var must load the number whole: a normal whole number from
// -65535 to 65535.
bool loadsWhole(const AtariFloat& f) {
  if (f[0] == 0) return f == AtariFloat{};
  const std::optional<int64_t> v = wholeValue(f);
  return v && f[1] != 0 && *v >= -65535 && *v <= 65535;
}

AtariFloat floatOf(int64_t v) { return atariFloatFromInt(static_cast<int32_t>(v)); }

AtariFloat parsed(const std::string& text) {
  const bool negative = text[0] == '-';
  AtariFloat f = parseAtariFloat(negative ? text.substr(1) : text)->value;
  if (negative && f[0] != 0) f[0] |= 0x80;
  return f;
}

// ---- The operands ---------------------------------------------------------

std::vector<AtariFloat> generatedOperands() {
  std::vector<AtariFloat> out;
  for (const char* text :
       {"0", "1", "-1", "2", "9", "10", "99", "100", "-100", "254", "255", "256", "257", "-255",
        "-256", "999", "1000", "9999", "10000", "-10000", "32767", "32768", "-32768", "65534",
        "65535", "65536", "65537", "-65535", "-65536", "69999", "70000", "99999", "100000",
        "999999", "1000000", "-1000000", "123456789", "0.5", "-0.5", "0.4", "0.6", "0.49",
        "1.5", "2.5", "-2.5", "255.4", "255.5", "256.5", "65535.4", "65535.5", "65536.5",
        "-0.4", "0.01", "0.00005", "1E-5", "123.456", "1E97", "-1E97", "9.99999999E97", "1E-98",
        "1E-99", "5E-99"})
    out.push_back(parsed(text));
  for (int v = 250; v <= 260; ++v) out.push_back(floatOf(v));
  for (int v = 65530; v <= 65540; ++v) {
    out.push_back(floatOf(v));
    out.push_back(floatOf(-v));
  }
  // Numbers only POKE makes: a first mantissa byte of 0.
  out.push_back(AtariFloat{{0x40, 0x00, 0x05, 0, 0, 0}});
  out.push_back(AtariFloat{{0x41, 0x00, 0x12, 0, 0, 0}});
  out.push_back(AtariFloat{{0x00, 0x00, 0x00, 0x00, 0x00, 0x01}});

  std::mt19937 random(13);
  auto draw = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
  auto bcd = [&]() { return static_cast<uint8_t>(draw(0, 9) * 16 + draw(0, 9)); };
  for (int i = 0; i < 700; ++i) out.push_back(floatOf(draw(-70000, 70000)));
  for (int i = 0; i < 200; ++i) out.push_back(floatOf(draw(0, 300)));
  for (int i = 0; i < 400; ++i) {  // fractions and large numbers around the whole range
    AtariFloat f{{static_cast<uint8_t>(draw(0x3E, 0x43)), static_cast<uint8_t>(draw(1, 99)), 0, 0,
                  0, 0}};
    f[1] = static_cast<uint8_t>((f[1] / 10) * 16 + f[1] % 10);
    for (size_t b = 2; b <= 5; ++b) f[b] = draw(0, 2) == 0 ? 0 : bcd();
    if (draw(0, 1)) f[0] |= 0x80;
    out.push_back(f);
  }
  for (int i = 0; i < 60; ++i) {  // the edge exponents
    const int exponent = draw(0, 1) ? draw(0x0E, 0x11) : draw(0x6F, 0x70);
    AtariFloat f{{static_cast<uint8_t>(exponent), static_cast<uint8_t>(draw(1, 9)), bcd(), bcd(),
                  bcd(), bcd()}};
    if (draw(0, 1)) f[0] |= 0x80;
    out.push_back(f);
  }
  return out;
}

const std::vector<AtariFloat>& operands() {
  static const std::vector<AtariFloat> all = generatedOperands();
  return all;
}

// Pairs: every operand with three partners spread over the list.
std::vector<std::pair<size_t, size_t>> operandPairs() {
  std::vector<std::pair<size_t, size_t>> pairs;
  const size_t n = operands().size();
  for (size_t i = 0; i < n; ++i)
    for (size_t k = 1; k <= 3; ++k) pairs.emplace_back(i, (i * 7919 + k * 104729) % n);
  return pairs;
}

// ---- The two roads --------------------------------------------------------

class WholeRoadTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (sharedRom().empty()) return;
    harness_ = std::make_unique<RuntimeHarness>("10 A=0:B=0\n20 PRINT A+B\n", "prog.abas",
                                                std::vector<std::string>{"-O0"});
  }
  static void TearDownTestSuite() { harness_.reset(); }

  void SetUp() override {
    if (sharedRom().empty()) KVL_SKIP_WITHOUT_SHARED(kNoRomMessage);
    ASSERT_TRUE(harness_->ok()) << harness_->problem();
    h = harness_.get();
    slotA = slotOf(h->address("var_A"));
    slotB = slotOf(h->address("var_B"));
    ASSERT_GE(slotA, 0);
    ASSERT_GE(slotB, 0);
  }

  // The variable number whose entry in kvl_varlo/kvl_varhi is the address.
  int slotOf(uint16_t variable) const {
    const uint16_t lo = h->address("kvl_varlo"), hi = h->address("kvl_varhi");
    for (int slot = 0; slot < hi - lo; ++slot)
      if ((h->sim().peek(lo + slot) | (h->sim().peek(hi + slot) << 8)) == variable) return slot;
    return -1;
  }

  uint8_t zp(const char* place) const { return static_cast<uint8_t>(h->address(place)); }

  // Runs a routine of the whole road; false (with the error noted) when it
  // raised one. A routine must return with the decimal flag clear.
  bool step(const std::string& routine, std::vector<uint8_t> operandBytes, int& error) {
    h->setOperands(kOperands, operandBytes);
    const CallResult r = h->call(routine);
    EXPECT_FALSE(r.decimal) << routine << " left the decimal flag set";
    error = r.error;
    if (!r.returned && !r.error) ADD_FAILURE() << routine << " neither returned nor raised";
    return r.returned;
  }

  // FR0 as floating point: a whole value through rt_iv_tofp.
  Outcome finish(int error) {
    Outcome o;
    o.error = error;
    if (error) return o;
    if (h->read6(kFr0)[5] == 0xFF) step("rt_iv_tofp", {}, o.error);
    o.value = h->read6(kFr0);
    return o;
  }

  // A = x, B = y, then the steps; each step a routine and its operands.
  using Steps = std::vector<std::pair<std::string, std::vector<uint8_t>>>;
  Outcome wholeRoad(const AtariFloat& x, const AtariFloat& y, const Steps& steps) {
    h->write6(h->address("var_A"), x);
    h->write6(h->address("var_B"), y);
    int error = 0;
    for (const auto& [routine, bytes] : steps)
      if (!step(routine, bytes, error)) return finish(error);
    return finish(0);
  }

  // The program's multiplication, division and conversions.
  uint16_t fmul() const { return h->address("kvl_fmul"); }
  uint16_t fdiv() const { return h->address("kvl_fdiv"); }

  // A floating-point routine on FR0 and FR1; its carry is error `carryError`.
  Outcome rom(uint16_t entry, const AtariFloat& left, const AtariFloat& right, int carryError = 11) {
    h->write6(kFr0, left);
    h->write6(kFr1, right);
    const CallResult r = h->call(entry);
    Outcome o;
    if (r.carry) o.error = carryError;
    o.value = h->read6(kFr0);
    return o;
  }

  // IFP of a word, and FPI: the word or error 3.
  AtariFloat ifp(uint16_t w) {
    h->sim().pokeWord(kFr0, w);
    h->call(h->address("kvl_ifp"));
    return h->read6(kFr0);
  }
  std::optional<uint16_t> fpi(const AtariFloat& f) {
    h->write6(kFr0, f);
    if (h->call(h->address("kvl_fpi")).carry) return std::nullopt;
    return h->word(kFr0);
  }

  std::vector<uint8_t> word(uint16_t w) { return {static_cast<uint8_t>(w), static_cast<uint8_t>(w >> 8)}; }

  // Counts and reports mismatches, at most a few in full.
  void expectSame(const Outcome& whole, const Outcome& fp, const std::string& what) {
    ++compared;
    if (whole == fp) return;
    if (++mismatches <= 8)
      ADD_FAILURE() << what << ": whole road " << describe(whole) << ", floating point "
                    << describe(fp);
  }
  void TearDown() override {
    if (h) {
      EXPECT_EQ(mismatches, 0) << "of " << compared << " cases";
      EXPECT_GT(compared, 0);
    }
  }

  void checkDivision(const AtariFloat& x, const AtariFloat& y);

  static inline std::unique_ptr<RuntimeHarness> harness_;
  RuntimeHarness* h = nullptr;
  int slotA = -1, slotB = -1;
  int compared = 0, mismatches = 0;
};

// Whether both loading whole, the exact result stays within what the
// compiler lets the whole operations reach.
bool fitsWhenWhole(const AtariFloat& x, const AtariFloat& y, const std::function<int64_t(int64_t, int64_t)>& op) {
  if (!loadsWhole(x) || !loadsWhole(y)) return true;
  const int64_t r = op(*wholeValue(x), *wholeValue(y));
  return r >= -kWholeLimit && r <= kWholeLimit;
}

TEST_F(WholeRoadTest, LoadingAVariableKeepsItsValue) {
  for (const AtariFloat& x : operands()) {
    int error = 0;
    h->write6(h->address("var_A"), x);
    step("rt_iv_var", {static_cast<uint8_t>(slotA)}, error);
    const AtariFloat loaded = h->read6(kFr0);
    const bool whole = loaded[5] == 0xFF;
    EXPECT_EQ(whole, loadsWhole(x)) << hexBytes(x);
    if (whole) {
      const uint32_t bits = loaded[0] | (loaded[1] << 8) | (loaded[2] << 16);
      EXPECT_EQ(static_cast<int32_t>(bits << 8) >> 8, *wholeValue(x)) << hexBytes(x);
    }
    expectSame(finish(error), Outcome{x, 0}, "A = " + hexBytes(x));
  }
}

// Whole numbers with a digit above 9, as only POKE makes them: the loader
// counts each digit with its binary value, as FPI does, whichever byte
// holds it (a byte past $99 takes the digit tables, one below by lookup).
TEST_F(WholeRoadTest, PokedDigitsLoadAsFpiTakesThem) {
  const AtariFloat poked[] = {{{0x40, 0xA5, 0, 0, 0, 0}}, {{0x40, 0x3C, 0, 0, 0, 0}},
                              {{0x41, 0xF1, 0x23, 0, 0, 0}}, {{0x41, 0x12, 0xAF, 0, 0, 0}},
                              {{0x41, 0x4E, 0x99, 0, 0, 0}}, {{0x42, 0x01, 0xF0, 0x0C, 0, 0}},
                              {{0x42, 0x06, 0x5A, 0x35, 0, 0}}, {{0x42, 0x06, 0x55, 0xB5, 0, 0}}};
  for (const AtariFloat& x : poked) {
    ++compared;
    const std::optional<uint16_t> want = fpi(x);
    int error = 0;
    h->write6(h->address("var_A"), x);
    step("rt_iv_var", {static_cast<uint8_t>(slotA)}, error);
    const AtariFloat loaded = h->read6(kFr0);
    EXPECT_EQ(error, 0) << hexBytes(x);
    if (!want) {
      EXPECT_NE(loaded[5], 0xFF) << hexBytes(x) << " past 65535 stays floating point";
      continue;
    }
    EXPECT_EQ(loaded[5], 0xFF) << hexBytes(x);
    EXPECT_EQ(loaded[0] | (loaded[1] << 8) | (loaded[2] << 16), *want) << hexBytes(x);
  }
}

TEST_F(WholeRoadTest, SumsAndDifferencesOfVariables) {
  const uint8_t b = static_cast<uint8_t>(slotB);
  for (const auto& [i, j] : operandPairs()) {
    const AtariFloat &x = operands()[i], &y = operands()[j];
    const std::string what = hexBytes(x) + " and " + hexBytes(y);
    expectSame(wholeRoad(x, y, {{"rt_iv_var", {static_cast<uint8_t>(slotA)}}, {"rt_iv_addv", {b}}}),
               rom(kRomFadd, x, y), "A+B of " + what);
    expectSame(wholeRoad(x, y, {{"rt_iv_var", {static_cast<uint8_t>(slotA)}}, {"rt_iv_subv", {b}}}),
               rom(kRomFsub, x, y), "A-B of " + what);
  }
}

// V = P + Q as one operation: two numbers from 1 to 9999 are added where
// they stand, the others through FADD; either way V gets FADD's bytes,
// digits above 9 (as only POKE makes them) and the carry into a third
// whole byte included, and FR0 holds the sum.
TEST_F(WholeRoadTest, OneOperationSumsGiveFaddsBytes) {
  const uint8_t a = static_cast<uint8_t>(slotA), b = static_cast<uint8_t>(slotB);
  std::vector<AtariFloat> values;
  for (int v : {1, 2, 9, 10, 50, 99, 100, 101, 999, 1000, 4999, 5000, 9001, 9998, 9999, 10000, 0, -1, -99})
    values.push_back(floatOf(v));
  for (const char* text : {"0.5", "99.5", "1E10", "1234.5"}) values.push_back(parsed(text));
  std::mt19937 random(21);
  auto draw = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
  for (int i = 0; i < 60; ++i) values.push_back(floatOf(draw(1, 9999)));
  for (int i = 0; i < 30; ++i) {  // any byte at all in the whole ones
    values.push_back(AtariFloat{{0x40, static_cast<uint8_t>(draw(0, 255)), 0, 0, 0, 0}});
    values.push_back(AtariFloat{{0x41, static_cast<uint8_t>(draw(0, 255)), static_cast<uint8_t>(draw(0, 255)), 0, 0, 0}});
  }
  for (const AtariFloat& x : values)
    for (const AtariFloat& y : values) {
      const Outcome want = rom(kRomFadd, x, y);
      h->write6(h->address("var_A"), x);
      h->write6(h->address("var_B"), y);
      int error = 0;
      step("rt_op_vv_add_set", {a, b, a}, error);
      Outcome got{h->read6(h->address("var_A")), error};
      if (!error && h->read6(kFr0) != got.value) got.error = -1;  // FR0 is not the sum stored
      expectSame(got, want, "A=A+B of " + hexBytes(x) + " and " + hexBytes(y));
    }
}

TEST_F(WholeRoadTest, ProductsOfVariables) {
  const uint8_t a = static_cast<uint8_t>(slotA), b = static_cast<uint8_t>(slotB);
  auto product = [](int64_t p, int64_t q) { return p * q; };
  for (const auto& [i, j] : operandPairs()) {
    const AtariFloat &x = operands()[i], &y = operands()[j];
    if (!fitsWhenWhole(x, y, product)) continue;
    expectSame(wholeRoad(x, y, {{"rt_iv_var", {a}}, {"rt_iv_mulv", {b}}}), rom(fmul(), x, y),
               "A*B of " + hexBytes(x) + " and " + hexBytes(y));
  }
  // Small whole factors, so that most products take the whole way.
  std::mt19937 random(5);
  for (int k = 0; k < 1500; ++k) {
    const AtariFloat x = floatOf(std::uniform_int_distribution<int>(-2896, 2896)(random));
    const AtariFloat y = floatOf(std::uniform_int_distribution<int>(-2896, 2896)(random));
    expectSame(wholeRoad(x, y, {{"rt_iv_var", {a}}, {"rt_iv_mulv", {b}}}), rom(fmul(), x, y),
               "A*B of " + hexBytes(x) + " and " + hexBytes(y));
  }
}

TEST_F(WholeRoadTest, ArithmeticWithWordsWrittenInTheProgram) {
  const uint8_t a = static_cast<uint8_t>(slotA);
  const std::vector<uint16_t> words = {0, 1, 2, 3, 7, 10, 99, 100, 128, 255, 256, 1000, 32768, 65535};
  size_t k = 0;
  for (const AtariFloat& x : operands()) {
    const uint16_t w = words[k++ % words.size()];
    const AtariFloat wf = ifp(w);
    expectSame(wholeRoad(x, {}, {{"rt_iv_var", {a}}, {"rt_iv_addw", word(w)}}), rom(kRomFadd, x, wf),
               "A+" + std::to_string(w) + " of " + hexBytes(x));
    expectSame(wholeRoad(x, {}, {{"rt_iv_var", {a}}, {"rt_iv_subw", word(w)}}), rom(kRomFsub, x, wf),
               "A-" + std::to_string(w) + " of " + hexBytes(x));
    if (fitsWhenWhole(x, wf, [](int64_t p, int64_t q) { return p * q; }))
      expectSame(wholeRoad(x, {}, {{"rt_iv_var", {a}}, {"rt_iv_mulw", word(w)}}),
                 rom(fmul(), x, wf), "A*" + std::to_string(w) + " of " + hexBytes(x));
  }
}

TEST_F(WholeRoadTest, ChainsPastSixteenBits) {
  // (A+B)*w and -(A-B)*w: whole values of 17 to 23 bits made floating point
  // by rt_iv_tofp's decimal doubling.
  const uint8_t a = static_cast<uint8_t>(slotA), b = static_cast<uint8_t>(slotB);
  for (const uint16_t w : {1, 3, 64, 100}) {
    const AtariFloat wf = ifp(w);
    for (const auto& [i, j] : operandPairs()) {
      const AtariFloat &x = operands()[i], &y = operands()[j];
      auto sumTimes = [w](int64_t p, int64_t q) { return (p + q) * w; };
      auto differenceTimes = [w](int64_t p, int64_t q) { return (p - q) * w; };
      if (!fitsWhenWhole(x, y, sumTimes) || !fitsWhenWhole(x, y, differenceTimes)) continue;
      Outcome fp = rom(kRomFadd, x, y);
      if (!fp.error) fp = rom(fmul(), fp.value, wf);
      expectSame(wholeRoad(x, y, {{"rt_iv_var", {a}}, {"rt_iv_addv", {b}}, {"rt_iv_mulw", word(w)}}),
                 fp, "(A+B)*" + std::to_string(w) + " of " + hexBytes(x) + " and " + hexBytes(y));
      fp = rom(kRomFsub, x, y);
      if (!fp.error) fp = rom(fmul(), fp.value, wf);
      if (!fp.error && fp.value[0] != 0) fp.value[0] ^= 0x80;
      expectSame(wholeRoad(x, y, {{"rt_iv_var", {a}}, {"rt_iv_subv", {b}}, {"rt_iv_mulw", word(w)},
                                  {"rt_iv_neg", {}}}),
                 fp, "-((A-B)*" + std::to_string(w) + ") of " + hexBytes(x) + " and " + hexBytes(y));
    }
  }
}

TEST_F(WholeRoadTest, WholeNumbersMadeFloatingPoint) {
  // Every width up to 23 bits, either sign, against the decimal text.
  std::mt19937 random(7);
  std::vector<int64_t> values = {0, 1, -1, 65535, 65536, -65536, 70000, 131070, 999999, 1000000,
                                 8388607, -8388607, -8388608};
  for (int i = 0; i < 2000; ++i)
    values.push_back(std::uniform_int_distribution<int64_t>(-8388608, 8388607)(random) >>
                     std::uniform_int_distribution<int>(0, 22)(random));
  for (const int64_t v : values) {
    const uint32_t bits = static_cast<uint32_t>(v) & 0xFFFFFF;
    h->write6(kFr0, AtariFloat{{static_cast<uint8_t>(bits), static_cast<uint8_t>(bits >> 8),
                                static_cast<uint8_t>(bits >> 16), 0, 0, 0xFF}});
    expectSame(finish(0), Outcome{floatOf(v), 0}, std::to_string(v));
  }
  // Below 65536 the very bytes of the ROM's IFP.
  for (uint32_t w = 0; w < 65536; w += 37) {
    h->write6(kFr0, AtariFloat{{static_cast<uint8_t>(w), static_cast<uint8_t>(w >> 8), 0, 0, 0, 0xFF}});
    const Outcome whole = finish(0);
    expectSame(whole, Outcome{ifp(static_cast<uint16_t>(w)), 0}, std::to_string(w));
  }
}

TEST_F(WholeRoadTest, ValuesIntoRuntimePlaces) {
  // rt_iv_store (a zero-page word) and rt_iv_dec (a bound less one) against
  // FPI: the word, or error 3, and error 5 for a bound of nought.
  const uint8_t a = static_cast<uint8_t>(slotA), b = static_cast<uint8_t>(slotB);
  const uint8_t from = zp("rt_from");
  auto placed = [&](const Steps& steps, const AtariFloat& x, const AtariFloat& y) {
    Outcome o = wholeRoad(x, y, steps);
    if (o.error) return Outcome{{}, o.error};
    const uint16_t w = h->word(from);
    return Outcome{AtariFloat{{static_cast<uint8_t>(w), static_cast<uint8_t>(w >> 8), 0, 0, 0, 0}}, 0};
  };
  auto expected = [&](const Outcome& fp, bool bound) {
    if (fp.error) return Outcome{{}, fp.error};
    const std::optional<uint16_t> w = fpi(fp.value);
    if (!w) return Outcome{{}, 3};
    if (bound && *w == 0) return Outcome{{}, 5};
    const uint16_t v = bound ? static_cast<uint16_t>(*w - 1) : *w;
    return Outcome{AtariFloat{{static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8), 0, 0, 0, 0}}, 0};
  };
  for (const auto& [i, j] : operandPairs()) {
    const AtariFloat &x = operands()[i], &y = operands()[j];
    const std::string what = hexBytes(x) + " and " + hexBytes(y);
    expectSame(placed({{"rt_iv_var", {a}}, {"rt_iv_store", {from}}}, x, y),
               expected(Outcome{x, 0}, false), "rt_from = " + hexBytes(x));
    expectSame(placed({{"rt_iv_var", {a}}, {"rt_iv_addv", {b}}, {"rt_iv_store", {from}}}, x, y),
               expected(rom(kRomFadd, x, y), false), "rt_from = A+B of " + what);
    expectSame(placed({{"rt_iv_var", {a}}, {"rt_iv_dec", {}}, {"rt_iv_store", {from}}}, x, y),
               expected(Outcome{x, 0}, true), "a bound of " + hexBytes(x));
    // The floating-point way's own bound: the word, then rt_from_dec.
    Outcome viaFrom = placed({{"rt_iv_var", {a}}, {"rt_iv_store", {from}}, {"rt_from_dec", {}}}, x, y);
    expectSame(viaFrom, expected(Outcome{x, 0}, true), "rt_from_dec of " + hexBytes(x));
  }
}

TEST_F(WholeRoadTest, PeekAndPokeOfWholeValues) {
  const uint8_t a = static_cast<uint8_t>(slotA), b = static_cast<uint8_t>(slotB);
  for (const auto& [i, j] : operandPairs()) {
    const AtariFloat &x = operands()[i], &y = operands()[j];
    // PEEK(A+B): the byte, or error 3 for an address outside 0 to 65535.
    Outcome fp = rom(kRomFadd, x, y);
    std::optional<uint16_t> address;
    if (!fp.error) address = fpi(fp.value);
    Outcome whole = wholeRoad(x, y, {{"rt_iv_var", {a}}, {"rt_iv_addv", {b}}, {"rt_iv_peek", {}}});
    if (fp.error) {
      expectSame(whole, fp, "PEEK(A+B) of " + hexBytes(x) + " and " + hexBytes(y));
    } else if (!address) {
      expectSame(whole, Outcome{{}, 3}, "PEEK(A+B) of " + hexBytes(x) + " and " + hexBytes(y));
    } else if (*address >= 0x200 && (*address < 0xD000 || *address >= 0xD800)) {
      // (the zero page, the stack and the hardware registers change between
      // the two reads)
      expectSame(whole, Outcome{floatOf(h->sim().peek(*address)), 0},
                 "PEEK(" + std::to_string(*address) + ")");
    }
    // POKE of a value that loads whole (a floating-point one goes to rt_poke).
    if (!loadsWhole(x)) continue;
    h->sim().pokeWord(zp("rt_from"), kPokeCell);
    h->sim().poke(kPokeCell, 0xA5);
    Outcome poked = wholeRoad(x, y, {{"rt_iv_var", {a}}, {"rt_iv_poke", {}}});
    const int64_t v = *wholeValue(x);
    const Outcome expectedPoke = v >= 0 && v <= 255 ? Outcome{floatOf(v), 0} : Outcome{{}, 3};
    if (!poked.error) poked.value = floatOf(h->sim().peek(kPokeCell));
    expectSame(poked, expectedPoke, "POKE of " + hexBytes(x));
  }
}

// ---- The whole division against the long way -----------------------------

// INT of a value that is not negative: its bytes after the point cut.
AtariFloat wholePart(AtariFloat f) {
  if (f[0] == 0) return f;
  const int places = (f[0] & 0x7F) - 0x40 + 1;
  if (places < 1) return AtariFloat{};
  for (int i = places + 1; i <= 5; ++i) f[static_cast<size_t>(i)] = 0;
  return f;
}

// Whether the binary division must answer: a dividend whole from 0 to
// 16,777,215 (2^24 - 1), a divisor whole from 1 to 65535, both normal
// numbers, and a quotient below 65,536.
bool answeredInBinary(const AtariFloat& x, const AtariFloat& y) {
  const std::optional<int64_t> a = wholeValue(x), b = wholeValue(y);
  if (!a || !b || *a < 0 || *a >= (int64_t{1} << 24) || *b < 1 || *b > 65535) return false;
  if ((x[0] != 0 && x[1] == 0) || y[1] == 0) return false;
  return *a / *b < 65536;
}

// The dividends at the ends of what the binary division takes for one
// divisor: nought, the divisor and its neighbours, 65535 and 65536, the
// largest whole quotient (65535) with the smallest and the largest
// fraction (1 and d-1 over d) and none, 2^24 - 1 and 2^24, the first
// quotient too large, and eight-digit numbers past 2^24.
std::vector<int64_t> dividendsAtTheEnds(int64_t d) {
  const int64_t top = (int64_t{1} << 24) - 1;
  const int64_t largest = std::min(65536 * d - 1, top);  // the largest dividend answered
  const int64_t exact = largest - largest % d;
  std::vector<int64_t> out = {0,      1,           d - 1,       d,          d + 1,
                              65535,  65536,       exact,       exact + 1,  largest,
                              top,    top + 1,     65536 * d,   65536 * d + d - 1,
                              9999999, 10000000,   16777216,    99999999};
  if (exact >= d) out.push_back(exact - 1);
  out.erase(std::remove_if(out.begin(), out.end(), [](int64_t v) { return v < 0; }), out.end());
  return out;
}

// Runs the four questions of the whole division on A = x, B = y: in binary
// when it must answer (compared with the long way: INT(A/B), A-INT(A/B)*B
// and A/B=INT(A/B) from FDIV, FMUL and FSUB), else it must go on into the
// long way untouched.
void WholeRoadTest::checkDivision(const AtariFloat& x, const AtariFloat& y) {
  const uint8_t a = static_cast<uint8_t>(slotA), b = static_cast<uint8_t>(slotB);
  const AtariFloat one{{0x40, 0x01, 0, 0, 0, 0}};
  const Outcome ratio = rom(fdiv(), x, y);
  if (!answeredInBinary(x, y)) {
    // Not whole: the operation must go on into the long way untouched.
    for (int question = 0; question < 4; ++question) {
      h->write6(h->address("var_A"), x);
      h->write6(h->address("var_B"), y);
      int error = 0;
      step("rt_op_whole", {b, a, static_cast<uint8_t>(question), 0x00, 0x07}, error);
      EXPECT_EQ(error, 0);
      ++compared;
      if (h->word(h->address("rt_pc")) != kOperands + 5 && ++mismatches <= 8)
        ADD_FAILURE() << "A=" << hexBytes(x) << " B=" << hexBytes(y) << " skipped the long way";
    }
    return;
  }
  // The OS ROM's division gives the runtime's bytes here too.
  expectSame(ratio, rom(kRomFdiv, x, y), "FDIV and the ROM's of " + hexBytes(x) + " by " +
                                             hexBytes(y));
  Outcome quotient = ratio, remainder = ratio, divides = ratio;
  quotient.value = wholePart(ratio.value);
  remainder = rom(fmul(), quotient.value, y);
  if (!remainder.error) remainder = rom(kRomFsub, x, remainder.value);
  divides = Outcome{ratio.value == quotient.value ? one : AtariFloat{}, 0};
  const Outcome doesNot{ratio.value == quotient.value ? AtariFloat{} : one, 0};
  const Outcome answers[] = {divides, doesNot, remainder, quotient};
  for (int question = 0; question < 4; ++question) {
    const std::string what =
        "question " + std::to_string(question) + " of " + hexBytes(x) + " by " + hexBytes(y);
    h->write6(h->address("var_A"), x);
    h->write6(h->address("var_B"), y);
    const uint16_t d = static_cast<uint16_t>(*wholeValue(y));
    const bool constant = question % 2 == 1;  // rt_op_wholek for every other question
    int error = 0;
    if (constant)
      step("rt_op_wholek", {static_cast<uint8_t>(d), static_cast<uint8_t>(d >> 8), a,
                            static_cast<uint8_t>(question), 0x00, 0x07}, error);
    else
      step("rt_op_whole", {b, a, static_cast<uint8_t>(question), 0x00, 0x07}, error);
    EXPECT_EQ(h->word(h->address("rt_pc")), kLongWay) << what;
    expectSame(Outcome{h->read6(kFr0), error}, answers[question], what);
  }
}

TEST_F(WholeRoadTest, DivisionQuestionsAnswerAsTheLongWay) {
  std::vector<std::pair<AtariFloat, AtariFloat>> cases;  // dividend, divisor
  // A dividend whose first byte is 0 counts as nought whatever follows it
  // (only POKE makes one with other bytes), so only the real nought takes
  // part.
  for (const auto& [i, j] : operandPairs())
    if (operands()[i][0] != 0 || operands()[i] == AtariFloat{})
      cases.emplace_back(operands()[i], operands()[j]);
  std::mt19937 random(11);
  auto draw = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
  for (int k = 0; k < 2000; ++k) {
    const int divisor = k % 2 ? draw(1, 300) : draw(1, 65535);
    cases.emplace_back(floatOf(draw(0, 65535)), floatOf(divisor));
  }
  // Dividends of 24 bits, their quotients below 65,536 or not.
  for (int k = 0; k < 2000; ++k)
    cases.emplace_back(floatOf(draw(0, (1 << 24) - 1)), floatOf(k % 2 ? draw(1, 1000) : draw(1, 65535)));
  // Non-decimal digits past 16 bits, and a number past 2^24 with a first
  // byte of 16.
  cases.emplace_back(AtariFloat{{0x42, 0x07, 0x0A, 0x00, 0, 0}}, floatOf(7));
  cases.emplace_back(AtariFloat{{0x43, 0x16, 0x77, 0x72, 0x16, 0}}, floatOf(300));
  cases.emplace_back(AtariFloat{{0x43, 0x16, 0x99, 0x99, 0x99, 0}}, floatOf(300));
  for (const auto& [x, y] : cases) checkDivision(x, y);
}

// Why the binary division may answer a dividend below 2^24 with a quotient
// below 65,536: for every divisor and the dividends at the ends of that
// range, the floating-point quotient (the model that the runtime's and the
// ROM's FDIV are held to) keeps its fraction: INT of it is the binary
// quotient, it is whole only when the remainder is 0, and the quotient
// times the divisor is exact, so that A-INT(A/B)*B is the binary remainder.
TEST(WholeDivisionRange, FdivKeepsTheFractionOfEveryQuotient) {
  auto bytes = [](int64_t v) { return floatOf(v).bytes; };
  int64_t checked = 0, wrong = 0;
  for (int64_t d = 1; d <= 65535; ++d) {
    for (int64_t x : dividendsAtTheEnds(d)) {
      if (x >= (int64_t{1} << 24) || x / d >= 65536) continue;
      const std::optional<fpmodel::Outcome> ratio = fpmodel::divide(bytes(x), bytes(d));
      const std::optional<fpmodel::Outcome> product = fpmodel::multiply(bytes(x / d), bytes(d));
      ++checked;
      const AtariFloat quotient{ratio ? ratio->fr0 : FpBytes{}};
      const bool same = ratio && !ratio->carry && product && !product->carry &&
                        wholePart(quotient) == floatOf(x / d) &&
                        (wholePart(quotient) == quotient) == (x % d == 0) &&
                        product->fr0 == bytes(x / d * d);
      if (!same && ++wrong <= 8) ADD_FAILURE() << x << " / " << d;
    }
  }
  EXPECT_EQ(wrong, 0) << "of " << checked;
  EXPECT_GT(checked, 900000);
}

// The binary division itself at the ends of its range, for the divisors at
// the ends of theirs.
TEST_F(WholeRoadTest, DivisionAtTheEndsOfItsRange) {
  std::vector<int64_t> divisors;
  for (int64_t d = 1; d <= 300; ++d) divisors.push_back(d);
  for (int64_t d = 65236; d <= 65535; ++d) divisors.push_back(d);
  for (int64_t p = 512; p <= 32768; p *= 2)
    for (int64_t d : {p - 1, p, p + 1}) divisors.push_back(d);
  for (int64_t d : {999, 1000, 1001, 9999, 10000, 10001, 16383, 25600, 40000})
    divisors.push_back(d);
  for (int64_t d : divisors)
    for (int64_t x : dividendsAtTheEnds(d)) checkDivision(floatOf(x), floatOf(d));
}

}  // namespace
}  // namespace kvl::test

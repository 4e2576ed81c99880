// Texts away from the code: long texts (8 to 255 characters) placed in the
// RAM under the OS ROM (--text-under-rom) or in extended-memory banks
// (--text-in-banks), and packed with a dictionary of character pairs
// (--pack-text). The runtime brings such a text into a buffer before use.

#include <algorithm>
#include <map>

#include "codegen/text_placement.h"
#include "codegen/program_walk.h"
#include "support/files.h"

namespace kvl {

namespace {

// Chooses which string texts leave the program's code, shrinks them by pair substitution and hands
// out addresses for them. pack() has to run before the first place(), because place() stores
// whichever bytes packedCodes() gives at that moment and remembers the address for later calls.
// The free areas are built once, on the first placement that needs them, and each placed text then
// shrinks one of them. Packing and placing are independent, so a text may be packed, placed, both
// or neither.
constexpr size_t kShortest = 8;
constexpr size_t kLongest = 255;
// Pair codes run from 128 to 254, which leaves 255 free as the escape.
constexpr int kMaxPairs = 127;
constexpr int kMaxDepth = 16;
constexpr int kEscape = 255;

bool isLongText(const std::string& text) {
  return text.size() >= kShortest && text.size() <= kLongest;
}

// The long texts of the program that may be packed, in the order of first
// use; texts given to ADR keep their address and are left out.
std::vector<std::string> packingCandidates(const Program& program) {
  // ADR texts are gathered over the whole program before filtering, since an ADR may follow an
  // ordinary use of the same text; one ADR use excludes the text everywhere.
  std::set<std::string> adr, seen;
  std::vector<std::string> candidates;
  auto visit = [&](const Expr& e) {
    if (e.kind == ExprKind::Function && e.keyword == KeywordCode::Adr && e.args.size() == 1 &&
        e.args[0] && e.args[0]->kind == ExprKind::String)
      adr.insert(e.args[0]->text);
    if (e.kind == ExprKind::String && isLongText(e.text) && seen.insert(e.text).second)
      candidates.push_back(e.text);
  };
  for (const BasicLine& line : program.lines)
    for (const auto& stmt : line.statements)
      if (stmt) forEachExpression(*stmt, [&](const Expr& top) { forEachNode(top, visit); });
  std::vector<std::string> kept;
  for (const std::string& text : candidates)
    if (!adr.count(text)) kept.push_back(text);
  return kept;
}

}  // namespace

// Repeatedly replaces the most frequent adjacent pair with a new code. Later pairs may contain
// earlier codes, so the dictionary nests, and its entries must stay in the order they were made.
PairDictionary buildPairDictionary(const std::vector<std::string>& texts) {
  std::vector<std::vector<int>> sequences;
  for (const std::string& text : texts) {
    std::vector<int> symbols;
    for (char c : text) {
      const auto b = static_cast<unsigned char>(c);
      // Bytes from 128 up would clash with pair codes, so they are moved above 255 while pairs are
      // sought: 155 becomes 411, and is written at the end as 255, 155.
      symbols.push_back(b < 128 ? b : 256 + b);
    }
    sequences.push_back(std::move(symbols));
  }
  PairDictionary result;
  std::map<int, int> depth;  // pair code -> depth
  auto depthOf = [&](int symbol) {
    auto found = depth.find(symbol);
    return found == depth.end() ? 0 : found->second;
  };
  int pairs = 0;
  while (pairs < kMaxPairs) {
    std::map<std::pair<int, int>, int> counts;
    for (const std::vector<int>& s : sequences) {
      for (size_t i = 0; i + 1 < s.size(); ++i) {
        if (s[i] < kEscape && s[i + 1] < kEscape) ++counts[{s[i], s[i + 1]}];
        // Steps over the overlap in a run of equal symbols, so that the count matches what the
        // rewriting can replace: AAA counts AA once, AAAA twice.
        if (s[i] == s[i + 1] && i + 2 < s.size() && s[i + 2] == s[i]) ++i;
      }
    }
    std::pair<int, int> chosen{-1, -1};
    int chosenCount = 0;
    for (const auto& [pair, count] : counts) {
      const int d = 1 + std::max(depthOf(pair.first), depthOf(pair.second));
      // The strict comparison over an ordered map settles ties in favour of the lowest pair, which
      // keeps the result the same from run to run. The depth limit bounds how far one code can
      // nest.
      if (count > chosenCount && d <= kMaxDepth) {
        chosen = pair;
        chosenCount = count;
      }
    }
    // Each replacement saves one byte and a dictionary entry costs two, so three uses are the
    // fewest that gain anything.
    if (chosenCount < 3) break;
    const int code = 128 + pairs;
    depth[code] = 1 + std::max(depthOf(chosen.first), depthOf(chosen.second));
    result.dictionary.push_back(static_cast<uint8_t>(chosen.first));
    result.dictionary.push_back(static_cast<uint8_t>(chosen.second));
    ++pairs;
    for (std::vector<int>& s : sequences) {
      std::vector<int> rewritten;
      for (size_t i = 0; i < s.size(); ++i) {
        if (i + 1 < s.size() && s[i] == chosen.first && s[i + 1] == chosen.second) {
          rewritten.push_back(code);
          ++i;
        } else {
          rewritten.push_back(s[i]);
        }
      }
      s = std::move(rewritten);
    }
  }
  for (const std::vector<int>& s : sequences) {
    std::vector<uint8_t> codes;
    for (int symbol : s) {
      if (symbol < 256) {
        codes.push_back(static_cast<uint8_t>(symbol));
      } else {
        codes.push_back(kEscape);
        codes.push_back(static_cast<uint8_t>(symbol - 256));
      }
    }
    result.codes.push_back(std::move(codes));
  }
  return result;
}

void TextPlacement::pack(const Program& program) {
  const std::vector<std::string> candidates = packingCandidates(program);
  if (candidates.empty()) return;
  PairDictionary built = buildPairDictionary(candidates);
  uint64_t before = 0, after = 0;
  std::map<std::string, std::vector<uint8_t>> packed;
  for (size_t i = 0; i < candidates.size(); ++i) {
    const std::vector<uint8_t>& codes = built.codes[i];
    // A text must shrink by at least two bytes: one of 10 characters is kept packed at 8 codes,
    // but not at 9.
    if (codes.size() + 1 < candidates[i].size()) {
      before += candidates[i].size();
      after += codes.size();
      packed.emplace(candidates[i], codes);
    }
  }
  // Packing must win back the codes, one byte a text, the dictionary and 200 bytes more; otherwise
  // the members stay untouched and no text counts as packed. With 1000 bytes before, 500 after, 10
  // texts and a 254-byte dictionary, the bar is 964, so packing goes ahead.
  if (before < after + packed.size() + built.dictionary.size() + 200 || packed.empty()) return;
  packedCodes_ = std::move(packed);
  dictionary_ = std::move(built.dictionary);
  packedBefore_ = before;
  packedAfter_ = after + dictionary_.size();
}

bool TextPlacement::isFetched(const std::string& text) const {
  // This holds even for a long text that place() found no room for.
  if (isLongText(text) && (options_.textUnderRom || options_.textInBanks > 0)) return true;
  return packedCodes_.count(text) != 0;
}

bool TextPlacement::placedInBanks() const {
  return std::any_of(bankData_.begin(), bankData_.end(),
                     [](const BankData& data) { return data.bank != 0; });
}

// The pointer leads into packedCodes_, so it must not be kept across another pack().
const std::vector<uint8_t>* TextPlacement::packedCodes(const std::string& text) const {
  const auto packed = packedCodes_.find(text);
  return packed != packedCodes_.end() ? &packed->second : nullptr;
}

void TextPlacement::buildFreeAreas() {
  freeAreasBuilt_ = true;
  if (options_.textUnderRom) {
    // The order matters, as place() takes the first area with room: the RAM under the ROM fills
    // before the banks.
    freeAreas_.push_back({0, 0xE400, 0xFFFA});
    freeAreas_.push_back({0, 0xD800, 0xE000});
    freeAreas_.push_back({0, 0xC000, 0xD000});
  }
  for (int bank = 1; bank <= options_.textInBanks; ++bank)
    freeAreas_.push_back({bank, 0x4000, 0x8000});
  for (const EmbedSpec& embed : options_.embed) {
    if (!embed.inBankOrUnderRom()) continue;
    std::error_code error;
    const std::filesystem::path path = resolveProgramPath(options_, embed.file);
    const auto size = std::filesystem::file_size(path, error);
    if (error) continue;
    const int bank = embed.bank ? *embed.bank : 0;
    const int from = embed.address ? *embed.address : 0;
    const int to = from + static_cast<int>(size);
    // Cuts the embedded file's range out of every area it overlaps. A file of 0x100 bytes at
    // 0xD900 turns 0xD800-0xE000 into 0xD800-0xD900 and 0xDA00-0xE000.
    std::vector<FreeArea> split;
    for (const FreeArea& area : freeAreas_) {
      if (area.bank != bank || area.to <= from || area.from >= to) {
        split.push_back(area);
        continue;
      }
      if (area.from < from) split.push_back({bank, area.from, from});
      if (area.to > to) split.push_back({bank, to, area.to});
    }
    freeAreas_ = std::move(split);
  }
}

std::optional<TextPlace> TextPlacement::place(const std::string& text) {
  if (!isLongText(text) || !(options_.textUnderRom || options_.textInBanks > 0))
    return std::nullopt;
  if (const auto placed = places_.find(text); placed != places_.end()) return placed->second;
  if (!freeAreasBuilt_) buildFreeAreas();
  const std::vector<uint8_t>* packed = packedCodes(text);
  const std::vector<uint8_t> bytes =
      packed ? *packed : std::vector<uint8_t>(text.begin(), text.end());
  for (FreeArea& area : freeAreas_) {
    if (area.to - area.from < static_cast<int>(bytes.size())) continue;
    // A text that starts right where the last block ends extends that block, otherwise a new one
    // opens: 40 bytes at 0xE400 and then 20 at 0xE428 make one block of 60.
    if (bankData_.empty() || bankData_.back().bank != area.bank ||
        bankData_.back().address + bankData_.back().bytes.size() != static_cast<size_t>(area.from))
      bankData_.push_back({static_cast<uint16_t>(area.from), {}, area.bank});
    bankData_.back().bytes.insert(bankData_.back().bytes.end(), bytes.begin(), bytes.end());
    const TextPlace place{area.bank, static_cast<uint16_t>(area.from)};
    area.from += static_cast<int>(bytes.size());
    places_.emplace(text, place);
    return place;
  }
  // A text without room is searched for again at each call, so the set keeps its bytes, packed if
  // it is packed, from being counted twice.
  if (withoutRoom_.insert(text).second) bytesLeft_ += bytes.size();
  return std::nullopt;
}

}  // namespace kvl

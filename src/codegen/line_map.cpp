// Two tables the runtime reads with routines of its own: the line map,
// which turns the place of an operation back into its BASIC line (for an
// error, STOP and BREAK), and the files carried in the program (--file).

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <system_error>

#include "codegen/table_emitter.h"
#include "support/atari_memory.h"
#include "support/files.h"
#include "support/paths.h"

namespace kvl {

using enum RuntimeEntry;

namespace {

namespace fs = std::filesystem;

const SourcePos kNoPos{};

// The bytes of the carried files, which all lie in main memory. A file named
// more than once is read once; and a file is weighed against what memory the
// files before it left before it is read, so a large file named many times
// is refused at once rather than read each time.
class CarriedFileReader {
 public:
  explicit CarriedFileReader(Diagnostics& diagnostics) : diagnostics_(diagnostics) {}

  // The file's bytes, or null after reporting why not (error 201).
  const std::vector<uint8_t>* read(const fs::path& path) {
    auto found = files_.find(path.lexically_normal());
    std::uintmax_t size = 0;
    if (found != files_.end()) {
      size = found->second.size();
    } else {
      std::error_code ec;
      size = fs::file_size(path, ec);
      if (ec) size = 0;  // the reading below tells why
    }
    if (!fits(path, size)) return nullptr;
    if (found == files_.end()) {
      std::string error;
      std::optional<std::vector<uint8_t>> bytes = readFileBytes(path, error);
      if (!bytes) {
        diagnostics_.unrelatedError(201, kNoPos, "--file: " + error);
        return nullptr;
      }
      if (!fits(path, bytes->size())) return nullptr;  // it grew since its size was taken
      found = files_.emplace(path.lexically_normal(), std::move(*bytes)).first;
    }
    carried_ += found->second.size();
    return &found->second;
  }

 private:
  // Whether a file of `size` bytes fits beside the files carried so far;
  // reports it when not.
  bool fits(const fs::path& path, std::uintmax_t size) {
    if (carried_ + size <= kMaxProgramBytes) return true;
    std::string text = "--file: '" + pathText(path) + "' takes " + std::to_string(size) + " bytes";
    if (carried_ != 0) text += ", and the files carried before it " + std::to_string(carried_);
    text += ": more than the " + programMemoryText();
    diagnostics_.unrelatedError(201, kNoPos, text);
    return false;
  }

  Diagnostics& diagnostics_;
  std::map<fs::path, std::vector<uint8_t>> files_;
  std::uintmax_t carried_ = 0;
};

}  // namespace

void TableEmitter::emitLineMap() {
  assembler_.splitPoint();
  assembler_.comment("where the lines are");
  assembler_.defineLabel(runtimeSymbol(kvl_linemap), kNoPos);

  // The length of every line's code: the bytes of its items up to the next
  // line's first item (the last line's up to the end of the code).
  struct Mapped {
    uint32_t number;
    size_t length;
  };
  std::vector<Mapped> mapped;
  for (size_t i = 0; i < code_.lineStarts.size(); ++i) {
    const size_t from = code_.lineStarts[i].second;
    const size_t to =
        i + 1 < code_.lineStarts.size() ? code_.lineStarts[i + 1].second : code_.codeEnd;
    size_t length = 0;
    for (size_t item = from; item < to; ++item)
      length += static_cast<size_t>(Assembler::itemSize(assembler_.items()[item]));
    if (length != 0) mapped.push_back({code_.lineStarts[i].first, length});
  }

  if (mapped.empty())
    assembler_.word(AsmExpr::number(0), kNoPos);
  else
    assembler_.word(AsmExpr::of(lineLabel(mapped.front().number)), kNoPos);
  uint32_t previous = 0;
  std::vector<uint8_t> entries;
  for (const Mapped& line : mapped) {
    const uint32_t step = line.number - previous;
    if (line.length <= 255 && step >= 1 && step <= 255) {
      entries.push_back(static_cast<uint8_t>(line.length));
      entries.push_back(static_cast<uint8_t>(step));
    } else {
      entries.push_back(0);
      entries.push_back(static_cast<uint8_t>(line.length & 0xFF));
      entries.push_back(static_cast<uint8_t>((line.length >> 8) & 0xFF));
      entries.push_back(static_cast<uint8_t>(line.number & 0xFF));
      entries.push_back(static_cast<uint8_t>((line.number >> 8) & 0xFF));
    }
    previous = line.number;
  }
  entries.insert(entries.end(), {0, 0, 0});
  assembler_.bytes(entries, kNoPos);
}

void TableEmitter::emitCarriedFiles() {
  if (options_.files.empty()) {
    defineEquateNumber(kvl_files, 0);
    return;
  }
  assembler_.splitPoint();
  assembler_.comment("files carried in the program");
  assembler_.defineLabel(runtimeSymbol(kvl_files), kNoPos);
  assembler_.bytes({static_cast<uint8_t>(options_.files.front().device)}, kNoPos);
  std::vector<std::pair<int32_t, int32_t>> bounds;
  for (const CarriedFile& file : options_.files) {
    std::vector<uint8_t> name(file.name.begin(), file.name.end());
    name.push_back(0x9B);
    assembler_.bytes(name, kNoPos);
    const int32_t start = assembler_.newLabel("");
    const int32_t end = assembler_.newLabel("");
    assembler_.word(AsmExpr::of(start), kNoPos);
    assembler_.word(AsmExpr::of(end), kNoPos);
    bounds.emplace_back(start, end);
  }
  assembler_.bytes({0}, kNoPos);
  CarriedFileReader reader(diagnostics_);
  for (size_t i = 0; i < options_.files.size(); ++i) {
    const std::vector<uint8_t>* bytes = reader.read(options_.files[i].file);
    if (!bytes) continue;
    assembler_.splitPoint();
    assembler_.defineLabel(bounds[i].first, kNoPos);
    assembler_.bytes(*bytes, kNoPos);
    assembler_.defineLabel(bounds[i].second, kNoPos);
  }
}

}  // namespace kvl

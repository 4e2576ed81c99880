#include "driver/compile.h"
#include "driver/generate_program.h"

#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <system_error>
#include <utility>

#include "asm/asm_source.h"
#include "asm/assembler.h"
#include "asm/executable.h"
#include "asm/layout.h"
#include "asm/memory_checks.h"
#include "asm/segments.h"
#include "basic/charset.h"
#include "basic/include.h"
#include "basic/parser.h"
#include "driver/launch.h"
#include "driver/pack.h"
#include "driver/program_listing.h"
#include "driver/source_loading.h"
#include "driver/source_options.h"
#include "runtime/program_labels.h"
#include "sim/run.h"
#include "support/files.h"
#include "support/paths.h"
#include "support/platform.h"
#include "support/text.h"

namespace kvl {
namespace fs = std::filesystem;

namespace {

// ---------------------------------------------------------------------------
// Outputs against inputs.

// One file the compilation may write: the option that names it and its path.
struct NamedPath {
  std::string option;
  fs::path path;
};

// The outputs in the order they are checked; -o is left out when nothing will
// be written to it.
std::vector<NamedPath> outputsOf(const Options& options) {
  std::vector<NamedPath> outputs;
  if (!options.xexListOnly) outputs.push_back({"-o", options.output});
  outputs.push_back({"--list", options.list});
  outputs.push_back({"--save", options.save});
  outputs.push_back({"--listing", options.listing});
  outputs.push_back({"--map", options.map});
  outputs.push_back({"--lab", options.labels});
  outputs.push_back({"--mads", options.mads});
  outputs.push_back({"--sim-profile", options.simProfile});
  return outputs;
}

// Whether both paths exist and are one file (also through links); never
// fails.
bool sameExistingFile(const fs::path& a, const fs::path& b) {
  if (!pathExists(a) || !pathExists(b)) return false;
  std::error_code ec;
  const bool same = fs::equivalent(a, b, ec);
  return !ec && same;
}

// Whether two outputs would land in one file: the same existing regular file,
// or, for a file not there yet, the same place once both are made absolute.
// Devices and pipes (/dev/null) take any number of writers.
bool sameOutputFile(const fs::path& a, const fs::path& b) {
  if (platform::isDevice(a) || platform::isDevice(b)) return false;
  std::error_code ec;
  const fs::file_status statusA = fs::status(a, ec);
  const fs::file_status statusB = fs::status(b, ec);
  if (fs::exists(statusA) && fs::exists(statusB)) {
    if (!fs::is_regular_file(statusA) || !fs::is_regular_file(statusB)) return false;
    return sameExistingFile(a, b);
  }
  if (fs::exists(statusA) != fs::exists(statusB)) return false;
  const fs::path canonicalA = fs::weakly_canonical(fs::absolute(a, ec), ec);
  if (ec) return false;
  const fs::path canonicalB = fs::weakly_canonical(fs::absolute(b, ec), ec);
  if (ec) return false;
  return canonicalA == canonicalB;
}

// The host file behind a program path: the disk image for a file on one
// ("games.atr:SNAKE.BAS" is read from games.atr), else the path itself.
fs::path hostFileOf(const fs::path& path) {
  if (const std::optional<ImagePath> split = splitImagePath(pathText(path)))
    return pathFromText(split->imagePath);
  return path;
}

void reportOutputIsInput(const NamedPath& output, Diagnostics& diagnostics) {
  std::string text = output.option + " " + pathText(output.path) +
                     " is the input: writing it would destroy the program being read";
  if (output.option == "-o") text += " (give -o with another name)";
  diagnostics.unrelatedError(202, SourcePos{}, text);
}

void reportOutputIsRead(const NamedPath& output, const std::string& readBy,
                        Diagnostics& diagnostics) {
  std::string text = output.option + " " + pathText(output.path) + " is read too (" + readBy +
                     "): writing it would destroy a file the compilation needs";
  if (output.option == "-o") text += " (give -o with another name)";
  diagnostics.unrelatedError(202, SourcePos{}, text);
}

// The outputs against the other files the compilation reads, and against
// each other. Also run once the program's REM @COMPILE lines have had their
// say, since they may name --charmap, --embed, --file, --atr and --dos.
// Outputs named in `refused` were reported already and are not reported
// again. True when it reported an error.
bool checkOutputsAgainstReads(const Options& options, Diagnostics& diagnostics,
                              std::set<std::string> refused = {}) {
  const int before = diagnostics.errors;
  const std::vector<NamedPath> outputs = outputsOf(options);
  // The other files the compilation reads.
  std::vector<NamedPath> reads;
  if (!options.charmap.empty() && options.inputKind.value != InputKind::Assembler)
    reads.push_back({"--charmap", resolveProgramPath(options, options.charmap)});
  for (const EmbedSpec& embed : options.embed)
    reads.push_back({"--embed", resolveProgramPath(options, embed.file)});
  for (const CarriedFile& carried : options.files)
    reads.push_back({"--file", resolveProgramPath(options, carried.file)});
  if (!options.atr.empty()) reads.push_back({"--atr", resolveProgramPath(options, options.atr)});
  if (!options.dos.empty()) reads.push_back({"--dos", resolveProgramPath(options, pathFromText(options.dos))});
  if (!options.rom.empty()) reads.push_back({"--rom", options.rom});
  if (!options.simInput.empty()) reads.push_back({"--sim-input", options.simInput});
  // The command line's own files: whoever runs it again needs them.
  for (const fs::path& response : options.responseFiles) {
    std::string word = pathText(response);
    word.insert(word.begin(), '@');
    reads.push_back({std::move(word), response});
  }
  for (const NamedPath& output : outputs) {
    if (output.path.empty()) continue;
    for (const NamedPath& read : reads)
      if (sameExistingFile(output.path, read.path)) {
        reportOutputIsRead(output, read.option, diagnostics);
        refused.insert(output.option);
        break;
      }
  }

  // Two outputs in one file: the second would overwrite the first. The --atr
  // image is written too, after -o; an image that exists already is read
  // first, and was checked as such above.
  std::vector<NamedPath> written;
  for (const NamedPath& output : outputs)
    if (!output.path.empty()) written.push_back(output);
  if (!options.atr.empty()) {
    const fs::path image = resolveProgramPath(options, options.atr);
    if (!pathExists(image)) written.push_back({"--atr", image});
  }
  for (size_t i = 0; i < written.size(); ++i) {
    if (refused.count(written[i].option)) continue;
    for (size_t k = 0; k < i; ++k)
      if (!refused.count(written[k].option) && sameOutputFile(written[i].path, written[k].path)) {
        diagnostics.unrelatedError(202, SourcePos{},
                                   written[i].option + " " + pathText(written[i].path) +
                                       " is also the file of " + written[k].option +
                                       ": two outputs cannot share one file");
        break;
      }
  }

  return diagnostics.errors != before;
}

// After the executable is written: the copy on the --atr disk image, the -v
// line about the file and the --sim run of its segments, each only while no
// error has been counted (a file that could not be written is one).
void deliverExecutable(const Options& options, const Assembler& assembler,
                       const ProgramLabels& labels, const WrittenExecutable& written,
                       CompileResult& result, Diagnostics& diagnostics) {
  if (!written.memoryReport.empty()) result.stderrText = written.memoryReport;
  if (diagnostics.errors != 0) return;
  if (!options.atr.empty()) result.runTarget = runStoreOnAtr(options, written.xex, diagnostics);
  if (options.verbose && diagnostics.errors == 0) {
    writeStderr(writtenLine(options, written));
    printScrambleReport(options, written.scrambled);
  }
  if (!options.sim || diagnostics.errors != 0) return;
  std::optional<uint16_t> end;
  if (const std::optional<int32_t> value = assembler.labelValue(labels.programEnd))
    end = static_cast<uint16_t>(*value);
  runInSimulator(options, written.segments, assembler.runAddress(), end, result, diagnostics);
}

}  // namespace

bool checkOutputsAgainstInput(const Options& options, Diagnostics& diagnostics) {
  const std::vector<NamedPath> outputs = outputsOf(options);

  // The program itself, and for a file on a disk image the image it is read
  // from (the input path then names no host file).
  std::vector<fs::path> programFiles{options.input};
  const bool readFromImage = !options.fromCp1250 && splitImagePath(pathText(options.input));
  if (readFromImage) programFiles.push_back(hostFileOf(options.input));
  std::set<std::string> refused;
  for (const NamedPath& output : outputs) {
    if (output.path.empty()) continue;
    for (const fs::path& input : programFiles)
      if (sameExistingFile(output.path, input)) {
        reportOutputIsInput(output, diagnostics);
        refused.insert(output.option);
        break;
      }
  }

  checkOutputsAgainstReads(options, diagnostics, std::move(refused));
  return diagnostics.errors != 0;
}

bool checkOutputsAgainstIncludes(const Options& options, const InputFiles& inputs,
                                 const SourceFile& program, Diagnostics& diagnostics) {
  const int before = diagnostics.errors;
  for (const NamedPath& output : outputsOf(options)) {
    if (output.path.empty()) continue;
    // A file included many times is asked about once.
    std::set<fs::path::string_type> asked;
    for (const std::unique_ptr<SourceFile>& file : inputs.files) {
      if (file.get() == &program) continue;
      const fs::path host = hostFileOf(file->path);
      if (!asked.insert(host.native()).second) continue;
      if (sameExistingFile(output.path, host)) {
        reportOutputIsRead(output, "INCLUDE " + file->name, diagnostics);
        break;
      }
    }
  }
  return diagnostics.errors != before;
}

CompileOutput compileBasic(const Options& options, const SourceFile& program,
                           const std::vector<LineRef>& lines, const Charmap* charmap,
                           InputFiles& inputs, Assembler& assembler, Diagnostics& diagnostics) {
  const Dialect dialect = options.dialect.value;
  const int extensions = (options.modern ? 2 : 0) + (options.xmem ? 1 : 0);
  auto parser = std::make_unique<Parser>(&program, &diagnostics, dialect, extensions,
                                         options.noLineNumbers, charmap, &lines);
  parser->quirks = options.quirks;
  parser->strict = options.strict;
  parser->intMode = options.intMode;
  const Program parsed = parser->parseProgram();

  if (options.verbose && dialect == Dialect::TurboBasic) {
    std::string line = "Turbo-BASIC XL:";
    for (const std::string& word : parser->lexer.turboWordsUsed) line += " " + word;
    if (parser->lexer.turboWordsUsed.empty()) line += " nothing of its own";
    writeStderr(line + "\n");
  }
  if (diagnostics.errors != 0) return CompileOutput{};

  return generateProgram(options, parsed, inputs, assembler, diagnostics);
}

namespace {

const Charmap* usedCharmap(const Charmap& charmap) {
  return !charmap.codes.empty() || charmap.screenCodes ? &charmap : nullptr;
}

// The flat line list, INCLUDE expanded.
std::vector<LineRef> expandProgramLines(const Options& options, const SourceFile& program,
                                        InputFiles& inputs, Diagnostics& diagnostics) {
  const bool assemblerInput = options.inputKind.value == InputKind::Assembler;
  IncludeExpander expander(
      inputs, diagnostics,
      chooseIncludeMode(assemblerInput || program.fromSaved, options.noLineNumbers, options.modern,
                        options.quirks));
  expander.expandLines(program, 0);
  return std::move(expander.lines);
}

// The code, its layout and the final assembly with the checks of the
// assembled image. True when it was assembled.
bool assembleProgram(const Options& options, const SourceFile& program,
                     const std::vector<LineRef>& lines, const Charmap* charmap, InputFiles& inputs,
                     const std::vector<AddressRange>& reserved, Assembler& assembler,
                     MemoryImage& image, CompileOutput& output, Diagnostics& diagnostics) {
  // The code.
  const bool assemblerInput = options.inputKind.value == InputKind::Assembler;
  if (!assemblerInput) assembler.setProgramMemory(ProgramMemory{options.ramtop, options.origin});
  if (assemblerInput) {
    assembleSource(program, assembler, diagnostics);
    output.labels = programLabelsByName(assembler);
  } else {
    output = compileBasic(options, program, lines, charmap, inputs, assembler, diagnostics);
  }

  // The layout.
  layoutProgram(options, reserved, output.labels, assembler, diagnostics);

  // The final assembly and the checks.
  if (diagnostics.errors != 0 || !assembler.assemble(image)) return false;
  checkMemoryTop(options, assembler, output.labels, diagnostics);
  checkXmRoutines(assembler, output.labels, diagnostics);
  if (output.movesMemTop) warnPoke106(assembler, output.labels, diagnostics);
  return true;
}

// Whether the program compiles with --quirks added to its options: the
// steps of compileProgram up to the assembled image and its checks, stopped
// at the first error, with nothing printed and nothing written. The code
// generator refuses some forms only once the parse is through (RUN with a
// file name), so the parse alone cannot tell.
bool compilesWithQuirks(const Options& options, const SourceFile& program, InputFiles& inputs) {
  if (options.quirks) return false;  // this was that compilation
  Options withQuirks = options;
  withQuirks.quirks = true;
  withQuirks.verbose = false;
  Diagnostics quiet(&inputs.files);
  quiet.sink = nullptr;
  quiet.maxErrors = 1;
  quiet.warningsAsErrors = options.werror;
  try {
    Charmap charmap;
    if (!loadCharmap(withQuirks, charmap, quiet)) return false;
    const std::vector<LineRef> lines = expandProgramLines(withQuirks, program, inputs, quiet);
    if (quiet.errors != 0) return false;
    Assembler assembler(quiet);
    CompileOutput output;
    auto image = std::make_unique<MemoryImage>();
    return assembleProgram(withQuirks, program, lines, usedCharmap(charmap), inputs,
                           reservedRanges(withQuirks), assembler, *image, output, quiet) &&
           quiet.errors == 0;
  } catch (const CompilationAborted&) {
    return false;
  }
}

// When every error of the compilation is one that --quirks takes, and the
// program compiles with --quirks, it is one the interpreter runs: say once,
// after the errors, how to compile it so.
void noteTheWayOutByQuirks(Diagnostics& diagnostics, const Options& options,
                           const SourceFile* program, InputFiles& inputs) {
  if (diagnostics.errors == 0 || diagnostics.errors != diagnostics.quirkErrors) return;
  if (!program || !compilesWithQuirks(options, *program, inputs)) return;
  int file = 0;
  for (const Diagnostic& d : diagnostics.all)
    if (d.severity == Error) {
      file = d.where.file;
      break;
    }
  diagnostics.note(SourcePos{file, 0, 0},
                   "--quirks compiles this program as the interpreter runs it");
}

}  // namespace

bool compileProgram(const Options& options, const SourceFile& program, InputFiles& inputs,
                    CompileResult& result, Diagnostics& diagnostics) {
  const bool assemblerInput = options.inputKind.value == InputKind::Assembler;

  // 1. The character map.
  Charmap charmap;
  if (!loadCharmap(options, charmap, diagnostics)) return false;

  // 2. The flat line list, INCLUDE expanded.
  const std::vector<LineRef> lines = expandProgramLines(options, program, inputs, diagnostics);

  // 3. Stop after errors, and before anything is written over a file that
  // INCLUDE read.
  if (diagnostics.errors != 0) return false;
  if (checkOutputsAgainstIncludes(options, inputs, program, diagnostics)) return false;

  // 4. What is being read.
  if (options.verbose) {
    const char* language =
        assemblerInput ? "assembler source" : dialectName(options.dialect.value);
    writeStderr("reading " + program.name + " (" + std::to_string(program.lines.size()) +
                " lines, " + (program.encoding == SourceEncoding::Atascii ? "ATASCII" : "text") +
                (program.fromSaved ? ", SAVEd" : "") + ", " +
                language + ")\n");
    if (program.savedBytesIgnored != 0)
      writeStderr(program.name + ": " + std::to_string(program.savedBytesIgnored) +
                  " byte(s) after the end of the SAVEd program ignored\n");
    for (const LineRef& ref : lines)
      if (ref.file != &program && ref.line == 1)
        writeStderr("including " + ref.file->name + " (" + std::to_string(ref.file->lines.size()) +
                    " lines)\n");
  }

  // 5. --save and --list; their errors keep the assembly below from running.
  writeSaved(options, program, diagnostics);
  writeList(options, lines, usedCharmap(charmap), diagnostics);

  // 6. Listing or saving an XEX's program is the whole job.
  if (options.xexListOnly) return true;

  // 7. The code, the layout, the final assembly and its checks.
  const std::vector<AddressRange> reserved = reservedRanges(options);
  Assembler assembler(diagnostics);
  CompileOutput output;
  auto image = std::make_unique<MemoryImage>();
  const bool assembled = assembleProgram(options, program, lines, usedCharmap(charmap), inputs,
                                         reserved, assembler, *image, output, diagnostics);

  // 8. The text outputs.
  if (assembled) {
    if (!options.listing.empty()) writeTextFile(options.listing, assembler.listing(), diagnostics);
    if (!options.map.empty()) writeTextFile(options.map, assembler.symbolList(), diagnostics);
    if (!options.labels.empty()) writeTextFile(options.labels, assembler.labelTable(), diagnostics);
    if (!options.mads.empty()) writeTextFile(options.mads, assembler.madsSource(), diagnostics);
  }

  // 9. Whether anything goes into the banks or under the ROM.
  bool hasBankData = !output.bankData.empty();
  for (const EmbedSpec& embed : options.embed)
    if (embed.inBankOrUnderRom()) hasBankData = true;

  // 10. --data-only and --code-only.
  if (options.dataOnly && options.codeOnly)
    diagnostics.unrelatedError(200, SourcePos{},
                               "--data-only and --code-only are two files, one each");
  else if (options.dataOnly && assembled && !hasBankData)
    diagnostics.unrelatedError(
        200, SourcePos{},
        "--data-only: this program puts nothing into the banks or under the ROM "
        "(--embed FILE@BANK:ADDR, --text-under-rom, --text-in-banks)");

  // 11. The file, then what becomes of an executable.
  if (assembled && diagnostics.errors == 0) {
    if (options.dataOnly) {
      writeDataOnly(options, assembler, *image, output, reserved, diagnostics);
    } else {
      const WrittenExecutable written =
          writeExecutable(options, assembler, *image, output, reserved, hasBankData, diagnostics);
      deliverExecutable(options, assembler, output.labels, written, result, diagnostics);
    }
  }
  return true;
}

CompileResult compile(const Options& original, std::optional<DiagnosticSink> sink) {
  Options options = original;
  InputFiles inputs;
  Diagnostics diagnostics(&inputs.files);
  diagnostics.maxErrors = options.maxErrors;
  diagnostics.warningsAsErrors = options.werror;
  if (sink) diagnostics.sink = std::move(*sink);
  CompileResult result;
  SourceFile* program = nullptr;

  // The counts of the compilation and, when it got as far as writing its
  // outputs, the texts and the image to boot.
  auto finish = [&](bool keepTexts) {
    noteTheWayOutByQuirks(diagnostics, options, program, inputs);
    CompileResult done;
    done.ok = diagnostics.errors == 0;
    done.errors = diagnostics.errors;
    done.warnings = diagnostics.warnings;
    if (keepTexts) {
      done.stdoutText = std::move(result.stdoutText);
      done.stderrText = std::move(result.stderrText);
      done.runTarget = std::move(result.runTarget);
    }
    return done;
  };

  auto basic = [&options] { return options.inputKind.value != InputKind::Assembler; };
  try {
    if (checkOutputsAgainstInput(options, diagnostics)) return finish(false);

    if (options.pack || options.unpack) {
      packOrUnpack(options, diagnostics);
      return finish(false);
    }

    std::string error;
    program = loadSource(options, inputs, error);
    if (!program) {
      diagnostics.unrelatedError(201, SourcePos{}, error);
      return finish(false);
    }
    if (!program->fromSaved && !program->savedError.empty()) {
      diagnostics.unrelatedError(
          201, SourcePos{},
          program->name + ": a SAVEd program that cannot be read: " + program->savedError);
      return finish(false);
    }

    if (basic() && !options.noSourceOptions &&
        !applySourceOptions(*program, options, diagnostics))
      return finish(false);
    if (checkOutputsAgainstReads(options, diagnostics)) return finish(false);
    options.dialect.value = chooseDialect(options, *program);
    if (basic()) listInStyleOf(*program, options.dialect.value);

    if (options.noLineNumbers && basic()) {
      if (program->fromSaved)
        diagnostics.unrelatedError(
            200, SourcePos{},
            "--no-line-numbers is for a program written as text; this one was SAVEd");
      else if (options.dialect.value != Dialect::TurboBasic)
        diagnostics.unrelatedError(
            200, SourcePos{},
            "--no-line-numbers is for Turbo-BASIC XL: Atari BASIC has only line "
            "numbers to jump to");
      if (diagnostics.errors != 0) return finish(false);
    }

    // The last change to the copy: the files carried for H: and D:, found as
    // the program's paths are. From here on the options are only read.
    for (CarriedFile& carried : options.files)
      carried.file = resolveProgramPath(options, carried.file);
    if (!compileProgram(options, *program, inputs, result, diagnostics)) return finish(false);
  } catch (const CompilationAborted&) {
  }
  return finish(true);
}

}  // namespace kvl

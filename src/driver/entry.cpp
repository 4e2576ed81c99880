#include "driver/entry.h"

#include <cstdio>
#include <exception>
#include <new>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "driver/command_line.h"
#include "driver/compile.h"
#include "driver/launch.h"
#include "driver/option_values.h"
#include "driver/response_files.h"
#include "support/diagnostics.h"
#include "support/files.h"
#include "support/options.h"
#include "support/paths.h"
#include "support/platform.h"
#include "support/text.h"

namespace kvl {
namespace fs = std::filesystem;

namespace {

void writeStdout(std::string_view text) {
  if (!text.empty()) std::fwrite(text.data(), 1, text.size(), stdout);
}

// Writes the line of an error of the command line or the run (error 200 or
// 1) to standard error.
void writeError(int code, const std::string& message) {
  writeStderr(programErrorLine(code, message) + "\n");
}

int commandLineError(const std::string& message) {
  writeError(200, message);
  writeStderr("Try 'Korvale --help'.\n");
  return 2;
}

int runError(const std::string& message) {
  writeError(1, message);
  return 1;
}

// Standard output holds the usage text, the banner or a simulated program's
// output; losing it (a full disk behind a redirection) is a failure.
int finishStdout(int status) {
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
    writeError(1, "cannot write to standard output");
    return 1;
  }
  return status;
}

// Starts an .xex given as the input, after storing it on the --atr image.
// The file is read first in either case: the emulator is not waited for, so
// a file it cannot load would fail where nobody sees it.
int startExecutable(const Options& options) {
  std::string error;
  const std::optional<std::vector<uint8_t>> bytes = readFileBytes(options.input, error);
  if (!bytes) return runError(error);
  fs::path image;
  if (!options.atr.empty()) {
    Diagnostics diagnostics(nullptr);
    try {
      image = runStoreOnAtr(options, *bytes, diagnostics);
    } catch (const CompilationAborted&) {
    }
    if (diagnostics.errors > 0) return 1;
  }
  if (!runEmulator(options, options.input, image, error)) return runError(error);
  return 0;
}

int compileAndRun(const Options& options) {
  const CompileResult result = compile(options);
  writeStderr(result.stderrText);
  if (!result.stdoutText.empty()) {
    writeStdout(result.stdoutText);
    if (finishStdout(0) != 0) return 1;
  }
  if (!result.ok) return 1;
  if (options.run && !options.xexListOnly) {
    std::string error;
    if (!runEmulator(options, options.output, result.runTarget, error)) return runError(error);
  }
  return 0;
}

int runWords(const std::vector<std::string>& arguments) {
  std::vector<std::string> words;
  std::vector<fs::path> responseFiles;
  std::string error;
  if (!expandResponseFiles(arguments, words, responseFiles, error)) {
    writeError(200, error);
    return 2;
  }

  Options options;
  if (!parseCommandLine(words, options, error)) return commandLineError(error);
  options.responseFiles = std::move(responseFiles);

  if (!options.help && !options.version && options.dir.empty()) {
    if (options.input.empty()) return commandLineError("no input file");
    const std::string extension = inputExtension(options.input);
    if (!options.inputKind.set)
      options.inputKind.value =
          extension == ".asm" || extension == ".a65" ? InputKind::Assembler : InputKind::Basic;
    if (options.output.empty() && options.inputKind.value == InputKind::Basic &&
        extension == ".xex" && (!options.list.empty() || !options.save.empty()))
      options.xexListOnly = true;
    if (options.output.empty()) options.output = defaultOutputPath(options.input);
  }

  if (options.help) {
    writeStdout(bannerText());
    writeStdout(usageText());
    return finishStdout(0);
  }
  if (options.version) {
    writeStdout(bannerText());
    return finishStdout(0);
  }
  if (!options.dir.empty()) return finishStdout(runListDisk(options));
  if (options.run && inputExtension(options.input) == ".xex" && options.list.empty() &&
      options.save.empty())
    return startExecutable(options);
  return compileAndRun(options);
}

// The extension of a file name as the driver tests it: from the last dot on,
// unless that dot is the name's first byte.
std::string_view extensionOf(std::string_view name) {
  const std::size_t dot = name.rfind('.');
  if (dot == std::string_view::npos || dot == 0) return {};
  return name.substr(dot);
}

}  // namespace

std::string inputExtension(const fs::path& input) {
  const std::string text = pathText(input);
  // A file on a disk image is tested as the image, even when the name inside
  // the image holds a directory.
  if (splitImagePath(text)) return ".atr";
  std::string_view name = std::string_view(text).substr(lastElementStart(text));
  name = name.substr(0, name.find(':'));
  return toLower(extensionOf(name));
}

fs::path defaultOutputPath(const fs::path& input) {
  std::string text = pathText(input);
  const std::size_t colon = text.rfind(':');
  std::size_t nameStart = 0;
  if (colon != std::string::npos && colon >= 2) {
    // The file's name inside a disk image, without the directories inside
    // the image, so the executable lands in the current directory.
    text = text.substr(colon + 1);
    const std::size_t separator = text.find_last_of("/>\\");
    if (separator != std::string::npos) text = text.substr(separator + 1);
  } else {
    nameStart = lastElementStart(text);
  }
  const std::string_view extension = extensionOf(std::string_view(text).substr(nameStart));
  text.resize(text.size() - extension.size());
  text += ".xex";
  return pathFromText(text);
}

int runMain(int argc, char** argv) {
  try {
    platform::useBinaryStandardStreams();
    return runWords(platform::programArguments(argc, argv));
  } catch (const CompilationAborted&) {
    // Its diagnostic has been printed already.
    return 1;
  } catch (const std::bad_alloc&) {
    writeError(1, "out of memory");
    return 1;
  } catch (const std::exception& e) {
    writeError(1, e.what());
    return 1;
  } catch (...) {
    writeError(1, "unexpected failure");
    return 1;
  }
}

}  // namespace kvl

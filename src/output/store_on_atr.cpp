// Storing the executable on a disk image so that the disk's DOS starts it.

#include "output/store_on_atr.h"

#include <cstdio>
#include <system_error>

#include "asm/xex.h"
#include "support/files.h"
#include "support/paths.h"
#include "support/support_files.h"
#include "support/text.h"

namespace kvl::output {

namespace fs = std::filesystem;

namespace {

// Puts one executable on an ATR image under a name derived from the output path and the DOS found
// on the disk. storeOnAtr drives the work: it locks the image path, opens the image or a boot
// template in memory, asks detectDos and autorunName what to write, and lets storeProgram write
// it. The changed disk is then turned back into file bytes and reread by readBack, and an empty
// result there is what lets the image file be replaced. Steps report failure through a shared
// error string, which ends up in a diagnostic, and the early returns yield an empty path.
constexpr uint8_t kEol = 0x9B;

// One row of the table below: `name` must equal the --dos text exactly, and `path` is a relative
// path that goes both to the finder and into the error message.
struct DosTemplate {
  const char* name;
  const char* path;
};

// The DOS boot disks --dos names, looked up by the support-file search.
constexpr DosTemplate kTemplates[] = {
    {"dos25", "external/dos/Atari DOS 2/Atari DOS II Vers. 2.5.atr"},
    {"mydos", "external/dos/MyDOS/MyDos-4.55.atr"},
    {"sparta", "external/dos/SpartaDOS/Spartados_3.2g.atr"},
    {"bwdos", "external/dos/Bw Dos/Bw DOS 1.30 A.atr"},
    {"litedos", "external/dos/LiteDOS/LiteDOS-SE (DUP-fix build 2022-02-07).atr"},
    {"wolfdos", "external/dos/WolfDOS/WDOS.atr"},
};

// The text must be longer than the suffix, so ".atr" alone is no file name here. Mixed case such
// as "disk.Atr" does not match and is then looked up as a template name.
bool endsWithAtr(const std::string& text) {
  if (text.size() <= 4) return false;
  const std::string end = text.substr(text.size() - 4);
  return end == ".atr" || end == ".ATR";
}

// The disk a new image is made from; none after error 200.
std::optional<fs::path> templateDisk(const Options& options, Diagnostics& diagnostics,
                                     const TemplateFinder& findTemplate) {
  const std::string text = options.dos.empty() ? std::string("dos25") : options.dos;
  // A path given by the user skips the table and the search. Whether it can be read shows only in
  // storeOnAtr, which reports 201 rather than 200.
  if (endsWithAtr(text)) return resolveProgramPath(options, pathFromText(text));
  for (const DosTemplate& entry : kTemplates) {
    if (text != entry.name) continue;
    std::vector<fs::path> searched;
    if (std::optional<fs::path> found = findTemplate({pathFromText(entry.path)}, searched)) return found;
    std::string places;
    for (const fs::path& place : searched) places += (places.empty() ? "" : ", ") + pathText(place);
    diagnostics.unrelatedError(200, SourcePos{},
                               "--dos " + text + ": the boot disk '" + entry.path +
                                   "' was not found; looked in " + places);
    return std::nullopt;
  }
  // The names in this message are written out by hand, so a new row in kTemplates needs its name
  // added here too.
  diagnostics.unrelatedError(
      200, SourcePos{},
      "--dos " + text +
          ": no such disk (dos25, mydos, sparta, bwdos, litedos, wolfdos, or an .atr "
          "file)");
  return std::nullopt;
}

const char* const kNothingWritten = "; nothing was written";

// The image file about to be written, read as --dir will read it: the
// refusal of the store when the disk does not read whole, or has lost or
// changed a file the reading before the store found, or does not hold
// the stored files as they were stored; empty when it is sound.
std::string readBack(const std::vector<uint8_t>& atr, const DiskReading& before,
                     const std::vector<StoredFile>& stored) {
  // A disk that was already faulty before the store is refused first, because the comparison below
  // needs a full earlier reading to measure against.
  if (!before.fault.empty()) return "the disk is damaged: " + before.fault + kNothingWritten;
  std::string error;
  std::optional<DiskImage> disk = parseAtrImage(atr, error);
  std::unique_ptr<DiskFileSystem> fileSystem;
  if (disk) fileSystem = openFileSystem(*disk, error);
  // `error` is used only when parsing or opening failed; otherwise the verdict comes from
  // comparing both readings and the stored files.
  const std::string fault = fileSystem ? readBackFault(before, readWholeDisk(*fileSystem), stored)
                                       : "cannot be opened: " + error;
  return fault.empty() ? fault : "the disk, read back after the store, " + fault + kNothingWritten;
}

// Whether the root directory holds a file of that name.
bool holdsFile(const DiskFileSystem& fileSystem, const std::string& name) {
  // A directory that cannot be listed counts as not holding the file. The answer only decides
  // whether the verbose "replaced" message is printed.
  std::string error;
  const auto entries = fileSystem.listDirectory("", error);
  if (!entries) return false;
  for (const DirectoryEntry& entry : *entries)
    if (!entry.isDirectory && entry.name == name) return true;
  return false;
}

}  // namespace

// Other characters are dropped, and digits are dropped until a letter has been taken.
// "2nd-Game_v1.xex" loses its leading 2, the hyphen and the underscore and gives "NDGAMEV1", which
// is exactly the limit of 8.
std::string dosFileName(const fs::path& executable) {
  const std::string stem = pathText(executable.stem());
  std::string name;
  for (const char c : stem) {
    const char upper = toUpper(c);
    if ((upper >= 'A' && upper <= 'Z') || (isDigit(upper) && !name.empty())) name.push_back(upper);
    if (name.size() == 8) break;
  }
  return name.empty() ? "PROGRAM" : name;
}

// The kind of file system narrows the choice, then a file on the disk or its first byte settles
// it. The answer selects the naming rule in autorunName, so a new DosKind needs a case there and
// in dosName as well.
DosKind detectDos(const DiskFileSystem& fileSystem, const DiskImage& image) {
  std::string error;
  switch (fileSystem.kind()) {
    case kDos2Kind: {
      const std::optional<std::vector<uint8_t>> dos = fileSystem.readFile("DOS.SYS", error);
      if (!dos) return DosKind::None;
      // The first marker found wins, so a DOS.SYS holding both counts as WolfDOS. One holding
      // neither is taken for Atari DOS 2.
      if (containsBytes(*dos, "*WR0")) return DosKind::WolfDos;
      if (containsBytes(*dos, "*AR0")) return DosKind::MyDos;
      return DosKind::AtariDos2;
    }
    case kSpartaKind: {
      // The root is searched before the DOS directory, and the first file with extension DOS
      // decides: a name like "XBW130.DOS" means BW-DOS, another name SpartaDOS. A directory that
      // cannot be listed is passed over.
      for (const char* directory : {"", "DOS"}) {
        const auto entries = fileSystem.listDirectory(directory, error);
        if (!entries) continue;
        for (const DirectoryEntry& entry : *entries) {
          if (entry.isDirectory || extensionOf(entry.name) != "DOS") continue;
          return entry.name.rfind("XBW", 0) == 0 ? DosKind::BwDos : DosKind::SpartaDos;
        }
      }
      return DosKind::None;
    }
    case kLiteDosKind:
      // A LiteDOS disk without its boot code has a zero first byte.
      return !image.bytes.empty() && image.bytes[0] != 0 ? DosKind::LiteDos : DosKind::None;
    default: return DosKind::None;
  }
}

const char* dosName(DosKind kind) {
  switch (kind) {
    case DosKind::AtariDos2: return "Atari DOS 2";
    case DosKind::MyDos: return "MyDOS";
    case DosKind::WolfDos: return "WolfDOS";
    case DosKind::SpartaDos: return "SpartaDOS";
    case DosKind::BwDos: return "BW-DOS";
    case DosKind::LiteDos: return "LiteDOS";
    default: return "no DOS";
  }
}

// SpartaDOS and BW-DOS get a .COM file plus a STARTUP.BAT line, Atari DOS 2 gets one fixed name
// whatever the base is, and the other three get a numbered extension chosen from what the root
// already holds.
AutorunName autorunName(const DiskFileSystem& fileSystem, DosKind kind, const std::string& base) {
  const std::string name = toUpper(base.empty() ? std::string("AUTORUN") : base);
  AutorunName result;
  switch (kind) {
    case DosKind::SpartaDos:
    case DosKind::BwDos:
      result.fileName = name + ".COM";
      result.command = name;
      return result;
    case DosKind::MyDos:
    case DosKind::WolfDos:
    case DosKind::LiteDos: break;
    default: result.fileName = "AUTORUN.SYS"; return result;
  }
  const char* letters = kind == DosKind::MyDos ? "AR" : kind == DosKind::WolfDos ? "WR" : "AU";
  result.viaDosvec = true;
  std::string error;
  const std::vector<DirectoryEntry> entries =
      fileSystem.listDirectory("", error).value_or(std::vector<DirectoryEntry>{});
  // -1 stands for no numbered file yet, which keeps that case apart from a highest number of 0.
  int highest = -1;
  for (const DirectoryEntry& entry : entries) {
    const std::string extension = extensionOf(entry.name);
    if (extension.size() != 3 || extension[0] != letters[0] || extension[1] != letters[1] ||
        !isDigit(extension[2]))
      continue;
    // The same base name keeps its present number, so storing a program again reuses its file name
    // instead of adding a second copy under the next number.
    if (entry.name.substr(0, entry.name.find('.')) == name) {
      result.fileName = entry.name;
      return result;
    }
    highest = std::max(highest, extension[2] - '0');
  }
  // With AR0 and AR3 present the new file gets AR4: gaps are not filled. Without any it gets 0,
  // and after 9 it stays at 9, which keeps the extension at three characters.
  result.fileName = name + "." + letters + std::to_string(highest < 0 ? 0 : std::min(highest + 1, 9));
  return result;
}

bool storeProgram(DiskFileSystem& fileSystem, const AutorunName& name,
                  const std::vector<uint8_t>& xex, std::string& error,
                  std::vector<StoredFile>* stored) {
  const std::vector<uint8_t> bytes = name.viaDosvec ? wrapForDosvec(xex) : xex;
  if (!fileSystem.writeFile(name.fileName, bytes, error, false)) return false;
  // The bytes are recorded as written, after any wrapping, since readBack compares them with what
  // the disk holds.
  if (stored) stored->push_back({name.fileName, bytes});
  if (name.command.empty()) return true;
  // A STARTUP.BAT that cannot be read is treated as empty and a new one is started, so its message
  // must not reach the caller's `error`.
  std::string ignored;
  std::vector<uint8_t> text = fileSystem.readFile("STARTUP.BAT", ignored).value_or(std::vector<uint8_t>{});
  // Its lines end at $9B, or at CR or LF when it was written elsewhere.
  LineReader lines({reinterpret_cast<const char*>(text.data()), text.size()},
                   LineEnds::AnyOrAtascii);
  // Letter case is ignored but the whole line must match. When the command is already there the
  // file stays untouched and is not added to `stored`.
  for (std::string_view line; lines.next(line);)
    if (toUpper(line) == name.command) return true;
  // Without this end mark the command would join an unfinished last line, "DIR" and "GAME"
  // becoming "DIRGAME". The text is changed only after the loop, as the reader was given its
  // buffer.
  if (!text.empty() && text.back() != kEol) text.push_back(kEol);
  text.insert(text.end(), name.command.begin(), name.command.end());
  text.push_back(kEol);
  if (!fileSystem.writeFile("STARTUP.BAT", text, error, true)) return false;
  if (stored) stored->push_back({"STARTUP.BAT", std::move(text)});
  return true;
}

fs::path storeOnAtr(const Options& options, const std::vector<uint8_t>& xex,
                    Diagnostics& diagnostics, const TemplateFinder& findTemplate,
                    std::chrono::milliseconds lockWait) {
  const SourcePos nowhere{};
  fs::path image = options.atr;
  // A relative path that does not exist from the current directory is taken relative to the source
  // file's folder, so a new image is created there too: input "src/game.asm" with "disk.atr" gives
  // "src/disk.atr".
  if (!pathExists(image) && image.is_relative()) image = options.input.parent_path() / options.atr;

  // Runs that store onto the image at the same time take turns from here to
  // the replaced image, so that each reads the image the one before wrote.
  std::string error;
  const platform::FileLock lock = lockForReplacing(image, lockWait, error);
  if (!lock.held()) {
    diagnostics.unrelatedError(202, nowhere, pathText(image) + ": " + error + kNothingWritten);
    return {};
  }

  // `source` is what gets read and `image` is what gets written, so a template is never the target
  // of the write.
  fs::path source = image;
  // Existence is tested again under the lock, because another run may have created the image while
  // this one waited; its disk is then extended instead of starting over from the template.
  if (!pathExists(image)) {
    const std::optional<fs::path> found = templateDisk(options, diagnostics, findTemplate);
    if (!found) return {};
    source = *found;
  }

  const std::optional<std::vector<uint8_t>> file = readFileBytes(source, error);
  std::optional<DiskImage> disk;
  std::unique_ptr<DiskFileSystem> fileSystem;
  if (file) disk = parseAtrImage(*file, error);
  if (disk) fileSystem = openFileSystem(*disk, error);
  if (!fileSystem) {
    diagnostics.unrelatedError(201, nowhere, pathText(source) + ": " + error);
    return {};
  }

  const DosKind kind = detectDos(*fileSystem, *disk);
  const std::string base = dosFileName(options.output);
  AutorunName name;
  if (kind != DosKind::None) {
    name = autorunName(*fileSystem, kind, base);
  } else {
    name.fileName = base + ".XEX";
    diagnostics.warning(219, nowhere,
                        "--atr: " + pathText(source) +
                            " boots no DOS, so nothing starts the program; it is stored as " +
                            name.fileName);
  }

  // Both this test and the full reading below must come before storeProgram, which changes the
  // disk in memory. Afterwards the name would be found every time and there would be no earlier
  // state to compare with.
  const bool replacing = options.verbose && holdsFile(*fileSystem, name.fileName);
  const DiskReading before = readWholeDisk(*fileSystem);
  std::vector<StoredFile> stored;
  std::vector<uint8_t> atr;
  if (storeProgram(*fileSystem, name, xex, error, &stored)) {
    atr = atrFileBytes(*disk);
    error = readBack(atr, before, stored);
  }
  // A message from the store or from readBack stops the write, because the || is decided before
  // writeFileBytes is called.
  if (!error.empty() || !writeFileBytes(image, atr, error)) {
    diagnostics.unrelatedError(202, nowhere, pathText(image) + ": " + error);
    return {};
  }

  // An origin of $1FFF warns and $2000 does not. The image has already been written at this point
  // and its path is still returned.
  if (options.origin < 0x2000 && kind != DosKind::None)
    diagnostics.warning(219, nowhere,
                        "--atr: the program starts at " + formatAddress(options.origin) +
                            ", where the DOS it is booted with lives; it will not be there to use");
  if (replacing) writeStderr("replaced the existing " + name.fileName + " on " + pathText(image) + "\n");
  if (options.verbose)
    writeStderr("stored as " + name.fileName + " on " + pathText(image) + " (" + dosName(kind) +
                ")\n");
  // Without a DOS the file is on the disk all the same; the empty path only tells the caller there
  // is nothing to boot.
  return kind != DosKind::None ? image : fs::path();
}

fs::path storeOnAtr(const Options& options, const std::vector<uint8_t>& xex, Diagnostics& diagnostics) {
  return storeOnAtr(options, xex, diagnostics,
                    [](const std::vector<fs::path>& candidates, std::vector<fs::path>& searched) {
                      // Adapts the support-file search, which takes the list of searched places by
                      // pointer, to the TemplateFinder signature; the lock wait is left at its
                      // default.
                      return findSupportFile(candidates, &searched);
                    });
}

}  // namespace kvl::output

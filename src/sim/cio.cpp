// CIO in the simulator: the trap at CIOV that carries out every command of
// an IOCB in the host, the device get and put for E:, S:, K:, P:, D: and H:,
// and the traps on the put-byte vectors and the K: GET routine.
//
// Everything a program controls is taken as a 16-bit address into the
// machine's memory (buffers wrap at $FFFF), and a file name it gives D: or H:
// is only ever compared with the names of plain entries of the host
// directory, so nothing the program does reaches outside the machine or that
// directory.

#include "sim/cio.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <system_error>
#include <vector>

#include "sim/atari_sim.h"
#include "support/files.h"
#include "support/paths.h"
#include "support/text.h"

namespace kvl::sim {
namespace fs = std::filesystem;

namespace {

// H: keeps a file as host text: EOL and LF change places on the way in
// and on the way out, so a host file's lines read as Atari lines and every
// byte a program writes, LF and EOL included, reads back as it was written.
uint8_t swapLineEnd(uint8_t c) {
  return c == cio::kEol ? cio::kLineFeed : c == cio::kLineFeed ? cio::kEol : c;
}

size_t allFileBytes(const std::map<std::string, std::string>& files) {
  size_t total = 0;
  for (const auto& [name, data] : files) total += data.size();
  return total;
}

}  // namespace

bool isPlainHostName(std::string_view name) {
  if (name.empty() || name == "." || name == "..") return false;
  return name.find_first_of(std::string_view("/\\\0", 3)) == std::string_view::npos;
}

std::optional<fs::path> findHostFile(const fs::path& directory, std::string_view name) {
  if (directory.empty() || !isPlainHostName(name)) return std::nullopt;
  std::error_code ec;
  fs::directory_iterator it(directory, ec);
  if (ec) return std::nullopt;
  std::optional<fs::path> canonicalDirectory;
  std::vector<std::string> matches;
  for (; it != fs::directory_iterator(); it.increment(ec)) {
    if (ec) break;
    const std::string entry = pathText(it->path().filename());
    if (!equalIgnoringCase(entry, name)) continue;
    const fs::file_status own = it->symlink_status(ec);
    if (ec) continue;
    if (fs::is_symlink(own)) {
      // A link is followed only to a regular file in the same directory.
      if (!canonicalDirectory) canonicalDirectory = fs::canonical(directory, ec);
      if (ec || !canonicalDirectory) continue;
      const fs::path target = fs::canonical(it->path(), ec);
      if (ec || target.parent_path() != *canonicalDirectory || !fs::is_regular_file(target, ec)) continue;
    } else if (!fs::is_regular_file(own)) {
      continue;
    }
    matches.push_back(entry);
  }
  if (matches.empty()) return std::nullopt;
  return directory / pathFromText(*std::min_element(matches.begin(), matches.end()));
}

// ---------------------------------------------------------------------------
// Device get and put

int AtariSim::getByte(IocbChannel& channel) {
  switch (channel.kind) {
    case IocbChannel::Editor:
      return nextInputCharacter();
    case IocbChannel::Keyboard:
      return keyboardGet();
    case IocbChannel::Screen:
      return screenGet();
    case IocbChannel::File: {
      const auto it = files.find(channel.name);
      if (it == files.end() || channel.position >= it->second.size()) return -1;
      const uint8_t c = static_cast<uint8_t>(it->second[channel.position++]);
      return channel.translateEol ? swapLineEnd(c) : c;
    }
    default:  // closed, P:
      return -1;
  }
}

uint8_t AtariSim::putByte(IocbChannel& channel, uint8_t value) {
  switch (channel.kind) {
    case IocbChannel::Editor: {
      // A byte the editor refuses (the cursor off the screen) is not output.
      const uint8_t status = editorPut(value);
      if (status == cio::kDone) output += static_cast<char>(value == cio::kEol ? cio::kLineFeed : value);
      return status;
    }
    case IocbChannel::Screen:
      return screenPut(value);
    case IocbChannel::Keyboard:
      return cio::kNotImplemented;
    case IocbChannel::Printer:
      output += static_cast<char>(value == cio::kEol ? cio::kLineFeed : value);
      return cio::kDone;
    case IocbChannel::File: {
      if (!(channel.aux1 & 0x08)) return cio::kWriteNotAllowed;
      if (channel.translateEol) value = swapLineEnd(value);
      auto it = files.find(channel.name);
      if (it == files.end()) {
        if (files.size() >= cio::kMaxFiles) return cio::kDirectoryFull;
        it = files.emplace(channel.name, std::string()).first;
      }
      std::string& data = it->second;
      if (channel.position < data.size()) {
        data[channel.position] = static_cast<char>(value);
      } else {
        // A file grows only up to the simulator's limits.
        if (data.size() >= cio::kMaxFileBytes) return cio::kDiskFull;
        if (data.size() % 65536 == 0 && allFileBytes(files) >= cio::kMaxAllFileBytes) return cio::kDiskFull;
        data += static_cast<char>(value);
      }
      ++channel.position;
      return cio::kDone;
    }
    default:
      return cio::kNotOpen;
  }
}

// ---------------------------------------------------------------------------
// CIOV

namespace {

// The parts of one CIO call.
struct CioCall {
  int channel;
  uint16_t iocb;
  uint8_t command;
  uint16_t buffer;
  uint16_t length;
  uint8_t aux1;  // ICAX1 of the IOCB
  uint16_t count = 0;
};

CioCall readCall(const AtariSim& sim) {
  CioCall call;
  call.channel = (sim.cpu.x >> 4) & 7;
  call.iocb = static_cast<uint16_t>(os::IOCB0 + 16 * call.channel);
  call.command = sim.peek(call.iocb + os::ICCOM);
  call.buffer = sim.peekWord(call.iocb + os::ICBAL);
  call.length = sim.peekWord(call.iocb + os::ICBLL);
  call.aux1 = sim.peek(call.iocb + os::ICAX1);
  return call;
}

// The device and file name OPEN finds in the buffer, upper case.
std::string openName(const AtariSim& sim, const CioCall& call) {
  std::string name;
  for (size_t i = 0; i < cio::kMaxNameLength; ++i) {
    const uint8_t c = sim.peek(call.buffer + i);
    if (c == 0 || c == ' ' || c == cio::kEol) break;
    name += toUpper(static_cast<char>(c));
  }
  return name;
}

// S: OPEN: the GRAPHICS mode of ICAX2 with the options of ICAX1 (text
// window, keeping the screen memory). A display list that would begin
// below APPMHI, on the program's memory, is refused with 147 as the OS
// refuses it: a cleared GRAPHICS 0 screen takes its place and the channel
// stays open on it. Returns the status.
uint8_t openScreenChannel(AtariSim& sim, const CioCall& call, IocbChannel& channel) {
  int mode = sim.peek(call.iocb + os::ICAX2) & 15;
  uint8_t options = mode == 0 ? (call.aux1 & 0x0F) : call.aux1;
  bool window = (options & 0x10) && (mode < 9 || mode > 11);
  uint8_t status = cio::kDone;
  if (sim.displayListStart(mode, window) < sim.peekWord(os::APPMHI)) {
    status = cio::kScreenMemory;
    mode = 0;
    options = 0;
    window = false;
  }
  const GraphicsMode& g = graphicsModes[mode];
  ScreenState& screen = sim.screen;
  screen.open = true;
  screen.mode = static_cast<uint8_t>(mode);
  screen.width = g.width;
  screen.rows = window ? g.rowsWithWindow : g.rows;
  screen.bitsPerPixel = g.bitsPerPixel;
  screen.bytesPerLine = g.bytesPerLine;
  screen.address = sim.openScreen(mode, window);
  if (!(options & 0x20)) sim.clearScreenMemory();
  sim.poke(os::ROWCRS, 0);
  sim.pokeWord(os::COLCRS, mode == 0 ? sim.peek(os::LMARGN) : 0);
  sim.poke(os::TXTROW, 0);
  sim.pokeWord(os::TXTCOL, sim.peek(os::LMARGN));
  channel.kind = IocbChannel::Screen;
  return status;
}

// A file of the host directory that D: or H: names, taken into the
// simulated files the first time it is opened, within the limits.
void takeHostFile(AtariSim& sim, const std::string& fileName) {
  std::map<std::string, std::string>& files = sim.files;
  if (files.count(fileName) || sim.hostDirectory.empty() || fileName.empty() ||
      files.size() >= cio::kMaxFiles)
    return;
  const std::optional<fs::path> host = findHostFile(sim.hostDirectory, fileName);
  if (!host) return;
  std::string error;
  if (auto bytes = readFileBytes(*host, error);
      bytes && allFileBytes(files) + bytes->size() <= cio::kMaxAllFileBytes)
    files.emplace(fileName, std::string(bytes->begin(), bytes->end()));
}

// D: and H: OPEN: read (4, 12), write (8) or append (9); returns the status.
uint8_t openFileChannel(AtariSim& sim, const CioCall& call, const std::string& name,
                        IocbChannel& channel) {
  const size_t colon = name.find(':');
  const std::string fileName = colon == std::string::npos ? std::string() : name.substr(colon + 1);
  channel.name = fileName;
  channel.translateEol = name[0] == 'H';
  takeHostFile(sim, fileName);
  std::map<std::string, std::string>& files = sim.files;
  auto it = files.find(fileName);
  const uint8_t aux1 = call.aux1;
  if ((aux1 & 15) == 4 || aux1 == 12) {
    if (it == files.end()) return cio::kFileNotFound;
  } else if ((aux1 & 15) == 8 || aux1 == 9) {
    if (it == files.end()) {
      if (files.size() >= cio::kMaxFiles) return cio::kDirectoryFull;
      it = files.emplace(fileName, std::string()).first;
    } else if ((aux1 & 15) == 8) {
      it->second.clear();
    }
    if (aux1 == 9) channel.position = it->second.size();
  }
  channel.kind = IocbChannel::File;
  return cio::kDone;
}

// The device of the name's first letter; returns the status.
uint8_t openDevice(AtariSim& sim, const CioCall& call, const std::string& name,
                   IocbChannel& channel) {
  if (name.empty()) return cio::kNoDevice;
  switch (name[0]) {
    case 'E': channel.kind = IocbChannel::Editor; return cio::kDone;
    case 'K': channel.kind = IocbChannel::Keyboard; return cio::kDone;
    case 'P': channel.kind = IocbChannel::Printer; return cio::kDone;
    case 'S': return openScreenChannel(sim, call, channel);
    case 'D':
    case 'H': return openFileChannel(sim, call, name, channel);
    default: return cio::kNoDevice;
  }
}

uint8_t open(AtariSim& sim, const CioCall& call, IocbChannel& channel) {
  if (channel.kind != IocbChannel::Closed) return cio::kAlreadyOpen;
  const std::string name = openName(sim, call);
  channel = IocbChannel{};
  channel.aux1 = call.aux1;
  const uint8_t status = openDevice(sim, call, name, channel);
  // A file that is not there leaves the channel taken, as the OS leaves
  // it: it reads nothing, and a second OPEN is 129 until it is closed. A
  // screen refused for want of memory leaves it open on GRAPHICS 0.
  if (status == cio::kFileNotFound) channel.kind = IocbChannel::File;
  if (status == cio::kDone || status == cio::kFileNotFound || status == cio::kScreenMemory) {
    sim.poke(call.iocb + os::ICHID, static_cast<uint8_t>(call.channel));
    sim.pokeWord(call.iocb + os::ICPTL,
                 channel.kind == IocbChannel::Screen ? os::screenPutVector : os::devicePutVector);
  } else {
    channel = IocbChannel{};
    sim.pokeWord(call.iocb + os::ICPTL, os::closedPutVector);
  }
  return status;
}


// The status of a read or write on a closed channel: 133, whatever ICAX1
// still holds from before, as the OS answers it.
uint8_t closedStatus() { return cio::kNotOpen; }

// The status of a get that found no byte (getByte's negative results).
uint8_t failedGetStatus(int c) {
  return c == -2 ? cio::kBreak : c == -3 ? cio::kCursorOutside : cio::kEndOfFile;
}

uint8_t getRecord(AtariSim& sim, CioCall& call, IocbChannel& channel) {
  if (channel.kind == IocbChannel::Closed) return closedStatus();
  uint8_t status = cio::kDone;
  uint32_t read = 0;
  for (;;) {
    const int c = sim.getByte(channel);
    if (c < 0) {
      status = c == -2 ? cio::kBreak : cio::kEndOfFile;
      break;
    }
    if (channel.kind == IocbChannel::Editor) sim.putByte(channel, static_cast<uint8_t>(c));
    if (read < call.length) sim.poke(call.buffer + read, static_cast<uint8_t>(c));
    ++read;
    if (c == cio::kEol) break;
  }
  if (read <= call.length) {
    call.count = static_cast<uint16_t>(read);
    return status;
  }
  call.count = call.length;
  return status == cio::kDone ? cio::kTruncatedRecord : status;
}

// S: may read and write as the IOCB's ICAX1 says when the call is made, as
// the OS checks it: an XIO that rewrote ICAX1 (XIO 17,#6,0,0,"S:") changes
// what the channel may do from then on.
uint8_t getCharacters(AtariSim& sim, CioCall& call, IocbChannel& channel) {
  if (channel.kind == IocbChannel::Closed) return closedStatus();
  if (channel.kind == IocbChannel::Screen && !(call.aux1 & 0x04)) return cio::kReadNotAllowed;
  if (call.length == 0) {
    const int c = sim.getByte(channel);
    if (c < 0) return failedGetStatus(c);
    sim.cpu.a = static_cast<uint8_t>(c);
    return cio::kDone;
  }
  while (call.count < call.length) {
    const int c = sim.getByte(channel);
    if (c < 0) return c == -2 ? cio::kBreak : cio::kEndOfFile;
    sim.poke(call.buffer + call.count, static_cast<uint8_t>(c));
    ++call.count;
  }
  return cio::kDone;
}

// CIO writes only to a channel whose ICAX1 allows it, whatever the device:
// one opened for reading is refused with 135 before its handler is asked.
bool writeAllowed(const CioCall& call) { return call.aux1 & 0x08; }

// The record's bytes up to its EOL; a record whose length runs out first
// is ended with an EOL of CIO's, as the OS ends it, even when the last
// byte of the length was an EOL itself: that record ends in two.
uint8_t putRecord(AtariSim& sim, CioCall& call, IocbChannel& channel) {
  if (channel.kind == IocbChannel::Closed) return closedStatus();
  if (!writeAllowed(call)) return cio::kWriteNotAllowed;
  uint8_t status = cio::kDone;
  while (call.count < call.length && status == cio::kDone) {
    const uint8_t c = sim.peek(call.buffer + call.count);
    ++call.count;
    status = sim.putByte(channel, c);
    if (c == cio::kEol && call.count < call.length) return status;
  }
  return status == cio::kDone ? sim.putByte(channel, cio::kEol) : status;
}

uint8_t putCharacters(AtariSim& sim, CioCall& call, IocbChannel& channel) {
  if (channel.kind == IocbChannel::Closed) return closedStatus();
  if (!writeAllowed(call)) return cio::kWriteNotAllowed;
  if (call.length == 0) return sim.putByte(channel, sim.cpu.a);
  uint8_t status = cio::kDone;
  while (call.count < call.length && status == cio::kDone) {
    status = sim.putByte(channel, sim.peek(call.buffer + call.count));
    ++call.count;
  }
  return status;
}

void close(AtariSim& sim, const CioCall& call, IocbChannel& channel) {
  channel = IocbChannel{};
  sim.poke(call.iocb + os::ICHID, 0xFF);
  sim.pokeWord(call.iocb + os::ICPTL, os::closedPutVector);
}

// POINT and NOTE: the position as ICAX3 (middle byte), ICAX4 (high) and
// ICAX5 (low).
void point(AtariSim& sim, const CioCall& call, IocbChannel& channel) {
  channel.position = (uint64_t{sim.peek(call.iocb + os::ICAX4)} * 256 +
                      sim.peek(call.iocb + os::ICAX3)) * 256 +
                     sim.peek(call.iocb + os::ICAX5);
}

void note(AtariSim& sim, const CioCall& call, const IocbChannel& channel) {
  sim.poke(call.iocb + os::ICAX3, static_cast<uint8_t>(channel.position >> 8));
  sim.poke(call.iocb + os::ICAX4, static_cast<uint8_t>(channel.position >> 16));
  sim.poke(call.iocb + os::ICAX5, static_cast<uint8_t>(channel.position));
}

// Carries out the command; returns the status.
uint8_t runCommand(AtariSim& sim, CioCall& call, IocbChannel& channel) {
  const bool closed = channel.kind == IocbChannel::Closed;
  switch (call.command) {
    case cio::kOpen: return open(sim, call, channel);
    case cio::kGetRecord: return getRecord(sim, call, channel);
    case cio::kGetCharacters: return getCharacters(sim, call, channel);
    case cio::kPutRecord: return putRecord(sim, call, channel);
    case cio::kPutCharacters: return putCharacters(sim, call, channel);
    case cio::kClose: close(sim, call, channel); return cio::kDone;
    case cio::kDrawTo:
    case cio::kFill:
      if (channel.kind == IocbChannel::Screen) return sim.drawLine(call.command == cio::kFill);
      return closed ? cio::kNotOpen : cio::kDone;
    case cio::kPoint: point(sim, call, channel); return cio::kDone;
    case cio::kNote: note(sim, call, channel); return cio::kDone;
    default: return closed && call.command <= cio::kClose ? cio::kNotOpen : cio::kDone;
  }
}

}  // namespace

bool AtariSim::cioTrap() {
  if (memoryKind != Memory::Flat && !(peek(os::PORTB) & 0x01)) {
    cpu.message = osRomSwitchedOffMessage(cpu.pc);
    return false;
  }
  if (handlerCio()) return true;
  CioCall call = readCall(*this);
  const uint8_t status = runCommand(*this, call, channels[call.channel]);
  poke(call.iocb + os::ICSTA, status);
  if (call.command <= 11 && call.command != cio::kOpen) pokeWord(call.iocb + os::ICBLL, call.count);
  cpu.y = status;
  cpu.p = static_cast<uint8_t>((cpu.p & ~(Cpu6502::flagN | Cpu6502::flagZ)) | (status & 0x80));
  return true;
}

// ---------------------------------------------------------------------------
// The vector traps

// The put-byte routine a program calls straight, as the interpreters' PUT
// and PRINT do, without CIO's checks: the keyboard's sets no status (Y
// stays as the caller set it), and a file opened for reading takes the
// byte and writes nothing, as the machine's H: answers.
bool AtariSim::putByteTrap() {
  IocbChannel& channel = channels[(cpu.x >> 4) & 7];
  if (channel.kind == IocbChannel::Keyboard) return true;
  if (channel.kind == IocbChannel::File && !(channel.aux1 & 0x08)) {
    cpu.y = cio::kDone;
    return true;
  }
  cpu.y = putByte(channel, cpu.a);
  return true;
}

bool AtariSim::closedChannelTrap() {
  cpu.y = cio::kNotOpen;
  return true;
}

bool AtariSim::keyboardGetTrap() {
  const int c = keyboardGet();
  if (c == -1) {
    cpu.y = cio::kEndOfFile;
  } else if (c == -2) {
    cpu.y = cio::kBreak;
  } else {
    cpu.a = static_cast<uint8_t>(c);
    cpu.y = cio::kDone;
  }
  return true;
}

}  // namespace kvl::sim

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
#include "support/text.h"

namespace kvl::sim {
namespace fs = std::filesystem;

namespace {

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
    const std::string entry = it->path().filename().string();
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
  return directory / *std::min_element(matches.begin(), matches.end());
}

// ---------------------------------------------------------------------------
// Device get and put

int AtariSim::getByte(IocbChannel& channel) {
  switch (channel.kind) {
    case IocbChannel::Editor:
    case IocbChannel::Keyboard: {
      if (inputPosition >= input.size()) return -1;
      const uint8_t c = static_cast<uint8_t>(input[inputPosition++]);
      poke(os::CH, 0xFF);
      if (c == cio::kCtrlC) return -2;
      return c == cio::kLineFeed ? cio::kEol : c;
    }
    case IocbChannel::Screen:
      return screenGet();
    case IocbChannel::File: {
      const auto it = files.find(channel.name);
      if (it == files.end() || channel.position >= it->second.size()) return -1;
      const uint8_t c = static_cast<uint8_t>(it->second[channel.position++]);
      return channel.translateEol && c == cio::kLineFeed ? cio::kEol : c;
    }
    default:  // closed, P:
      return -1;
  }
}

uint8_t AtariSim::putByte(IocbChannel& channel, uint8_t value) {
  switch (channel.kind) {
    case IocbChannel::Editor:
      output += static_cast<char>(value == cio::kEol ? cio::kLineFeed : value);
      editorPut(value);
      return cio::kDone;
    case IocbChannel::Screen:
      return screenPut(value);
    case IocbChannel::Keyboard:
      return cio::kReadNotAllowed;
    case IocbChannel::Printer:
      output += static_cast<char>(value == cio::kEol ? cio::kLineFeed : value);
      return cio::kDone;
    case IocbChannel::File: {
      if (!(channel.aux1 & 0x08)) return cio::kWriteNotAllowed;
      if (channel.translateEol && value == cio::kEol) value = cio::kLineFeed;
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
  uint16_t count = 0;
};

}  // namespace

bool AtariSim::cioTrap() {
  if (memoryKind != Memory::Flat && !(peek(os::PORTB) & 0x01)) {
    char text[80];
    std::snprintf(text, sizeof text, "the OS is called at $%04X while its ROM is switched off", cpu.pc);
    cpu.message = text;
    return false;
  }
  CioCall call;
  call.channel = (cpu.x >> 4) & 7;
  call.iocb = static_cast<uint16_t>(os::IOCB0 + 16 * call.channel);
  call.command = cpu.read(call.iocb + os::ICCOM);
  call.buffer = static_cast<uint16_t>(cpu.read(call.iocb + os::ICBAL) | (cpu.read(call.iocb + os::ICBAL + 1) << 8));
  call.length = static_cast<uint16_t>(cpu.read(call.iocb + os::ICBLL) | (cpu.read(call.iocb + os::ICBLL + 1) << 8));

  IocbChannel& channel = channels[call.channel];
  const bool closed = channel.kind == IocbChannel::Closed;
  const uint8_t iocbAux1 = peek(call.iocb + os::ICAX1);
  uint8_t status = cio::kDone;

  switch (call.command) {
    case cio::kOpen: {
      if (!closed) {
        status = cio::kAlreadyOpen;
        break;
      }
      std::string name;
      for (size_t i = 0; i < cio::kMaxNameLength; ++i) {
        const uint8_t c = peek(call.buffer + i);
        if (c == 0 || c == ' ' || c == cio::kEol) break;
        name += toUpper(static_cast<char>(c));
      }
      channel = IocbChannel{};
      channel.aux1 = iocbAux1;
      if (name.empty()) {
        status = cio::kNoDevice;
      } else {
        const size_t colon = name.find(':');
        const std::string fileName = colon == std::string::npos ? std::string() : name.substr(colon + 1);
        switch (name[0]) {
          case 'E':
            channel.kind = IocbChannel::Editor;
            break;
          case 'K':
            channel.kind = IocbChannel::Keyboard;
            break;
          case 'P':
            channel.kind = IocbChannel::Printer;
            break;
          case 'S': {
            const int mode = peek(call.iocb + os::ICAX2) & 15;
            const uint8_t options = mode == 0 ? (iocbAux1 & 0x0F) : iocbAux1;
            const bool window = (options & 0x10) && (mode < 9 || mode > 11);
            const GraphicsMode& g = graphicsModes[mode];
            screen.open = true;
            screen.mode = static_cast<uint8_t>(mode);
            screen.width = g.width;
            screen.rows = window ? g.rowsWithWindow : g.rows;
            screen.bitsPerPixel = g.bitsPerPixel;
            screen.bytesPerLine = g.bytesPerLine;
            screen.address = openScreen(mode, window);
            if (!(options & 0x20)) {
              // Up to the top of RAM; the count wraps with the addresses.
              const uint32_t top = peek(os::RAMTOP) * 256u;
              const uint16_t bytes = static_cast<uint16_t>(top - screen.address);
              for (uint32_t i = 0; i < bytes; ++i) poke(screen.address + i, 0);
            }
            poke(os::ROWCRS, 0);
            pokeWord(os::COLCRS, mode == 0 ? peek(os::LMARGN) : 0);
            poke(os::TXTROW, 0);
            pokeWord(os::TXTCOL, peek(os::LMARGN));
            channel.kind = IocbChannel::Screen;
            break;
          }
          case 'D':
          case 'H': {
            channel.name = fileName;
            channel.translateEol = name[0] == 'H';
            if (files.find(fileName) == files.end() && !hostDirectory.empty() && !fileName.empty() &&
                files.size() < cio::kMaxFiles) {
              if (const auto host = findHostFile(hostDirectory, fileName)) {
                std::string error;
                if (auto bytes = readFileBytes(*host, error);
                    bytes && allFileBytes(files) + bytes->size() <= cio::kMaxAllFileBytes)
                  files.emplace(fileName, std::string(bytes->begin(), bytes->end()));
              }
            }
            auto it = files.find(fileName);
            if ((iocbAux1 & 15) == 4 || iocbAux1 == 12) {
              if (it == files.end()) status = cio::kFileNotFound;
            } else if ((iocbAux1 & 15) == 8 || iocbAux1 == 9) {
              if (it == files.end()) {
                if (files.size() >= cio::kMaxFiles)
                  status = cio::kDirectoryFull;
                else
                  it = files.emplace(fileName, std::string()).first;
              } else if ((iocbAux1 & 15) == 8) {
                it->second.clear();
              }
              if (status == cio::kDone && iocbAux1 == 9) channel.position = it->second.size();
            }
            if (status == cio::kDone) channel.kind = IocbChannel::File;
            break;
          }
          default:
            status = cio::kNoDevice;
            break;
        }
      }
      if (status == cio::kDone) {
        poke(call.iocb + os::ICHID, static_cast<uint8_t>(call.channel));
        pokeWord(call.iocb + os::ICPTL,
                 channel.kind == IocbChannel::Screen ? os::screenPutVector : os::devicePutVector);
      } else {
        channel = IocbChannel{};
        pokeWord(call.iocb + os::ICPTL, os::closedPutVector);
      }
      break;
    }

    case cio::kGetRecord: {
      if (closed) {
        status = (iocbAux1 & 0x04) ? cio::kNotOpen : cio::kReadNotAllowed;
        break;
      }
      uint32_t read = 0;
      for (;;) {
        const int c = getByte(channel);
        if (c < 0) {
          status = c == -2 ? cio::kBreak : cio::kEndOfFile;
          break;
        }
        if (channel.kind == IocbChannel::Editor) putByte(channel, static_cast<uint8_t>(c));
        if (read < call.length) poke(call.buffer + read, static_cast<uint8_t>(c));
        ++read;
        if (c == cio::kEol) break;
      }
      if (read > call.length) {
        call.count = call.length;
        if (status == cio::kDone) status = cio::kTruncatedRecord;
      } else {
        call.count = static_cast<uint16_t>(read);
      }
      break;
    }

    case cio::kGetCharacters: {
      if (closed) {
        status = (iocbAux1 & 0x04) ? cio::kNotOpen : cio::kReadNotAllowed;
        break;
      }
      if (channel.kind == IocbChannel::Screen && !(channel.aux1 & 0x04)) {
        status = cio::kReadNotAllowed;
        break;
      }
      if (call.length == 0) {
        const int c = getByte(channel);
        if (c >= 0)
          cpu.a = static_cast<uint8_t>(c);
        else
          status = c == -2 ? cio::kBreak : c == -3 ? cio::kCursorOutside : cio::kEndOfFile;
        break;
      }
      while (call.count < call.length) {
        const int c = getByte(channel);
        if (c < 0) {
          status = c == -2 ? cio::kBreak : cio::kEndOfFile;
          break;
        }
        poke(call.buffer + call.count, static_cast<uint8_t>(c));
        ++call.count;
      }
      break;
    }

    case cio::kPutRecord: {
      if (closed) {
        status = (iocbAux1 & 0x08) ? cio::kNotOpen : cio::kWriteNotAllowed;
        break;
      }
      bool eolWritten = false;
      while (call.count < call.length && status == cio::kDone) {
        const uint8_t c = peek(call.buffer + call.count);
        ++call.count;
        status = putByte(channel, c);
        if (c == cio::kEol) {
          eolWritten = true;
          break;
        }
      }
      if (!eolWritten && status == cio::kDone) status = putByte(channel, cio::kEol);
      break;
    }

    case cio::kPutCharacters: {
      if (closed) {
        status = (iocbAux1 & 0x08) ? cio::kNotOpen : cio::kWriteNotAllowed;
        break;
      }
      if (channel.kind == IocbChannel::Screen && !(channel.aux1 & 0x08)) {
        status = cio::kWriteNotAllowed;
        break;
      }
      if (call.length == 0) {
        status = putByte(channel, cpu.a);
        break;
      }
      while (call.count < call.length && status == cio::kDone) {
        status = putByte(channel, peek(call.buffer + call.count));
        ++call.count;
      }
      break;
    }

    case cio::kClose:
      channel = IocbChannel{};
      poke(call.iocb + os::ICHID, 0xFF);
      pokeWord(call.iocb + os::ICPTL, os::closedPutVector);
      break;

    case cio::kDrawTo:
    case cio::kFill:
      if (channel.kind == IocbChannel::Screen)
        status = drawLine(call.command == cio::kFill);
      else if (closed)
        status = cio::kNotOpen;
      break;

    case cio::kPoint:
      channel.position = (uint64_t{peek(call.iocb + os::ICAX4)} * 256 + peek(call.iocb + os::ICAX3)) * 256 +
                         peek(call.iocb + os::ICAX5);
      break;

    case cio::kNote:
      poke(call.iocb + os::ICAX3, static_cast<uint8_t>(channel.position >> 8));
      poke(call.iocb + os::ICAX4, static_cast<uint8_t>(channel.position >> 16));
      poke(call.iocb + os::ICAX5, static_cast<uint8_t>(channel.position));
      break;

    default:
      if (closed && call.command <= cio::kClose) status = cio::kNotOpen;
      break;
  }

  poke(call.iocb + os::ICSTA, status);
  if (call.command <= 11 && call.command != cio::kOpen) pokeWord(call.iocb + os::ICBLL, call.count);
  cpu.y = status;
  cpu.p = static_cast<uint8_t>((cpu.p & ~(Cpu6502::flagN | Cpu6502::flagZ)) | (status & 0x80));
  return true;
}

// ---------------------------------------------------------------------------
// The vector traps

bool AtariSim::putByteTrap() {
  IocbChannel& channel = channels[(cpu.x >> 4) & 7];
  // A file opened without write access refuses the byte here as through CIO.
  cpu.y = putByte(channel, cpu.a);
  return true;
}

bool AtariSim::closedChannelTrap() {
  cpu.y = cio::kNotOpen;
  return true;
}

bool AtariSim::keyboardGetTrap() {
  if (inputPosition >= input.size()) {
    cpu.y = cio::kEndOfFile;
    return true;
  }
  const uint8_t c = static_cast<uint8_t>(input[inputPosition++]);
  poke(os::CH, 0xFF);
  if (c == cio::kCtrlC) {
    cpu.y = cio::kBreak;
    return true;
  }
  cpu.a = c == cio::kLineFeed ? cio::kEol : c;
  cpu.y = cio::kDone;
  return true;
}

}  // namespace kvl::sim

// CIO for a device handler that the program itself puts into the handler
// table HATABS (the files a program carries with --file): CIO is carried
// out as the OS does it, calling the handler's 6502 routines through its
// vector table: OPEN, CLOSE, GET BYTE once a byte, PUT BYTE once a byte,
// GET STATUS and SPECIAL. The simulator's own devices are not in HATABS
// (but K:), so a letter found there belongs to the program.
//
// A routine is entered through the stack: the trap at CIOV returns into
// it, and it returns to the trap at os::handlerReturn, which goes on with
// the next byte or returns to the program that called CIO.

#include <string>

#include "sim/atari_sim.h"
#include "sim/cio.h"

namespace kvl::sim {

namespace {

constexpr int kHandlerEntries = 12;
constexpr uint16_t kZiocb = 0x20;   // the OS's copy of the channel block while a handler runs
constexpr uint16_t kIcidno = 0x2E;  // the channel block's offset
constexpr uint16_t kZiocbSize = 12;
constexpr uint8_t kOpenOffset = 0, kCloseOffset = 2, kGetOffset = 4, kPutOffset = 6,
                  kStatusOffset = 8, kSpecialOffset = 10;
constexpr uint8_t kStatusCommand = 13;
constexpr uint8_t kNoStatus = 0x92;  // Y as CIO hands it to a handler

}  // namespace

void AtariSim::enterHandler(uint8_t offset, uint8_t a) {
  const uint16_t vector = peekWord(handlerCall.table + offset);  // the routine less one
  cpu.push(static_cast<uint8_t>((os::handlerReturn - 1) >> 8));
  cpu.push(static_cast<uint8_t>(os::handlerReturn - 1));
  cpu.push(static_cast<uint8_t>(vector >> 8));
  cpu.push(static_cast<uint8_t>(vector));
  cpu.a = a;
  cpu.x = static_cast<uint8_t>(handlerCall.channel * 16);
  cpu.y = kNoStatus;
}

bool AtariSim::handlerCio() {
  if (handlerCall.active) return false;
  const int channel = (cpu.x >> 4) & 7;
  const uint16_t iocb = static_cast<uint16_t>(os::IOCB0 + 16 * channel);
  const uint8_t command = peek(iocb + os::ICCOM);
  HandlerCall call;
  call.channel = channel;
  call.command = command;
  call.buffer = peekWord(iocb + os::ICBAL);
  call.length = peekWord(iocb + os::ICBLL);
  call.byte = cpu.a;
  if (channels[channel].kind == IocbChannel::Handler) {
    call.table = channels[channel].handler;
  } else if (command == cio::kOpen && channels[channel].kind == IocbChannel::Closed) {
    const uint8_t letter = peek(call.buffer);
    bool found = false;
    for (int i = 0; i < kHandlerEntries && !found; ++i) {
      const uint16_t entry = static_cast<uint16_t>(os::HATABS + 3 * i);
      const uint16_t table = peekWord(entry + 1);
      if (letter == 0 || peek(entry) != letter || table == os::KEYBDV) continue;
      call.table = table;
      call.slot = static_cast<uint8_t>(3 * i);
      found = true;
    }
    if (!found) return false;
  } else {
    return false;
  }
  call.active = true;
  handlerCall = call;

  for (uint16_t i = 0; i < kZiocbSize; ++i) poke(kZiocb + i, peek(iocb + i));
  poke(kIcidno, static_cast<uint8_t>(channel * 16));
  switch (command) {
    case cio::kOpen: enterHandler(kOpenOffset, 0); break;
    case cio::kClose: enterHandler(kCloseOffset, 0); break;
    case cio::kGetRecord:
    case cio::kGetCharacters: enterHandler(kGetOffset, 0); break;
    case cio::kPutRecord:
    case cio::kPutCharacters: {
      uint8_t first = call.length == 0 ? call.byte : peek(call.buffer);
      if (command == cio::kPutRecord && call.length == 0) first = cio::kEol;
      enterHandler(kPutOffset, first);
      break;
    }
    case kStatusCommand: enterHandler(kStatusOffset, 0); break;
    default:
      if (command > kStatusCommand) {
        enterHandler(kSpecialOffset, 0);
        break;
      }
      // OPEN of an open channel and the commands no handler takes.
      handlerCall.active = false;
      cpu.y = command == cio::kOpen ? cio::kAlreadyOpen : cio::kDone;
      poke(iocb + os::ICSTA, cpu.y);
      cpu.p = static_cast<uint8_t>((cpu.p & ~(Cpu6502::flagN | Cpu6502::flagZ)) | (cpu.y & 0x80));
      return true;
  }
  return true;
}

bool AtariSim::handlerReturnTrap() {
  if (!handlerCall.active) {
    cpu.message = "a handler returned to CIO outside a CIO call";
    return false;
  }
  const uint8_t status = cpu.y;
  IocbChannel& channel = channels[handlerCall.channel];
  const uint16_t iocb = static_cast<uint16_t>(os::IOCB0 + 16 * handlerCall.channel);
  switch (handlerCall.command) {
    case cio::kOpen:
      if (status < 0x80) {
        channel = IocbChannel{};
        channel.kind = IocbChannel::Handler;
        channel.handler = handlerCall.table;
        channel.aux1 = peek(iocb + os::ICAX1);
        poke(iocb + os::ICHID, handlerCall.slot);
        pokeWord(iocb + os::ICPTL, peekWord(handlerCall.table + kPutOffset));
      } else {
        poke(iocb + os::ICHID, 0xFF);
        pokeWord(iocb + os::ICPTL, os::closedPutVector);
      }
      return finishHandlerCall(status);
    case cio::kClose:
      channel = IocbChannel{};
      poke(iocb + os::ICHID, 0xFF);
      pokeWord(iocb + os::ICPTL, os::closedPutVector);
      return finishHandlerCall(status);
    case cio::kGetRecord:
    case cio::kGetCharacters:
    case cio::kPutRecord:
    case cio::kPutCharacters: return nextHandlerByte(status);
    default: return finishHandlerCall(status);
  }
}

// After one GET BYTE or PUT BYTE: the byte stored or counted, then the
// next one asked for, or the call finished.
bool AtariSim::nextHandlerByte(uint8_t status) {
  HandlerCall& call = handlerCall;
  const bool get = call.command == cio::kGetRecord || call.command == cio::kGetCharacters;
  if (status >= 0x80) return finishHandlerCall(status);
  if (get) {
    const uint8_t byte = cpu.a;
    if (call.length == 0 && call.command == cio::kGetCharacters) return finishHandlerCall(status);
    if (call.count < call.length) poke(call.buffer + call.count, byte);
    ++call.count;
    if (call.command == cio::kGetRecord && byte == cio::kEol) {
      if (call.count > call.length) {
        call.count = call.length;
        return finishHandlerCall(cio::kTruncatedRecord);
      }
      return finishHandlerCall(status);
    }
    if (call.command == cio::kGetCharacters && call.count == call.length)
      return finishHandlerCall(status);
    enterHandler(kGetOffset, 0);
    return true;
  }
  const uint8_t sent = call.length == 0 ? call.byte : peek(call.buffer + call.count);
  if (call.length != 0) ++call.count;
  if (call.length == 0) return finishHandlerCall(status);
  if (call.count < call.length) {
    if (call.command == cio::kPutRecord && sent == cio::kEol) return finishHandlerCall(status);
    enterHandler(kPutOffset, peek(call.buffer + call.count));
    return true;
  }
  // The length ran out: the record ends with an EOL of CIO's, a second one
  // when the last byte was an EOL too, as the OS ends it.
  if (call.command == cio::kPutRecord) {
    call.length = 0;
    call.byte = cio::kEol;
    enterHandler(kPutOffset, cio::kEol);
    return true;
  }
  return finishHandlerCall(status);
}

// The status into ICSTA, Y and N, the count into ICBLL; back to the caller.
bool AtariSim::finishHandlerCall(uint8_t status) {
  const HandlerCall call = handlerCall;
  handlerCall.active = false;
  const uint16_t iocb = static_cast<uint16_t>(os::IOCB0 + 16 * call.channel);
  poke(iocb + os::ICSTA, status);
  if (call.command >= cio::kGetRecord && call.command <= cio::kPutCharacters)
    pokeWord(iocb + os::ICBLL, call.count);
  cpu.x = static_cast<uint8_t>(call.channel * 16);
  cpu.y = status;
  cpu.p = static_cast<uint8_t>((cpu.p & ~(Cpu6502::flagN | Cpu6502::flagZ)) | (status & 0x80));
  return true;
}

}  // namespace kvl::sim

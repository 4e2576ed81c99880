#pragma once
// A small 6502 program for tests that build and run an executable from
// assembler source: it prints one line through CIO (channel 0, the screen
// editor) and returns.

#include <string>

namespace kvl::test {

// The source of a program loaded at $2000 that prints `text` and a line end
// (PUT RECORD of the text without the EOL after it, which CIO writes: a
// length that took the EOL in would make CIO write a second one).
inline std::string printingProgram(const std::string& text) {
  return R"(ICCOM = $0342
ICBAL = $0344
ICBLL = $0348
CIOV = $E456
 ORG $2000
START LDX #0
 LDA #9
 STA ICCOM
 LDA #<TEXT
 STA ICBAL
 LDA #>TEXT
 STA ICBAL+1
 LDA #END-TEXT-1
 STA ICBLL
 LDA #0
 STA ICBLL+1
 JSR CIOV
 RTS
TEXT .BYTE ")" + text + R"(",$9B
END
 RUN START
)";
}

}  // namespace kvl::test

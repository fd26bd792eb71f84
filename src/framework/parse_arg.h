#pragma once
// The answers of a ParseArg hook, through which a reader offers one label or block header (or
// the end of a block) to the object being read.

namespace tessary {

enum class ParseArgResult : int {
  NotHandled = 0,  // not mine: the reader skips the block or ignores the value
  Handled = 1,
  EndOfBlock = 2,  // the end of my block: the reader stops reading into me
  Abort = 3,       // the stream is broken: the reader fails
  SkipBlock = 4,   // skip the rest of the block whose header was read last
};

}  // namespace tessary

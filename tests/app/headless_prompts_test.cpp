/*
 * Checks that HeadlessPrompts answers each request without a user. It gives the preselected answer
 * to a yes/no question, OK to an error notice, cancel to a string request and Pause to the
 * disable-job question. It writes one "tessary:" line per request to the stream it was given.
 */
#include "app/headless_prompts.h"

#include <gtest/gtest.h>

#include <sstream>

namespace tessary {
namespace {

TEST(HeadlessPrompts, AnswersWithThePreselectedChoiceAndSaysSo) {
  std::ostringstream log;
  HeadlessPrompts prompts(log);
  EXPECT_EQ(prompts.MessageRequest("Detected unsaved pool file(s), restore these files?", kRequestYesNo, kAnswerYes),
            kAnswerYes);
  EXPECT_EQ(prompts.MessageRequest("Delete selected items?", kRequestYesNo, kAnswerNo), kAnswerNo);
  // An OK-only error notice is answered Yes whatever was preselected, and the log shows it as OK.
  EXPECT_EQ(prompts.MessageRequest("Invalid Pool file [a.rpl].", kRequestOk | kRequestErrorIcon, kAnswerNo),
            kAnswerYes);
  EXPECT_FALSE(prompts.StringRequest("Example", "Add Frames", ""));
  EXPECT_EQ(prompts.AskDisableJob(), DisableJobChoice::Pause);
  EXPECT_EQ(log.str(),
            "tessary: Detected unsaved pool file(s), restore these files? -> Yes\n"
            "tessary: Delete selected items? -> No\n"
            "tessary: Invalid Pool file [a.rpl]. -> OK\n"
            "tessary: Add Frames: Example -> Cancel\n"
            "tessary: Disable Job: frames are being rendered -> Pause slaves that are rendering these frames.\n");
}

}  // namespace
}  // namespace tessary

// The built program, run for real on the offscreen platform from a copy of its folder.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/program_run.h"

// Started from its folder, the program comes through the splash and the credit to the title.
TEST(ShellProgram, ReachesTheTitle) {
  ProgramFolder folder;
  const ProgramResult run = run_headless(folder, {{"KOSTRAVE_EXIT_AT_TITLE", "1"}}, 20000);
  ASSERT_TRUE(run.finished) << "the title was not reached in time";
  EXPECT_FALSE(run.crashed) << run.errors;
  EXPECT_EQ(run.exit_code, 0) << run.errors;
}

// With a screen picture missing it ends at once with a message naming the file and a failure status.
TEST(ShellProgram, MissingPictureEndsWithAMessage) {
  ProgramFolder folder({"gameover.jpg"});
  const ProgramResult run = run_headless(folder, {}, 10000);
  ASSERT_TRUE(run.finished) << "the program should have ended by itself";
  EXPECT_FALSE(run.crashed) << run.errors;
  EXPECT_NE(run.exit_code, 0);
  EXPECT_NE(run.errors.find("gameover.jpg"), std::string::npos) << run.errors;
}

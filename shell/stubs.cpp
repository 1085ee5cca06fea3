// Placeholders until each procedure has its own file; remove a line when its procedure is written.
#include "shell/form1.h"

// Empty bodies let callers link before a procedure is written. A member function may have only one
// definition in the program, so a line here cannot be linked together with a file that defines the
// same procedure.
void Form1::Form_Load() {}
void Form1::prog_appstart() {}
void Form1::prog_dataset() {}
void Form1::prog_qmcredit() {}
void Form1::tim_qmcredit_Timer() {}
void Form1::prog_title() {}
void Form1::tim_title_Timer() {}
void Form1::mnb_gamelevel_Click(int) {}
void Form1::mnb_option_Click(int) {}
void Form1::mnb_help_Click(int) {}
// Form_KeyDown shuts the key gate and leaves its reopening to this call, so with an empty body
// keyflag stays 0 after Z or C on the title.
void Form1::prog_stagedemo() {}
void Form1::prog_stagedemoend() {}
void Form1::prog_clear() {}
void Form1::prog_putpara_clear() {}
void Form1::tim_clear_Timer() {}
void Form1::tim_clearbonus_Timer() {}
// The Z branch of the clear scene likewise leaves keyflag at 0 for this call.
void Form1::prog_clearend() {}
void Form1::prog_gameover() {}
void Form1::tim_gameover_Timer() {}
void Form1::prog_ending() {}
void Form1::tim_endingmes_Timer() {}
void Form1::tim_ending_Timer() {}
void Form1::build_qmcredit() {}
void Form1::build_title() {}
void Form1::build_demowin() {}
void Form1::build_clear() {}
void Form1::build_ending() {}
void Form1::show_form2() {}
void Form1::show_form3() {}
void Form1::close_form2() {}
void Form1::close_form3() {}

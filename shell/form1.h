// Form1: the main window. It holds the whole game state and every procedure of the game; the procedures
// are defined in the folder of their subsystem (shell/, floor/, sound/, ranking/).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "shell/codes.h"
#include "toolkit/controls.h"
#include "toolkit/media.h"
#include "toolkit/platform.h"
#include "toolkit/surface.h"
#include "toolkit/timer.h"
#include "toolkit/window.h"

class Form2;
class Form3;
class Form4;

class Form1 {
 public:
  explicit Form1(tk::Platform& platform);
  ~Form1();
  Form1(const Form1&) = delete;
  Form1& operator=(const Form1&) = delete;

  tk::Platform& sys;
  tk::Window win;

  // ---- game state, in its order of declaration ----
  // The hero's cell on the floor. On the ranking screen they are the name entry's cursor instead: chara_x
  // the letter box (0 to 3), chara_y the letter's place in inputchar (1 to 28).
  int chara_x = 0;
  int chara_y = 0;
  int anime_frame = 0;
  int flanime_frame = 0;
  int light_count = 0;
  int naranda_count = 0;
  int bonuswin_count = 0;
  std::int16_t flash_count = 0;
  int score = 0;  // in hundreds of points: every display appends "00"
  int stage = 0;
  int impact = 0;
  int cocktail = 0;
  int cocktail_kieru = 0;
  int bonus = 0;
  int block_count = 0;
  std::int16_t color_max = 0;
  int clearbonus = 0;
  int cocktailbonus = 0;
  int endingmes_no = 0;
  std::int16_t endingmes_count = 0;
  int scene = 0;
  int keyflag = 0;
  int busyflag = 0;
  int gamelevel = 0;
  std::int16_t go_offset = 0;
  int area[9][9] = {};   // [column][row]
  int kieru[9][9] = {};  // [column][row]
  std::int16_t nextchara[4] = {};
  std::string rankname[kv::rank_rows];
  std::string rankstage[kv::rank_rows];  // "1".."6" or "CLEAR!"
  std::string inputchar;
  int rankscore[kv::rank_rows] = {};  // in hundreds, as score
  int rankin = 0;
  std::int16_t bgmno = 0;

  // ---- controls of the window, front to back ----
  tk::PictureStore pic_areadata;
  tk::PictureStore pic_dazuz[2];
  tk::PictureStore pic_flash[2];
  tk::Timer tim_bgmcheck;
  tk::MediaChannel mmc_bgm;
  tk::MediaChannel mmc_gamese[tk::kEffectChannels];
  tk::PictureStore pic_charadata[2];
  tk::PictureBox pic_gamewin;
  tk::PictureBox pic_ranking;
  tk::PictureBox pic_qmcredit;
  tk::PictureBox pic_ending;
  tk::PictureBox pic_title;
  tk::PictureBox pic_demowin;
  tk::PictureBox pic_clear;
  tk::PictureStore img_nextwin[4];

  // maker's credit
  tk::Timer tim_qmcredit;
  tk::Label lbl_qmcredit;
  tk::Image img_qmlogo;
  // title
  tk::Label lbl_title[3];
  tk::Image img_quilm;
  tk::Timer tim_title;
  // stage intro
  tk::Label lbl_demowin[5];
  // stage clear
  tk::Label lbl_clear[8];
  tk::Timer tim_clear;
  tk::Timer tim_clearbonus;
  // play screen
  tk::PictureBox pic_go[2];
  tk::PictureBox pic_startzedro;
  tk::PictureBox pic_nextwin[4];
  tk::PictureBox pic_dancearea;
  tk::Label lbl_gamewin[9];
  tk::Shape shp_gamewin;
  tk::Timer tim_dazuz;
  tk::Timer tim_flash;
  tk::Timer tim_naranda;
  tk::Timer tim_bonuswin;
  tk::Timer tim_light;
  tk::Timer tim_flanime;
  tk::Timer tim_anime;
  tk::Timer tim_go;
  // inside the floor
  tk::PictureBox pic_gameover;
  tk::Timer tim_gameover;
  tk::PictureBox pic_bonuswin;
  tk::Label lbl_bonus[2];
  tk::Shape shp_light[8];
  // ranking screen
  tk::Label lbl_ranking[11];
  tk::Label lbl_rankdata[3 * kv::rank_rows];  // the names, then the scores, then the stages
  tk::Label lbl_inputname[4];
  // ending
  tk::Label lbl_endingmes[14];
  tk::Label lbl_ending;
  tk::PictureBox pic_endinglast;
  tk::Timer tim_endingmes;
  tk::Timer tim_ending;

  // menu bar
  tk::MenuItem mnb_menu[2];
  tk::MenuItem mnb_option[5];
  tk::MenuItem mnb_gamelevel[3];
  tk::MenuItem mnb_mci[2];
  tk::MenuItem mnb_help[3];

  // the other windows, while they are open
  std::unique_ptr<Form2> form2;
  std::unique_ptr<Form3> form3;
  std::unique_ptr<Form4> form4;

  // ---- shell/ ----
  void Form_Load();
  void Form_KeyDown(int KeyCode, int Shift);
  void prog_appstart();
  void prog_dataset();
  void prog_qmcredit();
  void tim_qmcredit_Timer();
  void prog_title();
  void tim_title_Timer();
  void mnb_gamelevel_Click(int Index);
  void mnb_option_Click(int Index);
  void mnb_help_Click(int Index);
  void prog_stagedemo();
  void prog_stagedemoend();
  void prog_clear();
  void prog_putpara_clear();
  void tim_clear_Timer();
  void tim_clearbonus_Timer();
  void prog_clearend();
  void prog_gameover();
  void tim_gameover_Timer();
  void prog_ending();
  void tim_endingmes_Timer();
  void tim_ending_Timer();

  // ---- floor/ ----
  void prog_areaset();
  void prog_nextchara(int nxc);
  void prog_putpara();
  void prog_gamestart();
  void tim_go_Timer();
  void prog_charamove(int kc);
  void tim_anime_Timer();
  void tim_flanime_Timer();
  void prog_animestop();
  void prog_dance();
  void prog_shout();
  void tim_naranda_Timer();
  void tim_flash_Timer();
  void prog_kieru();
  void tim_bonuswin_Timer();
  void tim_dazuz_Timer();
  void tim_light_Timer();
  // Returns true when the hero was walled in and the game ended.
  bool prog_cocktail();

  // The drawing rule, shared by every procedure that draws on the floor (floor/drawing.cpp).
  void erase_cell(int x, int y);                       // plain copy of this stage's tile
  void draw_chara(int x, int y, int code, int frame);  // mask AND, colour OR; code 0 is the hero's idle frame
  void draw_dazuz(int x, int y, int colour_cell);      // hero-dance cell 0..3 over mask cell mod 2
  void draw_star(int x, int y, int frame);
  // A sprite cell onto dst at (x, y), twips: the mask cell at mask_sx of sprite[1] ANDed, then the colour
  // cell at colour_sx of sprite[0] ORed, so dst shows through where the mask is white.
  static void draw_sprite(tk::Surface& dst, int x, int y, const tk::PictureStore (&sprite)[2], int colour_sx,
                          int mask_sx);

  // ---- sound/ ----
  void prog_seset();
  void prog_seplay(int se);
  void prog_sewait(int se);
  void prog_bgmplay(int Bgm);
  void prog_bgmstop();
  void tim_bgmcheck_Timer();
  void mnb_mci_Click(int Index);
  // The jingle play and the music stop wait that the credit, stage clear and game over perform.
  void bgm_jingleplay(const std::string& file);
  void bgm_stopwait();

  // ---- ranking/ ----
  void prog_ranking();
  void prog_inputname(int kc);
  void prog_rankingread();  // ranking.txt into the table, or a fatal error
  void prog_rankingsave();  // the table into ranking.txt (only while rankin < rank_rows)

  // Layout of each screen, built once by the constructor.
  void build_window();
  void build_menus();
  void build_qmcredit();
  void build_title();
  void build_demowin();
  void build_clear();
  void build_gamewin();
  void build_ranking();
  void build_ending();
  void build_timers();
  void build_stores();

  // Help windows: opened by the Help menu, closed by their OK button or close box (shell/help_windows.cpp).
  void show_form2();
  void show_form3();
};

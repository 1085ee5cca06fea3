// The small codes the game state holds.
#pragma once

#include "toolkit/types.h"

namespace kv {

// Scenes.
constexpr int scene_appstart = 99;
constexpr int scene_title = 0;
constexpr int scene_play = 1;
constexpr int scene_clear = 2;
constexpr int scene_stagedemo = 3;
constexpr int scene_ranking = 4;
constexpr int scene_ending = 9;

// Levels, equal to the index of the checked level item.
constexpr int level_easy = 0;
constexpr int level_normal = 1;
constexpr int level_hard = 2;

// Chara codes held in the floor grid and the NEXT queues; 1..6 are the girls.
constexpr int chara_empty = 0;
constexpr int chara_girl = 1;  // red; green 2, blue 3, white 4, yellow 5, magenta 6
constexpr int chara_flower = 7;
constexpr int chara_blacksuit = 8;
constexpr int chara_plant = 9;

// Effect numbers; effect n plays se_n.wav on channel n.
constexpr int se_dance = 0;
constexpr int se_shout = 1;
constexpr int se_start = 2;
constexpr int se_kieru = 3;
constexpr int se_cocktail = 4;
constexpr int se_select = 5;

// Music numbers; music n plays bgm_<hex n>.mid. Numbers from bgm_noloop on play once.
constexpr int bgm_stage0 = 0;
constexpr int bgm_stage1 = 1;
constexpr int bgm_stage2 = 2;
constexpr int bgm_stage3 = 3;
constexpr int bgm_ending = 9;
constexpr int bgm_ranking = 10;
constexpr int bgm_title = 11;
constexpr int bgm_noloop = 13;
constexpr int bgm_clear = 13;
constexpr int bgm_gameover = 14;

// One step outward from the hero for each side: 0 up, 1 right, 2 down, 3 left. The dance walks them,
// the cocktail looks one step out, both in this order.
constexpr int side_dx[4] = {0, 1, 0, -1};
constexpr int side_dy[4] = {-1, 0, 1, 0};

// A cell of the floor is 480 twips (32 pixels) square.
constexpr int cell = 480;

// The floor is 9 by 9 cells, column x and row y from 0 to 8.
constexpr bool on_floor(int x, int y) { return x >= 0 && x <= 8 && y >= 0 && y <= 8; }

// The ranking keeps the five best games, best first: the rows of ranking.txt, of the table and of its
// screen. rankin reads rank_rows when a game ranked nobody in.
constexpr int rank_rows = 5;

// Every removal caps the score here, and so does the stage clear's tally.
constexpr int score_cap = 30000;

// Colours of the layouts, written as they write them (0x00BBGGRR).
constexpr tk::Color white = 0x00FFFFFF;
constexpr tk::Color yellow = 0x0000FFFF;
constexpr tk::Color dark_yellow = 0x00008080;
constexpr tk::Color darker_yellow = 0x0000C0C0;
constexpr tk::Color red = 0x000000FF;
constexpr tk::Color blue = 0x00C00000;
constexpr tk::Color dark_blue = 0x00800000;
// The system colour most captions are written in.
constexpr tk::Color highlight_text = tk::syscolor::kHighlightText;

}  // namespace kv

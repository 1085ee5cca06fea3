// The floor's hot paths on the game itself (virtual clock): the ticks that redraw cells, the shout's
// marking scan, one cell's erase-and-draw and the stage's floor set-up.
#include <benchmark/benchmark.h>

#include "bench/game_fixture.h"

namespace {

// Every occupied cell in its next frame: 80 cells, three blits each.
void floor_animation_tick_80_cells(benchmark::State& state) {
  bench::PlayingGame game;
  game.lay_floor(bench::full_floor_without_lines());
  for (auto _ : state) game.f.tim_flanime_Timer();
  state.SetItemsProcessed(state.iterations() * 80);
}
BENCHMARK(floor_animation_tick_80_cells)->Unit(benchmark::kMicrosecond);

// The blink over 80 marked girls, alternating bare tile and girl as the show does.
void blink_tick_80_marked(benchmark::State& state) {
  bench::PlayingGame game;
  game.lay_floor(bench::full_floor_without_lines());
  game.mark_all_girls();
  int n = 0;
  for (auto _ : state) {
    game.f.naranda_count = n++ % 2;  // never the fifth tick, which would start the flash
    game.f.tim_naranda_Timer();
  }
  state.SetItemsProcessed(state.iterations() * 80);
}
BENCHMARK(blink_tick_80_marked)->Unit(benchmark::kMicrosecond);

// The star flash over 80 marked girls, through its three star frames.
void flash_tick_80_marked(benchmark::State& state) {
  bench::PlayingGame game;
  game.lay_floor(bench::full_floor_without_lines());
  game.mark_all_girls();
  int n = 0;
  for (auto _ : state) {
    game.f.flash_count = static_cast<std::int16_t>(n++ % 3);  // never the fifth, which removes them
    game.f.tim_flash_Timer();
  }
  state.SetItemsProcessed(state.iterations() * 80);
}
BENCHMARK(flash_tick_80_marked)->Unit(benchmark::kMicrosecond);

// A shout on a full floor without a run: the scan alone, and the shout returns at once.
void shout_scan_full_floor_no_line(benchmark::State& state) {
  bench::PlayingGame game;
  game.lay_floor(bench::full_floor_without_lines());
  for (auto _ : state) game.f.prog_shout();
}
BENCHMARK(shout_scan_full_floor_no_line)->Unit(benchmark::kNanosecond);

// A shout on a floor of one colour: the scan marks all 80. With effects switched off the shout returns
// once it has marked and started its timers, which never tick here; they are stopped between rounds.
void shout_scan_full_floor_of_lines(benchmark::State& state) {
  bench::PlayingGame game;
  game.f.mnb_mci[1].set_checked(false);
  game.lay_floor(bench::full_floor_of_lines());
  for (auto _ : state) {
    game.f.prog_shout();
    state.PauseTiming();
    game.clear_marks();
    game.f.busyflag = 0;
    for (tk::Timer* t : {&game.f.tim_dazuz, &game.f.tim_light, &game.f.tim_naranda}) t->set_enabled(false);
    state.ResumeTiming();
  }
}
BENCHMARK(shout_scan_full_floor_of_lines)->Unit(benchmark::kNanosecond);

// One cell: the tile, then a girl's mask and colour.
void erase_and_draw_one_cell(benchmark::State& state) {
  bench::PlayingGame game;
  int frame = 0;
  for (auto _ : state) {
    game.f.erase_cell(2, 3);
    game.f.draw_chara(2, 3, 3, frame);
    frame = 1 - frame;
  }
}
BENCHMARK(erase_and_draw_one_cell)->Unit(benchmark::kNanosecond);

// The floor set-up of a stage: 81 tiles and four new NEXT girls.
void areaset(benchmark::State& state) {
  bench::PlayingGame game;
  for (auto _ : state) game.f.prog_areaset();
}
BENCHMARK(areaset)->Unit(benchmark::kMicrosecond);

}  // namespace

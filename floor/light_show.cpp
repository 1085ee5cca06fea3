// The light show: four ticks of lights at random places and a dark frame, then rest on the fifth.
#include "shell/form1.h"

void Form1::tim_light_Timer() {
  tim_light.set_enabled(false);
  light_count = light_count + 1;
  if (light_count == 1) {
    for (auto& light : shp_light) light.set_visible(true);
    shp_gamewin.set_color(kv::dark_yellow);
  }
  if (light_count == 5) {
    for (auto& light : shp_light) light.set_visible(false);
    shp_gamewin.set_color(kv::yellow);
    return;
  }
  // Top before left, each from its own random number; a light may stick out past the floor's edge.
  for (auto& light : shp_light) {
    light.set_top(int(sys.random().next() * 4320) - 240);
    light.set_left(int(sys.random().next() * 4320) - 240);
  }
  tim_light.set_enabled(true);
}

// Placeholder until the window is written.
#pragma once
class Form1;
class Form2 {
 public:
  explicit Form2(Form1& owner) : owner_(owner) {}
 private:
  [[maybe_unused]] Form1& owner_;
};

// Placeholder until the window is written.
#pragma once
class Form1;
class Form3 {
 public:
  explicit Form3(Form1& owner) : owner_(owner) {}
 private:
  [[maybe_unused]] Form1& owner_;
};

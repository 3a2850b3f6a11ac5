#pragma once
// The printer's seven numbered bitmap fonts and their cell sizes in dots.

namespace tagwright {

struct BitmapFontTable {
  static constexpr int COUNT = 7;
  static constexpr int WIDTH[COUNT] = {8, 10, 14, 17, 20, 28, 40};
  static constexpr int HEIGHT[COUNT] = {13, 18, 22, 26, 35, 44, 70};
  static constexpr int Width(int font) { return WIDTH[font]; }
  static constexpr int Height(int font) { return HEIGHT[font]; }
};

}  // namespace tagwright

#pragma once

#include <array>

// The backgrounds that mark an animal found at more than one place of a
// pedigree, on screen and on paper. Light tints of a palette that stays
// distinct for the common forms of colour blindness, pale enough for black
// text and for the grid's own selection colours drawn over them. A repeated
// ancestor's colourIndex picks one; further ancestors wrap around.
namespace RepeatPalette {

struct Rgb
{
    int red;
    int green;
    int blue;
};

inline constexpr std::array<Rgb, 6> Colours = {{
    {255, 222, 153}, // orange
    {190, 226, 248}, // sky blue
    {176, 230, 211}, // bluish green
    {248, 240, 170}, // yellow
    {246, 196, 163}, // vermillion
    {236, 203, 222}, // reddish purple
}};

inline constexpr int Size = int(Colours.size());

inline constexpr Rgb At(int colourIndex)
{
    return Colours[std::size_t(((colourIndex % Size) + Size) % Size)];
}

} // namespace RepeatPalette

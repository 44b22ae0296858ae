// Conversions between RGB bytes, 32-bit colour values and HLS.
//
// Two 32-bit forms meet here: a COLORREF holds red in the low byte
// (r | g << 8 | b << 16); an RGB quad is the palette-entry layout read as one
// value, blue in the low byte (0x00RRGGBB). Hue is in degrees (999.0 when the
// colour is grey and has no hue), lightness and saturation run from 0 to 1.
#pragma once

#include <cstdint>

constexpr double NoHue = 999.0;

void HLSToRGB(double hue, double lightness, double saturation, uint8_t& red, uint8_t& green, uint8_t& blue);
void RGBToHLS(uint8_t red, uint8_t green, uint8_t blue, double& hue, double& lightness, double& saturation);

uint32_t HLSToColorRef(double hue, double lightness, double saturation);
void ColorRefToHLS(uint32_t colorRef, double& hue, double& lightness, double& saturation);

uint32_t HLSToRGBQuad(double hue, double lightness, double saturation);
void RGBQuadToHLS(uint32_t rgbQuad, double& hue, double& lightness, double& saturation);

// red | green << 8 | blue << 16, each masked to 8 bits.
uint32_t PackRGB(int red, int green, int blue);
void UnpackRGB(uint32_t colorRef, uint8_t& red, uint8_t& green, uint8_t& blue);

// Swap bytes 0 and 2, keep byte 1, clear the top byte.
uint32_t RGBQuadToColorRef(uint32_t rgbQuad);
uint32_t ColorRefToRGBQuad(uint32_t colorRef);

// Text colour for a chip of the given colour: black (0) on light colours
// (sum of the three low bytes 384 or more), white (0xFFFFFF) otherwise.
uint32_t GetContrastColor(uint32_t color);

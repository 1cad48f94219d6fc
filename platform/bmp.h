// Decoders for the picture files we embed: Windows BMP (device-independent
// bitmaps) and the first image of a Windows ICO file. Inputs are untrusted
// bytes: malformed or truncated data gives null, never a read out of bounds.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/platform.h"

namespace plat {

// A BMP file (BITMAPFILEHEADER + BITMAPCOREHEADER, BITMAPINFOHEADER or a later
// header) of 1, 4, 8, 24 or 32 bits per pixel, uncompressed, bottom-up or
// top-down, into a fresh Surface. Palette colours are used as stored, except
// for 1-bit images: each of their two palette entries becomes pure black or
// pure white, whichever is nearer, as a monochrome bitmap holds them. A pixel
// index beyond a short palette reads as black. Null on anything else.
Surface* DecodeBmp(const unsigned char* data, std::size_t size);
// The same checks without decoding: true, with the image's size, when
// DecodeBmp would give a Surface.
bool CheckBmp(const unsigned char* data, std::size_t size, int* width, int* height);
// Decodes a BMP that CheckBmp accepted into width * height colours.
void DecodeBmpInto(const unsigned char* data, std::size_t size, Color* out);

// The first image listed in an ICO file, if it is a BMP-style image (1, 4, 8,
// 24 or 32 bits with its AND mask). Returns a Surface of the icon's size and
// fills *opacity (if not null) with width * height bytes, row-major: 255 for
// an opaque pixel, 0 for a transparent one (AND mask bit set, or a 32-bit
// image's alpha byte when the image has any alpha; partial alpha is kept).
// Transparent pixels hold colour 0 in the Surface. PNG-compressed entries and
// malformed files give null.
Surface* DecodeIcoFirstImage(const unsigned char* data, std::size_t size,
                             std::vector<std::uint8_t>* opacity);

}  // namespace plat

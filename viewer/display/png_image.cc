#include "display/png_image.h"

#include <png.h>
#include <zlib.h>

#include <csetjmp>
#include <cstdio>
#include <vector>

namespace tabview {
namespace {

struct PngSink {
  std::string* out;
};

void WriteToString(png_structp png, png_bytep data, png_size_t length) {
  auto* sink = static_cast<PngSink*>(png_get_io_ptr(png));
  sink->out->append(reinterpret_cast<const char*>(data), length);
}

void FlushNothing(png_structp) {}

void OnPngError(png_structp png, png_const_charp) { std::longjmp(png_jmpbuf(png), 1); }
void OnPngWarning(png_structp, png_const_charp) {}

}  // namespace

int PictureHeight(const ScreenMode& mode) {
  // 4:3 at the mode's width.  All 480-line modes already have square pixels.
  return DisplayHeightFor(mode);
}

Status EncodePng(const Framebuffer& fb, std::string* png_out) {
  png_out->clear();
  const ScreenMode& mode = fb.mode();
  const int width = mode.width, height = PictureHeight(mode);
  const int colours = mode.colours;
  // Rows of the picture point into the framebuffer: row y shows screen row
  // y * screen height / picture height.
  std::vector<png_bytep> rows(height);
  const uint8_t* pixels = fb.pixels().data();
  for (int y = 0; y < height; ++y)
    rows[y] = const_cast<png_bytep>(pixels + static_cast<size_t>(y * mode.height / height) * width);
  std::vector<png_color> palette(colours);
  for (int i = 0; i < colours; ++i)
    palette[i] = {fb.palette()[i].r, fb.palette()[i].g, fb.palette()[i].b};

  std::string bytes;
  bytes.reserve(64 * 1024);
  PngSink sink{&bytes};
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, OnPngError, OnPngWarning);
  if (png == nullptr) return Status(StatusCode::kInternal, "cannot start a PNG picture");
  png_infop info = png_create_info_struct(png);
  if (info == nullptr || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, info ? &info : nullptr);
    return Status(StatusCode::kInternal, "cannot encode a PNG picture");
  }
  png_set_write_fn(png, &sink, WriteToString, FlushNothing);
  png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_set_PLTE(png, info, palette.data(), colours);
  // The mode the screen was drawn in, for whoever looks at the file.
  char mode_text[8];
  std::snprintf(mode_text, sizeof mode_text, "%d", mode.number);
  png_text text = {};
  text.compression = PNG_TEXT_COMPRESSION_NONE;
  text.key = const_cast<png_charp>("Screen mode");
  text.text = mode_text;
  png_set_text(png, info, &text, 1);
  // Screens are mostly long runs of one colour: run-length matches are as
  // small as the default search and faster.
  png_set_compression_level(png, 3);
  png_set_compression_strategy(png, Z_RLE);
  png_set_filter(png, 0, PNG_FILTER_NONE);
  png_set_rows(png, info, rows.data());
  png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
  png_destroy_write_struct(&png, &info);
  *png_out = std::move(bytes);
  return Status::Ok();
}

}  // namespace tabview

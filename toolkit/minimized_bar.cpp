/*
 * Draws the minimised bar with cairo straight into the caller's pixel buffer, which the image
 * surface writes into without owning it.
 */
#include "toolkit/minimized_bar.h"

#include <cairo.h>

#include "toolkit/cairo_canvas.h"
#include "toolkit/canvas.h"

void RenderMinimizedBar(const std::string& title, const TFont& font, TColor colour, TBitmapData& into) {
  into.width = kMinimizedBarWidth;
  into.height = kMinimizedBarHeight;
  into.pixels.assign(static_cast<size_t>(into.width) * into.height, 0);
  cairo_surface_t* surface =
      cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(into.pixels.data()), CAIRO_FORMAT_ARGB32,
                                          into.width, into.height, into.width * 4);
  cairo_t* cr = cairo_create(surface);
  const TRect whole{0, 0, into.width, into.height};
  FillBox(cr, whole, font.Color());
  // Filling the whole bar in the font's colour, then its inside one pixel in, leaves a one-pixel
  // frame in the text colour.
  FillBox(cr, {1, 1, into.width - 1, into.height - 1}, colour);
  TCairoCanvas canvas(cr, colour);
  canvas.Font()->Assign(font);
  canvas.SetBkMode(TRANSPARENT);
  canvas.DrawText(title, {8, 0, into.width - 8, into.height}, DT_SINGLELINE | DT_VCENTER | DT_LEFT);
  cairo_destroy(cr);
  // Flushed before the surface goes, so that all drawing has reached into.pixels.
  cairo_surface_flush(surface);
  cairo_surface_destroy(surface);
}

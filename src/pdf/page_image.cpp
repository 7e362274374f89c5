/*
 * Turns a borrowed pixel buffer into JPEG through libjpeg or into CCITT Group 4 through libtiff,
 * and both encoders first check that the buffer holds exactly width × height × channels bytes.
 * encode_jpeg picks grey or colour, gives encode_with_libjpeg a one-row scratch buffer and frees
 * the output buffer that libjpeg allocates in memory. encode_group4 uses gray_row to threshold
 * each row into packed MSB-first bits and writes them as one strip of a TIFF held in a MemoryTiff.
 * It then reopens that same memory for reading and returns only the raw coded strip, without the
 * TIFF wrapper.
 */
#include "pdf/page_image.hpp"

#include <tiffio.h>

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

// jpeglib.h needs FILE and size_t declared first.
#include <jpeglib.h>

namespace pdf {

// The switch covers every enumerator; the final return only serves a value cast from outside the
// enum.
std::size_t channels(PixelLayout layout) {
  switch (layout) {
    case PixelLayout::Rgb:
      return 3;
    case PixelLayout::Rgba:
      return 4;
    case PixelLayout::Gray:
      return 1;
  }
  return 1;
}

namespace {

// Writes image.width luma bytes for row y into out, which must hold that many. Grey rows are
// copied as they are; Rgb and Rgba read the first three bytes of each pixel, so alpha is skipped.
// For example, Rgba (255, 0, 0, 255) gives (77·255 + 128) >> 8 = 77.
void gray_row(const PixelView& image, std::uint32_t y, std::uint8_t* out) {
  const std::size_t step = channels(image.layout);
  const std::uint8_t* row = image.pixels.data() + std::size_t{y} * image.width * step;
  if (image.layout == PixelLayout::Gray) {
    std::memcpy(out, row, image.width);
    return;
  }
  for (std::uint32_t x = 0; x < image.width; ++x, row += step)
    out[x] = luma(row[0], row[1], row[2]);
}

// libjpeg reports errors by calling error_exit, which must not return; it
// jumps back into encode_with_libjpeg, whose frame holds no C++ object.
struct JpegErrors {
  // Must stay the first member: info->err points at it, and jump_out casts that pointer back to
  // the whole JpegErrors to reach jump.
  jpeg_error_mgr manager;
  std::jmp_buf jump;
};

[[noreturn]] void jump_out(j_common_ptr info) {
  std::longjmp(reinterpret_cast<JpegErrors*>(info->err)->jump, 1);
}

// Installed as output_message so that libjpeg prints no warnings or errors.
void stay_quiet(j_common_ptr /*info*/) {}

// Only plain data in this frame: a longjmp out of libjpeg skips no destructor.
// `gray` is a buffer of one row when the page is encoded as grey.
bool encode_with_libjpeg(const PixelView& image, const JpegSettings& settings, std::uint8_t* gray,
                         unsigned char** buffer, unsigned long* size) {
  jpeg_compress_struct info;
  JpegErrors errors;
  info.err = jpeg_std_error(&errors.manager);
  errors.manager.error_exit = jump_out;
  errors.manager.output_message = stay_quiet;
  // setjmp returns 0 on the direct call and 1 when jump_out lands here; the compressor is then
  // destroyed and the failure reported as false.
  if (setjmp(errors.jump) != 0) {
    jpeg_destroy_compress(&info);
    return false;
  }
  jpeg_create_compress(&info);
  // libjpeg allocates the output buffer itself and sets *buffer and *size; the caller frees it
  // with free.
  jpeg_mem_dest(&info, buffer, size);
  info.image_width = image.width;
  info.image_height = image.height;
  // A grey encode always reads single-byte rows from gray_row. Rgba uses libjpeg-turbo's extended
  // colour space, which ignores the fourth byte.
  if (settings.gray) {
    info.input_components = 1;
    info.in_color_space = JCS_GRAYSCALE;
  } else if (image.layout == PixelLayout::Rgba) {
    info.input_components = 4;
    info.in_color_space = JCS_EXT_RGBA;
  } else {
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
  }
  // jpeg_set_defaults chooses components from in_color_space, so it must follow the block above,
  // and the quality and sampling changes must come after it.
  jpeg_set_defaults(&info);
  // TRUE keeps quantization values within the baseline limit of 255.
  jpeg_set_quality(&info, settings.quality, TRUE);
  if (!settings.gray) {
    // Component 0 is the luma channel. With luma at 2×2 and chroma at 1×1 the result is 4:2:0;
    // with a factor of 1 the chroma keeps full resolution.
    const int factor = settings.subsample_chroma ? 2 : 1;
    info.comp_info[0].h_samp_factor = factor;
    info.comp_info[0].v_samp_factor = factor;
  }
  // Optimized coding costs a second pass over the data but makes the Huffman tables fit the image.
  // The integer DCT keeps the output the same from one machine to the next.
  info.optimize_coding = TRUE;
  info.dct_method = JDCT_ISLOW;
  info.write_JFIF_header = TRUE;
  jpeg_start_compress(&info, TRUE);
  const std::size_t row_bytes = std::size_t{image.width} * channels(image.layout);
  while (info.next_scanline < info.image_height) {
    JSAMPROW row;
    if (settings.gray) {
      gray_row(image, info.next_scanline, gray);
      row = gray;
    } else {
      // Colour rows point straight into the caller's pixels; const_cast is only there because
      // JSAMPROW is not const.
      row = const_cast<JSAMPROW>(image.pixels.data() + info.next_scanline * row_bytes);
    }
    jpeg_write_scanlines(&info, &row, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  return true;
}

// Rejects empty images and buffers of the wrong size; a 3×2 Rgb image needs exactly 18 bytes. The
// max/4 bound keeps pixels × channels (at most 4) from overflowing uint64.
bool complete(const PixelView& image) {
  if (image.width == 0 || image.height == 0) return false;
  const std::uint64_t pixels = std::uint64_t{image.width} * image.height;
  return pixels <= std::numeric_limits<std::uint64_t>::max() / 4 &&
         image.pixels.size() == pixels * channels(image.layout);
}

// An in-memory TIFF file for libtiff's client interface.
struct MemoryTiff {
  std::vector<std::uint8_t> data;
  std::size_t position = 0;
};

// Short reads at the end of the data are allowed; a position past the end gives -1.
tmsize_t tiff_read(thandle_t handle, void* buffer, tmsize_t size) {
  auto& file = *static_cast<MemoryTiff*>(handle);
  if (size < 0 || file.position > file.data.size()) return -1;
  const std::size_t count = std::min<std::size_t>(size, file.data.size() - file.position);
  std::memcpy(buffer, file.data.data() + file.position, count);
  file.position += count;
  return static_cast<tmsize_t>(count);
}

// Grows the data to fit; resize zero-fills any gap left by an earlier seek past the end. An
// allocation failure becomes -1, so no exception passes through libtiff.
tmsize_t tiff_write(thandle_t handle, void* buffer, tmsize_t size) {
  auto& file = *static_cast<MemoryTiff*>(handle);
  if (size < 0) return -1;
  try {
    if (file.data.size() < file.position + size) file.data.resize(file.position + size);
  } catch (...) {
    return -1;
  }
  std::memcpy(file.data.data() + file.position, buffer, size);
  file.position += size;
  return size;
}

// SEEK_SET leaves the base at 0. No bound is checked here; reads and writes deal with a position
// past the end.
toff_t tiff_seek(thandle_t handle, toff_t offset, int whence) {
  auto& file = *static_cast<MemoryTiff*>(handle);
  std::size_t base = 0;
  if (whence == SEEK_CUR) base = file.position;
  if (whence == SEEK_END) base = file.data.size();
  file.position = base + offset;
  return file.position;
}

// The MemoryTiff belongs to the caller, so closing releases nothing.
int tiff_close(thandle_t /*handle*/) { return 0; }
toff_t tiff_size(thandle_t handle) { return static_cast<MemoryTiff*>(handle)->data.size(); }
// Returning 0 reports that the file cannot be mapped, so libtiff falls back to tiff_read.
int tiff_map(thandle_t /*handle*/, void** /*base*/, toff_t* /*size*/) { return 0; }
void tiff_unmap(thandle_t /*handle*/, void* /*base*/, toff_t /*size*/) {}

// Swallows libtiff messages; returning 1 stops libtiff from also calling its global handlers.
int tiff_quiet(TIFF* /*tiff*/, void* /*user*/, const char* /*module*/, const char* /*format*/,
               va_list /*args*/) {
  return 1;
}

// Returns null when either the options or the open fail; the quiet handlers apply to this one TIFF
// only.
TIFF* open_tiff(MemoryTiff& file, const char* mode) {
  TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
  if (options == nullptr) return nullptr;
  TIFFOpenOptionsSetErrorHandlerExtR(options, tiff_quiet, nullptr);
  TIFFOpenOptionsSetWarningHandlerExtR(options, tiff_quiet, nullptr);
  TIFF* tiff = TIFFClientOpenExt("page", mode, &file, tiff_read, tiff_write, tiff_seek, tiff_close,
                                 tiff_size, tiff_map, tiff_unmap, options);
  TIFFOpenOptionsFree(options);
  return tiff;
}

}  // namespace

platform::Result<std::vector<std::uint8_t>> encode_jpeg(const PixelView& image,
                                                        const JpegSettings& settings) {
  if (!complete(image)) return platform::err("the pixel buffer does not match the image size");
  if (image.width > JPEG_MAX_DIMENSION || image.height > JPEG_MAX_DIMENSION) {
    return platform::err("the image is too large for JPEG");
  }
  JpegSettings used = settings;
  // A Gray layout is always encoded as grey, since only that path reads one-byte pixels.
  used.gray = settings.gray || image.layout == PixelLayout::Gray;
  // Sized 0 for colour, where gray.data() is passed but never read.
  std::vector<std::uint8_t> gray(used.gray ? image.width : 0);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  const bool encoded = encode_with_libjpeg(image, used, gray.data(), &buffer, &size);
  std::vector<std::uint8_t> out;
  if (encoded && buffer != nullptr) {
    try {
      out.assign(buffer, buffer + size);
    } catch (...) {
      out.clear();
    }
  }
  // Runs on every path, because libjpeg may have allocated before it failed; free(nullptr) does
  // nothing.
  std::free(buffer);
  // An empty result covers both an encoder error and a failed copy.
  if (out.empty()) return platform::err("the JPEG encoder failed");
  return out;
}

platform::Result<std::vector<std::uint8_t>> encode_group4(const PixelView& image) {
  if (!complete(image)) return platform::err("the pixel buffer does not match the image size");
  // Rows are padded to whole bytes: a width of 10 needs 2 bytes, whose last 6 bits stay 0 (white).
  const std::size_t row_bytes = (std::size_t{image.width} + 7) / 8;
  std::vector<std::uint8_t> bits(row_bytes * image.height, 0);
  std::vector<std::uint8_t> gray(image.width);
  for (std::uint32_t y = 0; y < image.height; ++y) {
    gray_row(image, y, gray.data());
    std::uint8_t* out = bits.data() + y * row_bytes;
    // Pixel x sets bit 7 − (x mod 8) of byte x/8; x = 10 sets 0x20 in byte 1.
    for (std::uint32_t x = 0; x < image.width; ++x) {
      // Set bits are black: the fax coder's "min is white" reading.
      if (gray[x] < kBilevelThreshold) out[x >> 3] |= static_cast<std::uint8_t>(0x80u >> (x & 7));
    }
  }

  MemoryTiff file;
  TIFF* tiff = open_tiff(file, "w");
  if (tiff == nullptr) return platform::err("the fax encoder could not start");
  // One strip spans every row, so strip 0 is the whole coded page. MSB2LSB fill order matches the
  // packing above.
  bool written = TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, image.width) == 1 &&
                 TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, image.height) == 1 &&
                 TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 1) == 1 &&
                 TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 1) == 1 &&
                 TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_CCITTFAX4) == 1 &&
                 TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE) == 1 &&
                 TIFFSetField(tiff, TIFFTAG_FILLORDER, FILLORDER_MSB2LSB) == 1 &&
                 TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, image.height) == 1 &&
                 TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG) == 1;
  written = written &&
            TIFFWriteEncodedStrip(tiff, 0, bits.data(), static_cast<tmsize_t>(bits.size())) >= 0;
  // Closing flushes the strip and directory into file.data, which the read pass needs.
  TIFFClose(tiff);
  if (!written) return platform::err("the fax encoder failed");
  // Releases the bit buffer before the read pass allocates the output.
  bits = {};

  // The read pass starts at offset 0 of the same bytes the write pass produced.
  file.position = 0;
  tiff = open_tiff(file, "r");
  if (tiff == nullptr) return platform::err("the fax encoder's output cannot be read");
  std::vector<std::uint8_t> out;
  // The raw strip is the Group 4 data alone, with no TIFF header or directory around it.
  const tmsize_t size = TIFFRawStripSize(tiff, 0);
  if (size > 0) {
    out.resize(static_cast<std::size_t>(size));
    // A short read leaves out empty, which is reported as an error below.
    if (TIFFReadRawStrip(tiff, 0, out.data(), size) != size) out.clear();
  }
  TIFFClose(tiff);
  if (out.empty()) return platform::err("the fax encoder's output cannot be read");
  return out;
}

}  // namespace pdf
